// What the colours page of the options does, without a display: a working
// copy of the palette and of the fifteen slots, the colour chosen last, the
// edits of the free colours, and storing the result into the settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/colour_slots.h"
#include "core/settings/colour_palette.h"
#include "core/settings/settings_record.h"

namespace settings {

/// One entry of the page's slot list: a slot and the palette indices it
/// would get on Store. Indices are kept as the settings held them, even
/// outside 0..31; such an index paints as entry 0 (CColorPalette's rule).
struct ColorSlotItem {
    int slot = 0;
    std::int32_t foreground = 0;
    std::int32_t background = 0;

    bool operator==(const ColorSlotItem&) const = default;
};

/// A colour as the page shows it when it is chosen.
struct ColorChoice {
    int red = 0;
    int green = 0;
    int blue = 0;
    /// Free colours (16..31) may be edited, fixed ones may not.
    bool editable = false;

    bool operator==(const ColorChoice&) const = default;
};

/// What a value edit reads back when it loses the focus.
struct ComponentReadBack {
    /// The number as typed, right-aligned in ComponentWidth characters; wider
    /// numbers keep all their digits ("300").
    std::string text;
    /// The number clamped to 0..255: the track bar's position and the colour's part.
    int component = 0;
};

/// The colour component at the start of `typed` as the page reads it: decimal
/// after leading blanks, no digits giving 0, at most ComponentWidth characters.
ComponentReadBack ReadComponent(std::string_view typed);

class ColourPageModel {
public:
    static constexpr int MaxComponent = 255;

    /// Fixed colours with every free colour black; one item per slot 0..14
    /// with both indices 0; currentColor 0.
    ColourPageModel();

    /// Takes the settings palette's free colours into the working palette and
    /// each slot's indices from ColorTable. Changes nothing in `config`.
    void Load(const CQsConfig& config);

    const CColorPalette& workPalette() const { return workPalette_; }
    /// The palette index chosen last, 0..31; 0 at start.
    int currentColor() const { return currentColor_; }
    static bool IsEditable(int index) {
        return index >= CColorPalette::FirstFree && index < CColorPalette::Size;
    }
    bool currentIsEditable() const { return IsEditable(currentColor_); }

    /// The items in slot order; item n is slot n.
    const std::array<ColorSlotItem, ColorSlotCount>& items() const { return items_; }
    /// What item `row` draws its foreground or background with; a row outside
    /// 0..14 draws as row 0.
    DrawColor itemColor(int row, SlotPart part) const;

    /// Makes palette entry `index` the current colour and gives its parts;
    /// std::nullopt (and no change) for an index outside 0..31.
    std::optional<ColorChoice> chooseColor(int index);

    /// "Use Color": gives item `row` the current colour as its foreground or
    /// background. False, and nothing changes, for a row outside 0..14 (no
    /// selection is -1).
    bool useColor(int row, SlotPart part);

    /// Sets the current colour to the given parts, each clamped to 0..255.
    /// False, and nothing changes, while the current colour is a fixed one.
    bool setCurrentComponents(int red, int green, int blue);

    /// Writes the page into `config`: the free colours into its palette, each
    /// item's indices into ColorTable at the item's slot, then RebuildBrushes.
    void Store(CQsConfig& config) const;

private:
    CColorPalette workPalette_;
    int currentColor_ = 0;
    std::array<ColorSlotItem, ColorSlotCount> items_{};
};

}  // namespace settings
