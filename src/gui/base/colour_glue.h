// Colours of the models as the windows paint them: COLORREF and draw colours
// to QColor, slot brushes to QBrush, and the system colours from a QPalette.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPalette>

#include "core/settings/colour_palette.h"
#include "core/settings/settings_record.h"

namespace gui {

QColor ToQColor(settings::ColorRef color);
/// The COLORREF of a colour's red, green and blue (its alpha is dropped).
settings::ColorRef FromQColor(const QColor& color);

/// What a draw colour paints as now: a palette-relative colour is looked up in
/// `palette` at every call, so an edited free colour shows at once.
QColor ToQColor(settings::DrawColor color, const settings::CColorPalette& palette);

/// A solid QBrush of the brush's colour, resolved like ToQColor.
QBrush ToQBrush(const settings::SolidBrush& brush, const settings::CColorPalette& palette);

/// The colour of a slot's foreground or background, and a slot's brush, as
/// painting code asks for them.
QColor SlotQColor(const settings::CQsConfig& config, int slot, settings::SlotPart part);
QBrush SlotQBrush(const settings::CQsConfig& config, int slot, bool focused);

/// The palette role that stands in for each system colour number 0..19; a
/// number outside 0..19 gives number 0's.
struct SystemColorRole {
    int number;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
const SystemColorRole& SystemColorRoleOf(int number);

/// The system colours 0..19 as `palette` gives them (see SystemColorRoleOf).
settings::SystemColors SystemColorsFrom(const QPalette& palette);

}  // namespace gui
