// FileScanner::Block, the bytes of a file in hand while it is scanned, and
// the walk over its candidates: shared by the scanner's single-byte and
// Unicode parts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/search/content_scanner.h"

namespace search {

/// What a candidate visit returns to end the walk over the candidates.
inline constexpr std::size_t StopCandidates = std::numeric_limits<std::size_t>::max();

// The bytes in hand: buffer[0] is file offset `fileOffset`.
struct FileScanner::Block {
    const char* data = nullptr;
    std::size_t length = 0;
    int fd = -1;  ///< the file, read again for the characters of a long line
    std::int64_t fileOffset = 0;
    std::int64_t rangeStart = 0;  ///< no kept text reaches back before this offset
    /// For text made from UTF-16: the file offset of each byte's character
    /// (fileOffset then counts the bytes of the text made, not of the file).
    const std::int64_t* sourceOffsets = nullptr;
    std::size_t lineFeedsCountedTo = 0;
    std::int64_t lineFeeds = 0;
    /// Where the line of position lineFeedsCountedTo begins, as fileOffset
    /// counts: behind the last line feed counted, else at rangeStart.
    std::int64_t lineStart = 0;
    // Characters, for the UTF-8 form: the line beginning at charsLineStart
    // has charsBefore characters before offset charsCountedTo (a character
    // start): the count of the last hit's line, counted on for the next hit
    // of the line. For text made from UTF-16 also kept up to where bytes of
    // the line of lineFeedsCountedTo are let go, which stays in hand.
    std::int64_t charsLineStart = -1;
    std::int64_t charsCountedTo = 0;
    std::int64_t charsBefore = 0;
    bool anyHit = false;
};

// Visits the candidates of the search text in order (see the declaration).
template <typename Visit>
bool FileScanner::forEachCandidate(const Block& block, std::size_t from, std::size_t to,
                                   Visit visit) const {
    if (active_->usePair_) {
        // Positions whose bytes at both anchor offsets are in hand are
        // searched with SIMD; the few left near the end are visited one by one.
        const AnchorPair& pair = active_->pair_;
        const std::size_t reach = std::max(pair.firstOffset, pair.secondOffset);
        const std::size_t safeTo = block.length > reach ? std::min(to, block.length - reach) : from;
        const std::size_t safeEnd = std::max(from, safeTo);
        std::size_t next = from;
        while (next < safeEnd) {
            const char* q = FindPair(block.data + next, block.data + safeEnd, pair);
            if (q == block.data + safeEnd) break;
            next = visit(static_cast<std::size_t>(q - block.data));
            if (next == StopCandidates) return false;
        }
        for (std::size_t o = std::max(next, safeEnd); o < to;) {
            o = visit(o);
            if (o == StopCandidates) return false;
        }
        return true;
    }
    // A candidate o holds an anchor byte at o + anchorIndex.
    const std::size_t k = active_->anchorIndex_;
    const std::size_t end = std::min(to + k, block.length);
    for (std::size_t o = from; o + k < end;) {
        const char* q = FindAnyOf(block.data + o + k, block.data + end, active_->anchorBytes_);
        if (q == block.data + end) break;
        o = visit(static_cast<std::size_t>(q - block.data) - k);
        if (o == StopCandidates) return false;
    }
    return true;
}

}  // namespace search
