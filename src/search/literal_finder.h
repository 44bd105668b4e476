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

/// Number of line feeds in [begin, end).
std::size_t CountLineFeeds(const char* begin, const char* end);

/// Rank of a byte in typical text and source files: higher is more frequent.
int ByteFrequency(unsigned char byte);

}  // namespace search
