// The tables of Unicode's simple case folding (case_fold_data.cpp, generated).
#pragma once

#include <cstddef>
#include <cstdint>

namespace text::fold_data {

struct FoldPair {
    char32_t from;
    char32_t to;
};

/// The characters that fold to one character, `target`, which is among them.
struct FoldClass {
    char32_t target;
    std::uint16_t first;  ///< position of the first member in ClassMembers
    std::uint16_t count;
};

extern const FoldPair Pairs[];  ///< sorted by `from`
extern const std::size_t PairCount;
extern const char32_t ClassMembers[];  ///< each class's members in ascending order
extern const FoldClass Classes[];      ///< sorted by `target`
extern const std::size_t ClassCount;

}  // namespace text::fold_data
