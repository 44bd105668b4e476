// MatchWildcard: the one wildcard comparison of the program ('*' any run,
// '?' any one character, everything else exact), for file names, search
// texts with wildcards and the file patterns of highlight rule sets.
#pragma once

#include <cstddef>
#include <string_view>

namespace search {

/// True when `text` matches `pattern`, byte for byte (callers lower-case both
/// sides first when case is to be ignored). Each '*' takes the shortest run
/// with which the rest can still match; a '?' right after a '*' takes the
/// character at that place and leaves the '*' in force; a pattern ending in
/// '*' is a prefix match. `matchedLength`, when given, receives the length of
/// text consumed on a match; it is left untouched for the patterns "*" and
/// "*.*", which match anything, and whenever there is no match.
/// The cost is at most proportional to text length × pattern length, and to
/// their sum when every '*' is followed by a character that is rare in the text.
bool MatchWildcard(std::string_view text, std::string_view pattern,
                   std::size_t* matchedLength = nullptr);

/// MatchWildcard over characters instead of bytes, for text decoded from
/// UTF-8 or UTF-16: the same rules, `matchedLength` in characters.
bool MatchWildcard(std::u32string_view text, std::u32string_view pattern,
                   std::size_t* matchedLength = nullptr);

/// MatchWildcard that also adds its work to `steps`: one for every pattern
/// character compared or stepped over and one for every text byte searched,
/// so that tests and benchmarks can measure the cost without a clock.
bool MatchWildcardCounted(std::string_view text, std::string_view pattern,
                          std::size_t* matchedLength, std::size_t& steps);

}  // namespace search
