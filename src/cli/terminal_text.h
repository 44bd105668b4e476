// Text for a terminal: control characters shown as escapes instead of being
// obeyed, and the colours of the lines format.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// How a piece of output goes to its reader.
struct TerminalStyle {
    bool escape = false;  ///< show control characters as escapes (a terminal reads it)
    bool colour = false;  ///< colour the path, line, column and the hit
};

/// Whether a terminal would obey character `c` rather than show it: the C0
/// and C1 controls and DEL, the bidirectional controls (U+061C, U+200E,
/// U+200F, U+202A to U+202E, U+2066 to U+2069), which reorder what follows
/// them on the screen, and the line and paragraph separators U+2028, U+2029.
bool IsTerminalControl(char32_t c);

/// Appends a file-system name (bytes) for a terminal: printable UTF-8 as it
/// is; every other byte, and every control character (IsTerminalControl),
/// including tab and line feed, as "\xHH" (one beyond ASCII as "\uHHHH"); a
/// backslash as "\\". Two different names so never look the same.
void AppendEscapedName(std::string& out, std::string_view bytes);

/// Appends UTF-8 text for a terminal: control characters other than tab
/// (IsTerminalControl) as "\xHH" or "\uHHHH"; everything else, backslashes
/// too, as it is. The text comes from a file and is shown, not reopened.
void AppendEscapedText(std::string& out, std::string_view utf8);

/// SGR sequences of the lines format.
inline constexpr std::string_view PathColour = "\x1b[35m";
inline constexpr std::string_view NumberColour = "\x1b[32m";
inline constexpr std::string_view HitColour = "\x1b[1;31m";
inline constexpr std::string_view ResetColour = "\x1b[0m";

}  // namespace cli
