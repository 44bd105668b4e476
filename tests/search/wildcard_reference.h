// The straightforward wildcard comparison, written as the rules read: a
// recursive try of every position for each '*'. Tests and the fuzz target
// compare the fast MatchWildcard with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace testing_support {

/// The same contract as search::MatchWildcard, by plain recursion with a
/// memo of failed sub-comparisons: polynomial, but cubic in the worst case.
bool ReferenceMatchWildcard(std::string_view text, std::string_view pattern,
                            std::size_t* matchedLength = nullptr);

}  // namespace testing_support
