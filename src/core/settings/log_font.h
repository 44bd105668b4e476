// LogFont: the fourteen fields of a Windows font description, as the
// settings file stores a font and the windows turn it into a QFont.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

struct LogFont {
    /// Negative: the character height in pixels; positive: the cell height.
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    /// 0 any (the default weight), 400 normal, 700 bold.
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;  ///< 0 ANSI
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    /// UTF-8; names that Linux lacks stay as they are and are substituted for display.
    std::string faceName;

    bool operator==(const LogFont&) const = default;
};

/// Whether a font can be made from `font`. The face name must not hold a
/// ',', a line end or a zero byte: the settings file ends a face name at the
/// first ',' and a line at its end, so such a name could not come back as it
/// was written. Every number is accepted.
bool CanMakeFont(const LogFont& font);

/// The viewer's default: "Courier New", height -12, weight 400.
LogFont DefaultViewerFont();

/// The default of the file list and of the hit list: "MS Sans Serif", height 14, weight 0.
LogFont DefaultListFont();

}  // namespace settings
