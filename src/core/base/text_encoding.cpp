// Names of the encoding choices and the per-file decision.
#include "core/base/text_encoding.h"

#include <array>
#include <cstring>

#include "core/base/unicode_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

namespace {

// EncodingChoice's numeric value is the index here in both directions: ChoiceName looks a name up
// by it, ChoiceOfName casts the index back. The order must therefore follow the enum, and the
// names must stay lower case, because only the given name is lowered before comparing.
constexpr std::array<std::string_view, 4> ChoiceNames{"auto", "utf-8", "windows-1252", "dos"};

bool StartsWith(std::string_view head, std::string_view mark) {
    return head.size() >= mark.size() && head.compare(0, mark.size(), mark) == 0;
}

const std::string_view Utf8Mark("\xEF\xBB\xBF", 3);
const std::string_view Utf16LeMark("\xFF\xFE", 2);
const std::string_view Utf16BeMark("\xFE\xFF", 2);

// The first byte above 127 in [p, end), or end. Most files are ASCII and
// every file's first block is looked at: 64 bytes a step.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
    while (end - p >= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        // A byte above 127 has its top bit set, so the OR of the four blocks keeps that bit if any
        // of the 64 bytes has it. The break leaves p where it is; the narrower loops below then
        // find the exact byte.
        const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        if (_mm_movemask_epi8(any) != 0) break;
        p += 64;
    }
#endif
    // Takes over what the 64-byte steps leave: of 100 ASCII bytes, 36 remain after one such step,
    // which makes four words here and four single bytes below.
    while (end - p >= 8) {
        std::uint64_t word;
        // memcpy allows any alignment of p, and byte order does not matter because the mask tests
        // the same bit in each byte.
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

// Whether `head` is valid UTF-8 holding at least one byte above 127.
bool IsUtf8AndNotAscii(std::string_view head) {
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    const auto* end = p + head.size();
    bool wide = false;
    while (p < end) {
        if (*p < 0x80) {
            p = SkipAscii(p, end);
            continue;
        }
        const int length = Utf8SequenceLength(p, end);
        if (length == 0) return false;
        // Set before the cut-off test, so a head whose only wide character is cut off still counts
        // as UTF-8.
        wide = true;
        if (length < 0) break;  // cut off at the head's end
        p += length;
    }
    return wide;
}

}  // namespace

std::string_view ChoiceName(EncodingChoice choice) {
    const auto index = static_cast<std::size_t>(choice);
    return index < ChoiceNames.size() ? ChoiceNames[index] : ChoiceNames[0];
}

// Tries the aliases first, then ChoiceNames, lowering only A to Z. `choice` is written on a match
// alone; on false it keeps its old value.
bool ChoiceOfName(std::string_view name, EncodingChoice& choice) {
    // The names other tools use for the same encodings are taken too.
    struct Alias {
        std::string_view name;
        EncodingChoice choice;
    };
    static constexpr Alias Aliases[] = {{"utf8", EncodingChoice::Utf8},
                                        {"cp1252", EncodingChoice::Windows1252},
                                        {"cp850", EncodingChoice::Dos}};
    auto same = [](std::string_view given, std::string_view known) {
        if (given.size() != known.size()) return false;
        for (std::size_t j = 0; j < given.size(); ++j) {
            char c = given[j];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != known[j]) return false;
        }
        return true;
    };
    for (const Alias& alias : Aliases) {
        if (same(name, alias.name)) {
            choice = alias.choice;
            return true;
        }
    }
    for (std::size_t i = 0; i < ChoiceNames.size(); ++i) {
        const std::string_view candidate = ChoiceNames[i];
        if (same(name, candidate)) {
            choice = static_cast<EncodingChoice>(i);
            return true;
        }
    }
    return false;
}

FileEncoding DetectFileEncoding(EncodingChoice choice, std::string_view head) {
    // These two choices return before the marks are looked at, so a file starting with EF BB BF is
    // still read byte by byte.
    if (choice == EncodingChoice::Windows1252) return FileEncoding::Windows1252;
    if (choice == EncodingChoice::Dos) return FileEncoding::Dos;
    if (StartsWith(head, Utf8Mark)) return FileEncoding::Utf8;
    if (StartsWith(head, Utf16LeMark)) return FileEncoding::Utf16Le;
    if (StartsWith(head, Utf16BeMark)) return FileEncoding::Utf16Be;
    if (choice == EncodingChoice::Utf8) return FileEncoding::Utf8;
    // An empty or plain ASCII head ends up as Windows-1252, and so does a file whose first byte
    // above 127 lies beyond the head.
    return IsUtf8AndNotAscii(head) ? FileEncoding::Utf8 : FileEncoding::Windows1252;
}

int ByteOrderMarkLength(FileEncoding encoding, std::string_view head) {
    switch (encoding) {
        // UTF-8 can be chosen for a file without a mark, so the head is checked again before 3 is
        // returned.
        case FileEncoding::Utf8: return StartsWith(head, Utf8Mark) ? 3 : 0;
        case FileEncoding::Utf16Le: return StartsWith(head, Utf16LeMark) ? 2 : 0;
        case FileEncoding::Utf16Be: return StartsWith(head, Utf16BeMark) ? 2 : 0;
        default: return 0;
    }
}

}  // namespace text
