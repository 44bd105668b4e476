// The 32-colour palette that colour slots point into: 16 fixed colours, 16
// free colours the user sets, and draw colours that refer to free entries.
#pragma once

#include <array>
#include <cstdint>

namespace settings {

/// A colour as 0x00BBGGRR (red in the low byte), as the settings file stores it.
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}
constexpr std::uint8_t RedOf(ColorRef color) {
    return static_cast<std::uint8_t>(color & 0xFF);
}
constexpr std::uint8_t GreenOf(ColorRef color) {
    return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(ColorRef color) {
    return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

/// System colour numbers (COLOR_ constants) the palette and the slot defaults read.
enum SystemColorNumber : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
};
inline constexpr int SystemColorCount = 20;

/// The current colour of each system colour number 0..19. The application
/// takes them from its QPalette; tests choose them.
using SystemColors = std::array<ColorRef, SystemColorCount>;

/// The classic grey scheme: black menu text, white window, dark blue
/// highlight, white highlight text, dark grey grey text. Every colour of it is
/// a fixed palette colour.
SystemColors ClassicSystemColors();

/// The value a colour is drawn with: either a colour of its own, or a
/// palette-relative colour that names a free entry (0..15 for free colour
/// 16..31) and is resolved through the palette when painting, so that an
/// edited free colour shows at once wherever it is used. A palette-relative
/// colour never equals a direct one, even when their RGB values match.
class DrawColor {
public:
    constexpr DrawColor() = default;
    static constexpr DrawColor Direct(ColorRef color) { return DrawColor(false, color); }
    /// `entry` 0..15 names free colour 16 + entry.
    static constexpr DrawColor PaletteEntry(int entry) {
        return DrawColor(true, static_cast<ColorRef>(entry & 0x0F));
    }

    constexpr bool isPaletteRelative() const { return paletteRelative_; }
    /// The colour of a direct value; meaningless for a palette-relative one.
    constexpr ColorRef color() const { return value_; }
    /// The free entry (0..15) of a palette-relative value.
    constexpr int paletteEntry() const { return static_cast<int>(value_); }

    constexpr bool operator==(const DrawColor&) const = default;

private:
    constexpr DrawColor(bool paletteRelative, ColorRef value)
        : paletteRelative_(paletteRelative), value_(value) {}

    bool paletteRelative_ = false;
    ColorRef value_ = 0;
};

class CColorPalette {
public:
    static constexpr int FixedCount = 16;
    static constexpr int FreeCount = 16;
    static constexpr int FirstFree = 16;
    static constexpr int Size = FixedCount + FreeCount;

    /// The fixed colours, every free colour black (empty).
    CColorPalette();

    /// The fixed colours, then each system colour 0..19 in order that is not
    /// yet in the palette stored in the first empty free entry, while one is left.
    explicit CColorPalette(const SystemColors& systemColors);

    /// Whether `index` names an entry (0..31).
    static constexpr bool IsValidIndex(int index) { return index >= 0 && index < Size; }

    /// The colour of entry `index`: fixed for 0..15, free for 16..31. An index
    /// outside 0..31 (one read from a settings file) gives entry 0's colour.
    ColorRef GetColor(int index) const;

    /// The value to draw entry `index` with: the fixed colour itself for 0..15,
    /// a palette-relative colour for 16..31; an index outside 0..31 draws as entry 0.
    DrawColor GetDrawColor(int index) const;

    /// What `color` paints as with this palette (free entries looked up now).
    ColorRef Resolve(DrawColor color) const;

    /// The first fixed colour equal to `color`, else the first free colour with
    /// the same red, green and blue, else -1.
    int FindColor(ColorRef color) const;

    /// The entry whose colour lies nearest to `color` (squared RGB distance;
    /// the lowest index on a tie). Always a valid index.
    int NearestColor(ColorRef color) const;

    /// Stores the low 24 bits of `color` as free colour `index` (16..31). Any
    /// other index changes nothing: fixed colours stay fixed.
    void SetFreeColor(int index, ColorRef color);

    /// Takes every free colour of `other`.
    void CopyFreeColors(const CColorPalette& other);

    bool operator==(const CColorPalette&) const = default;

private:
    ColorRef& entry(int index) { return colors_[static_cast<std::size_t>(index)]; }
    ColorRef entry(int index) const { return colors_[static_cast<std::size_t>(index)]; }

    std::array<ColorRef, Size> colors_{};
};

}  // namespace settings
