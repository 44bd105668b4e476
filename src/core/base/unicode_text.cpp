// UTF-8 and UTF-16 decoding and simple case folding.
#include "core/base/unicode_text.h"

#include <algorithm>
#include <cstring>

#include "core/base/case_fold_data.h"
#include "platform/text_codec.h"

namespace text {

// Turns UTF-8 and UTF-16 bytes into code points, appends code points as UTF-8 and maps case
// variants onto each other. DecodeUtf8 decides how many bytes a character takes; counting and
// offset lookup call it for bytes from 0x80 up, so both agree with it on invalid input. Folding
// rests on two sorted tables: SimpleFold finds the folded character, and FoldVariants uses that
// result as the key to the class of characters sharing it.
char32_t DecodeUtf8(const char* p, const char* end, std::size_t& length) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const unsigned char b = s[0];
    length = 1;
    if (b < 0x80) return b;
    const int need = Utf8SequenceLength(s, reinterpret_cast<const unsigned char*>(end));
    // A sequence cut off at the end (-1) is treated like an invalid byte (0): only this byte is
    // consumed, and the bytes after it are decoded on their own.
    if (need <= 0) return platform::AnsiToCodePoint(b);
    // The lead byte keeps its low 5, 4 or 3 bits, and each following byte adds six: E2 82 AC gives
    // 0x2, then 0x82, then 0x20AC.
    char32_t value = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
    for (int i = 1; i < need; ++i) value = (value << 6) | (s[i] & 0x3F);
    length = static_cast<std::size_t>(need);
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    platform::AppendUtf8(out, c);
}

std::size_t CountUtf8Characters(std::string_view text) {
    std::size_t count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Every hit's columns are counted: ASCII goes eight bytes at a time.
        std::uint64_t word;
        // The length test must come first, or memcpy would read past the end. The mask tests the
        // top bit of all eight bytes at once, so the machine's byte order does not matter.
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            count += 8;
            continue;
        }
        std::size_t length = 1;
        if (static_cast<unsigned char>(*p) >= 0x80) DecodeUtf8(p, end, length);
        p += length;
        ++count;
    }
    return count;
}

std::size_t Utf8CharacterOffset(std::string_view text, std::size_t n) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Stopping at the end as well as at n == 0 is what turns a too large n into text.size().
    for (; n > 0 && p < end; --n) {
        std::size_t length = 1;
        if (static_cast<unsigned char>(*p) >= 0x80) DecodeUtf8(p, end, length);
        p += length;
    }
    return static_cast<std::size_t>(p - text.data());
}

char32_t DecodeUtf16(const char* p, const char* end, bool bigEndian, std::size_t& length) {
    auto unit = [bigEndian](const char* q) {
        const auto a = static_cast<unsigned char>(q[0]);
        const auto b = static_cast<unsigned char>(q[1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    length = 2;
    const char32_t first = unit(p);
    if (first < 0xD800 || first > 0xDFFF) return first;
    // A low surrogate coming first has no partner. The length stays 2 here and below, so the unit
    // that follows is decoded afresh and not lost.
    if (first >= 0xDC00 || end - p < 4) return 0xFFFD;
    const char32_t second = unit(p + 2);
    if (second < 0xDC00 || second > 0xDFFF) return 0xFFFD;
    length = 4;
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

char32_t SimpleFold(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    const fold_data::FoldPair* begin = fold_data::Pairs;
    const fold_data::FoldPair* end = begin + fold_data::PairCount;
    // The search needs Pairs in ascending order of `from`. It yields the first entry not below c,
    // which may belong to another character, hence the equality test afterwards.
    const fold_data::FoldPair* found = std::lower_bound(
        begin, end, c,
        [](const fold_data::FoldPair& pair, char32_t key) { return pair.from < key; });
    return found != end && found->from == c ? found->to : c;
}

int FoldVariants(char32_t c, char32_t (&out)[MaxFoldVariants]) {
    const char32_t folded = SimpleFold(c);
    const fold_data::FoldClass* begin = fold_data::Classes;
    const fold_data::FoldClass* end = begin + fold_data::ClassCount;
    const fold_data::FoldClass* found = std::lower_bound(
        begin, end, folded,
        [](const fold_data::FoldClass& entry, char32_t key) { return entry.target < key; });
    if (found == end || found->target != folded) {
        out[0] = c;
        return 1;
    }
    // The cap keeps the loop inside the caller's fixed array.
    const int count = std::min<int>(found->count, MaxFoldVariants);
    for (int i = 0; i < count; ++i) out[i] = fold_data::ClassMembers[found->first + i];
    return count;
}

}  // namespace text
