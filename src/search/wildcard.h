// MatchWildcard: the one wildcard comparison of the program ('*' any run,
// '?' any one character, everything else exact), for file names, search
// texts with wildcards and the file patterns of highlight rule sets.
#pragma once

#include <cstddef>
#include <string_view>

namespace search {

/// True when `text` matches `pattern`, byte for byte (callers lower-case both
/// sides first when case is to be ignored). Each '*' takes the shortest run
/// with which the rest can still match; a pattern ending in '*' is a prefix
/// match. `matchedLength`, when given, receives the length of text consumed;
/// it is left untouched for the patterns "*" and "*.*", which match anything.
bool MatchWildcard(std::string_view text, std::string_view pattern,
                   std::size_t* matchedLength = nullptr);

}  // namespace search
