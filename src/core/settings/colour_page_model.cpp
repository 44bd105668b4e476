// The colours page's working copy of the palette and the slots.
#include "core/settings/colour_page_model.h"

#include <algorithm>

#include "core/settings/option_values.h"

namespace settings {

namespace {

// Maps a row outside the slot range to 0 before the cast, since -1 (no selection) would otherwise
// become a huge array index. Only painting falls back this way; useColor refuses such a row.
std::size_t ValidRow(int row) {
    return static_cast<std::size_t>(row >= 0 && row < ColorSlotCount ? row : 0);
}

}  // namespace

ComponentReadBack ReadComponent(std::string_view typed) {
    // Leading blanks use up part of the three characters: " 255" is cut to " 25" and reads as 25.
    // The text keeps the unclamped number, so "300" gives text "300" but component 255.
    const std::int32_t value = ReadDecimal(typed, static_cast<std::size_t>(ComponentWidth));
    return ComponentReadBack{RightAlignedNumber(value, ComponentWidth),
                             std::clamp(value, 0, ColourPageModel::MaxComponent)};
}

ColourPageModel::ColourPageModel() {
    for (int slot = 0; slot < ColorSlotCount; ++slot)
        items_[static_cast<std::size_t>(slot)] = ColorSlotItem{slot, 0, 0};
}

void ColourPageModel::Load(const CQsConfig& config) {
    workPalette_.CopyFreeColors(config.Palette());
    const auto& table = config.ColorTable();
    for (int slot = 0; slot < ColorSlotCount; ++slot) {
        const SlotColors& colors = table[static_cast<std::size_t>(slot)];
        // Indices are copied unchecked, so one outside the palette survives Load and Store unless
        // useColor replaces it.
        items_[static_cast<std::size_t>(slot)] =
            ColorSlotItem{slot, colors.foreground, colors.background};
    }
}

DrawColor ColourPageModel::itemColor(int row, SlotPart part) const {
    const ColorSlotItem& item = items_[ValidRow(row)];
    return workPalette_.GetDrawColor(part == SlotPart::foreground ? item.foreground
                                                                  : item.background);
}

std::optional<ColorChoice> ColourPageModel::chooseColor(int index) {
    if (!CColorPalette::IsValidIndex(index)) return std::nullopt;
    // Assigned only after the index check, so currentColor_ stays a valid palette index and
    // useColor can store it unchecked.
    currentColor_ = index;
    const ColorRef color = workPalette_.GetColor(index);
    return ColorChoice{RedOf(color), GreenOf(color), BlueOf(color), IsEditable(index)};
}

bool ColourPageModel::useColor(int row, SlotPart part) {
    if (row < 0 || row >= ColorSlotCount) return false;
    ColorSlotItem& item = items_[static_cast<std::size_t>(row)];
    (part == SlotPart::foreground ? item.foreground : item.background) = currentColor_;
    return true;
}

bool ColourPageModel::setCurrentComponents(int red, int green, int blue) {
    if (!currentIsEditable()) return false;
    const auto part = [](int value) {
        // Clamping must come before the narrowing cast, which would turn 300 into 44.
        return static_cast<std::uint8_t>(std::clamp(value, 0, MaxComponent));
    };
    workPalette_.SetFreeColor(currentColor_, Rgb(part(red), part(green), part(blue)));
    return true;
}

void ColourPageModel::Store(CQsConfig& config) const {
    config.Palette().CopyFreeColors(workPalette_);
    auto& table = config.ColorTable();
    for (const ColorSlotItem& item : items_) {
        if (item.slot < 0 || item.slot >= ColorSlotCount) continue;
        table[static_cast<std::size_t>(item.slot)] = SlotColors{item.foreground, item.background};
    }
    // Comes last, when the palette and the slot table both hold the new values.
    config.RebuildBrushes();
}

}  // namespace settings
