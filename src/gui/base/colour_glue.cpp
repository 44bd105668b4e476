// Colour conversions and the system colours taken from the application's palette.
#include "gui/base/colour_glue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace gui {

namespace {

using settings::SystemColorCount;

// Each system colour number and the QPalette colour nearest to it in meaning.
// Qt knows no desktop, caption or border colours; the button shades stand in
// for them as they did in the classic grey scheme. The scroll bar's trough and
// the borders are button grey; the desktop, the inactive caption and the
// application workspace a neutral mid shade; the active caption the accent
// colour; menus sit on the window background, lists on Base; menu text is
// drawn on Window, window text on Base; caption and highlight text are the
// text on the accent colour; grey text is the text of a disabled control.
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

// The text colour and its background in every pair that the default slots
// paint with system colours.
constexpr std::array<std::pair<int, int>, 3> TextPairs{{
    {settings::COLOR_MENUTEXT, settings::COLOR_WINDOW},
    {settings::COLOR_HIGHLIGHTTEXT, settings::COLOR_HIGHLIGHT},
    {settings::COLOR_HIGHLIGHTTEXT, settings::COLOR_GRAYTEXT},
}};

// One channel of 0..255 as linear light (the sRGB transfer curve).
double LinearChannel(std::uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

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

namespace gui {

double RelativeLuminance(settings::ColorRef color) {
    return 0.2126 * LinearChannel(settings::RedOf(color)) +
           0.7152 * LinearChannel(settings::GreenOf(color)) +
           0.0722 * LinearChannel(settings::BlueOf(color));
}

double ContrastRatio(settings::ColorRef first, settings::ColorRef second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

settings::SystemColors ReadableSystemColors(const settings::SystemColors& colors) {
    const settings::SystemColors classic = settings::ClassicSystemColors();
    settings::SystemColors result = colors;
    auto readable = [&](int text, int back) {
        return ContrastRatio(result[static_cast<std::size_t>(text)],
                             result[static_cast<std::size_t>(back)]) >= MinimumContrast;
    };
    // Each round only puts classic values in place, and a pair of classic
    // values is readable, so the rounds end after at most one per role.
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& [text, back] : TextPairs) {
            if (readable(text, back)) continue;
            changed = true;
            const auto textIndex = static_cast<std::size_t>(text);
            const auto backIndex = static_cast<std::size_t>(back);
            const settings::ColorRef oldText = result[textIndex];
            result[textIndex] = classic[textIndex];
            if (readable(text, back)) continue;
            result[textIndex] = oldText;
            result[backIndex] = classic[backIndex];
            if (readable(text, back)) continue;
            result[textIndex] = classic[textIndex];
        }
    }
    return result;
}

settings::SystemColors ReadableSystemColorsFrom(const QPalette& palette) {
    return ReadableSystemColors(SystemColorsFrom(palette));
}

}  // namespace gui
