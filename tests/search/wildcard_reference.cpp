// The reference wildcard comparison: each '*' tries every later position of
// the character after it, in increasing order, with a memo of failed tries.
#include "search/wildcard_reference.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace testing_support {

namespace {

// Remembers the (text position, pattern position) pairs whose comparison has
// already failed. A sub-comparison depends on nothing else, so a failure
// found once holds for every later try of the same pair.
class FailureMemo {
public:
    FailureMemo(std::size_t textLength, std::size_t patternLength)
        : width_(patternLength + 1), size_((textLength + 1) * (patternLength + 1)) {
        if (size_ <= SmallBits) {
            // Only the words in use are cleared: most names and patterns are
            // short, and this runs for every name compared.
            std::fill_n(small_, (size_ + 63) / 64, std::uint64_t{0});
            bits_ = small_;
        } else {
            large_.assign((size_ + 63) / 64, 0);
            bits_ = large_.data();
        }
    }
    bool failed(std::size_t t, std::size_t p) const {
        const std::size_t i = t * width_ + p;
        return (bits_[i / 64] >> (i % 64)) & 1u;
    }
    void markFailed(std::size_t t, std::size_t p) {
        const std::size_t i = t * width_ + p;
        bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }

private:
    static constexpr std::size_t SmallBits = 64 * 64;
    std::size_t width_;
    std::size_t size_;
    std::uint64_t small_[SmallBits / 64];
    std::vector<std::uint64_t> large_;
    std::uint64_t* bits_;
};

// Compares text[t..] with pattern[p..]; on a match returns the text position
// where the match ends.
std::optional<std::size_t> Compare(std::string_view text, std::string_view pattern, std::size_t t,
                                   std::size_t p, FailureMemo*& memo,
                                   std::optional<FailureMemo>& memoStorage) {
    bool afterStar = false;
    std::size_t matchedEnd = t;
    for (;;) {
        matchedEnd = t;
        if (p == pattern.size()) {
            if (t == text.size() || afterStar) return matchedEnd;
            return std::nullopt;
        }
        const char x = pattern[p];
        if (x == '*') {
            afterStar = true;
            ++p;
            continue;
        }
        if (x == '?') {
            // Any one character, also a blank or a point; a '*' before it stays in force.
            if (t == text.size()) return std::nullopt;
            ++p;
            ++t;
            continue;
        }
        if (!afterStar) {
            if (t == text.size() || text[t] != x) return std::nullopt;
            ++p;
            ++t;
            continue;
        }
        if (!memo) {
            memoStorage.emplace(text.size(), pattern.size());
            memo = &*memoStorage;
        }
        for (std::size_t k = t; k < text.size(); ++k) {
            if (text[k] != x || memo->failed(k, p)) continue;
            if (auto end = Compare(text, pattern, k, p, memo, memoStorage)) return end;
            memo->markFailed(k, p);
        }
        return std::nullopt;
    }
}

// "*" and a fixed ending ("*.txt", "*.t?t"): the ending must be the end of
// the text, which is what the general comparison finds, without its search.
bool IsStarAndEnding(std::string_view pattern) {
    return pattern.size() >= 2 && pattern[0] == '*' && pattern[1] != '?' &&
           pattern.find('*', 1) == std::string_view::npos;
}

bool EndingMatches(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (ending[i] != '?' && ending[i] != tail[i]) return false;
    return true;
}

}  // namespace

bool ReferenceMatchWildcard(std::string_view text, std::string_view pattern,
                            std::size_t* matchedLength) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (IsStarAndEnding(pattern)) {
        if (!EndingMatches(text, pattern.substr(1))) return false;
        if (matchedLength) *matchedLength = text.size();
        return true;
    }
    FailureMemo* memo = nullptr;
    std::optional<FailureMemo> memoStorage;
    auto end = Compare(text, pattern, 0, 0, memo, memoStorage);
    if (end && matchedLength) *matchedLength = *end;
    return end.has_value();
}

}  // namespace testing_support
