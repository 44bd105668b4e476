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

/// The WCAG relative luminance of a colour, in [0, 1].
double RelativeLuminance(settings::ColorRef color);

/// The WCAG contrast ratio of two colours, in [1, 21], whichever is lighter.
double ContrastRatio(settings::ColorRef first, settings::ColorRef second);

/// The contrast ratio under which a text and its background are too weak.
inline constexpr double MinimumContrast = 3.0;

/// `colors` with every weak pair made readable: for each text colour and the
/// background the default slots draw it on (menu text on window, highlight
/// text on highlight, highlight text on grey text), a pair whose contrast is
/// under MinimumContrast takes the classic value of its text, else of its
/// background, else of both (see settings::ClassicSystemColors), until every
/// pair is readable. A readable pair keeps its colours.
settings::SystemColors ReadableSystemColors(const settings::SystemColors& colors);

/// SystemColorsFrom(palette) made readable by ReadableSystemColors.
settings::SystemColors ReadableSystemColorsFrom(const QPalette& palette);

}  // namespace gui
