// Colour conversions and the system colours taken from the application's palette.
#include "gui/base/colour_glue.h"

#include <array>

namespace gui {

namespace {

using settings::SystemColorCount;

// Each system colour number and the QPalette colour nearest to it in meaning.
// Qt knows no desktop, caption or border colours; the button shades stand in
// for them as they did in the classic grey scheme.
//
//  number  system colour            group     role             why
//   0      scroll bar               Active    Button           the scroll bar's trough is button
//   grey 1      desktop background       Active    Mid              no desktop in Qt; a neutral mid
//   shade 2      active caption           Active    Highlight        the active title bar is the
//   accent colour 3      inactive caption         Active    Mid              an inactive title bar
//   is a muted grey 4      menu background          Active    Window           menus sit on the
//   window background 5      window (edit, list)      Active    Base             background of text
//   entry and list views 6      window frame             Active    Shadow           the thin dark
//   frame around windows 7      menu text                Active    WindowText       text drawn on
//   Window 8      window text              Active    Text             text drawn on Base 9 caption
//   text             Active    HighlightedText  text on the accent colour
//  10      active border            Active    Button           sizing borders are button grey
//  11      inactive border          Active    Button
//  12      application workspace    Active    Mid              the empty area behind child windows
//  13      highlight                Active    Highlight        selected items
//  14      highlight text           Active    HighlightedText  text of selected items
//  15      button face              Active    Button
//  16      button shadow            Active    Dark             the shaded edge of a raised button
//  17      grey (disabled) text     Disabled  Text             text of a disabled control
//  18      button text              Active    ButtonText
//  19      inactive caption text    Inactive  HighlightedText  text on an inactive title bar
constexpr std::array<SystemColorRole, SystemColorCount> Roles{{
    {settings::COLOR_SCROLLBAR, QPalette::Active, QPalette::Button},
    {settings::COLOR_BACKGROUND, QPalette::Active, QPalette::Mid},
    {settings::COLOR_ACTIVECAPTION, QPalette::Active, QPalette::Highlight},
    {settings::COLOR_INACTIVECAPTION, QPalette::Active, QPalette::Mid},
    {settings::COLOR_MENU, QPalette::Active, QPalette::Window},
    {settings::COLOR_WINDOW, QPalette::Active, QPalette::Base},
    {settings::COLOR_WINDOWFRAME, QPalette::Active, QPalette::Shadow},
    {settings::COLOR_MENUTEXT, QPalette::Active, QPalette::WindowText},
    {settings::COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
    {settings::COLOR_CAPTIONTEXT, QPalette::Active, QPalette::HighlightedText},
    {settings::COLOR_ACTIVEBORDER, QPalette::Active, QPalette::Button},
    {settings::COLOR_INACTIVEBORDER, QPalette::Active, QPalette::Button},
    {settings::COLOR_APPWORKSPACE, QPalette::Active, QPalette::Mid},
    {settings::COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
    {settings::COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
    {settings::COLOR_BTNFACE, QPalette::Active, QPalette::Button},
    {settings::COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark},
    {settings::COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
    {settings::COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
    {settings::COLOR_INACTIVECAPTIONTEXT, QPalette::Inactive, QPalette::HighlightedText},
}};

}  // namespace

QColor ToQColor(settings::ColorRef color) {
    return QColor(settings::RedOf(color), settings::GreenOf(color), settings::BlueOf(color));
}

settings::ColorRef FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return settings::Rgb(static_cast<std::uint8_t>(rgb.red()),
                         static_cast<std::uint8_t>(rgb.green()),
                         static_cast<std::uint8_t>(rgb.blue()));
}

QColor ToQColor(settings::DrawColor color, const settings::CColorPalette& palette) {
    return ToQColor(palette.Resolve(color));
}

QBrush ToQBrush(const settings::SolidBrush& brush, const settings::CColorPalette& palette) {
    return QBrush(ToQColor(brush.color, palette), Qt::SolidPattern);
}

QColor SlotQColor(const settings::CQsConfig& config, int slot, settings::SlotPart part) {
    return ToQColor(config.SlotColor(slot, part), config.Palette());
}

QBrush SlotQBrush(const settings::CQsConfig& config, int slot, bool focused) {
    return ToQBrush(config.SlotBrush(slot, focused), config.Palette());
}

const SystemColorRole& SystemColorRoleOf(int number) {
    if (number < 0 || number >= SystemColorCount) number = 0;
    return Roles[static_cast<std::size_t>(number)];
}

settings::SystemColors SystemColorsFrom(const QPalette& palette) {
    settings::SystemColors colors{};
    for (const SystemColorRole& entry : Roles) {
        colors[static_cast<std::size_t>(entry.number)] =
            FromQColor(palette.color(entry.group, entry.role));
    }
    return colors;
}

}  // namespace gui
