// CommentRange: where one block comment of a loaded file lies; LineSpan:
// where a long line of it lies.
#pragma once

#include <cstdint>

namespace viewer {

/// One block comment, valid for the file offsets [start, end], both
/// inclusive: from the first byte of its opening marker to the last byte of
/// its closing marker. Offsets are 64-bit, so files beyond 2 GiB stay exact.
struct CommentRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    bool operator==(const CommentRange&) const = default;
};

/// A line of the viewer's text: its first byte's offset and its length
/// without its line end.
struct LineSpan {
    std::int64_t start = 0;
    std::int64_t length = 0;

    bool operator==(const LineSpan&) const = default;
};

}  // namespace viewer
