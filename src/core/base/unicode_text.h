// Unicode text services of the engine and the viewer: UTF-8 and UTF-16
// decoding with the program's rule for invalid bytes, and Unicode's simple
// case folding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

/// Decodes the character of UTF-8 at `p` (p < end) and sets `length` to its
/// bytes (1 to 4). A byte that does not begin a valid sequence (shortest
/// form, no surrogate, at most U+10FFFF, complete before `end`) is one
/// character by itself: the Windows-1252 character of that byte, as
/// platform::AnsiToCodePoint gives it. So every byte string is a sequence of
/// characters, and valid UTF-8 decodes as usual.
char32_t DecodeUtf8(const char* p, const char* end, std::size_t& length);

/// The length (2 to 4) of the well-formed UTF-8 sequence at `p`: no
/// overlong form, no surrogate, at most U+10FFFF. 0 when none begins there,
/// -1 when one is well formed so far but cut off at `end`.
inline int Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong form
        if (b == 0xED) high = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // at most U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i >= end) return -1;
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    }
    return length;
}

/// Appends the UTF-8 form of `c` (a surrogate or a value above U+10FFFF
/// becomes U+FFFD).
void AppendUtf8(std::string& out, char32_t c);

/// The number of characters of `text` by DecodeUtf8's rule.
std::size_t CountUtf8Characters(std::string_view text);

/// The byte position of character `n` (0-based) of `text` by DecodeUtf8's
/// rule; text.size() for n at or beyond the number of characters.
std::size_t Utf8CharacterOffset(std::string_view text, std::size_t n);

/// Decodes the character of UTF-16 at `p` (code units of two bytes, little
/// or big endian; `end - p` is a multiple of 2 and at least 2) and sets
/// `length` to its bytes, 2 or 4. An unpaired surrogate, or a high surrogate
/// whose pair is cut off at `end`, is one character U+FFFD of 2 bytes.
char32_t DecodeUtf16(const char* p, const char* end, bool bigEndian, std::size_t& length);

/// Unicode's simple case folding (CaseFolding.txt, statuses C and S): the
/// character every case variant of `c` folds to; `c` itself when it has none.
char32_t SimpleFold(char32_t c);

/// At most this many characters fold to one and the same character.
inline constexpr int MaxFoldVariants = 8;

/// Writes every character whose SimpleFold is SimpleFold(c), `c` among them,
/// to `out` in ascending order and returns their number (1 for a character
/// without case variants).
int FoldVariants(char32_t c, char32_t (&out)[MaxFoldVariants]);

}  // namespace text
