// The short description of a search that a result window's switch button
// shows as its tool tip.
#pragma once

#include <string>

namespace search {
class SearchJob;
}

namespace app {

/// At most this many characters.
inline constexpr std::size_t DescriptionLength = 78;

/// A blank, the prepared search text, " | ", then the folders and " | " if
/// the text so far has at most 79 characters, then the patterns if it still
/// has at most 79; cut to 78 characters. UTF-8; lengths count characters.
std::string ResultWindowDescription(const search::SearchJob& job);

}  // namespace app
