// Byte-level search primitives of the scanner: finding any of a few bytes,
// counting line feeds, and choosing the rarest byte of a search text.
#pragma once

#include <cstddef>
#include <string_view>

namespace search {

/// Up to three byte values searched for together.
struct ByteSet {
    unsigned char bytes[3] = {0, 0, 0};
    int count = 0;  ///< 0 means the set matches nothing
};

/// First position in [begin, end) holding a byte of `set`, or `end`.
const char* FindAnyOf(const char* begin, const char* end, const ByteSet& set);

/// Two bytes of a search text at fixed distances from its start, each with
/// the file bytes that fold to it.
struct AnchorPair {
    std::size_t firstOffset = 0;
    ByteSet firstBytes;
    std::size_t secondOffset = 0;
    ByteSet secondBytes;
};

/// First position o in [begin, end) with o[firstOffset] in firstBytes and
/// o[secondOffset] in secondBytes, or `end`. The bytes up to
/// end + max(firstOffset, secondOffset) must be readable.
const char* FindPair(const char* begin, const char* end, const AnchorPair& pair);

/// First zero byte or line feed in [begin, end), or `end`.
const char* FindZeroOrLineFeed(const char* begin, const char* end);

/// Number of line feeds in [begin, end).
std::size_t CountLineFeeds(const char* begin, const char* end);

/// Rank of a byte in typical text and source files: higher is more frequent.
int ByteFrequency(unsigned char byte);

}  // namespace search
