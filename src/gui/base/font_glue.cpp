// Conversions between the fourteen-field font description and QFont.
#include "gui/base/font_glue.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>

namespace gui {

namespace {

// The sizes a description can give, as character height and as cell height
// alike. A settings file may hold any number; beyond these no window could
// show a line, and Qt refuses sizes below 1.
constexpr int MinFontPixels = 1;
constexpr int MaxFontPixels = 400;

// Family bits of pitchAndFamily and the style hints they stand for.
constexpr int FamilyMask = 0xF0;
constexpr int FamilyRoman = 0x10;
constexpr int FamilySwiss = 0x20;
constexpr int FamilyModern = 0x30;
constexpr int FamilyScript = 0x40;
constexpr int FamilyDecorative = 0x50;

// Qualities: 3 non-antialiased, 4 antialiased, 5 ClearType.
constexpr int NonAntialiasedQuality = 3;
constexpr int AntialiasedQuality = 4;
constexpr int ClearTypeQuality = 5;

QFont::StyleHint HintOfFamily(int pitchAndFamily) {
    switch (pitchAndFamily & FamilyMask) {
        case FamilyRoman: return QFont::Serif;
        case FamilySwiss: return QFont::SansSerif;
        case FamilyModern: return QFont::TypeWriter;
        case FamilyScript: return QFont::Cursive;
        case FamilyDecorative: return QFont::Decorative;
        default: return QFont::AnyStyle;
    }
}

QFont::StyleStrategy StrategyOfQuality(int quality) {
    switch (quality) {
        case NonAntialiasedQuality: return QFont::NoAntialias;
        case AntialiasedQuality:
        case ClearTypeQuality: return QFont::PreferAntialias;
        default: return QFont::PreferDefault;
    }
}

// The strategy bits the quality decides, without the others a QFont may carry.
QFont::StyleStrategy AntialiasBits(QFont::StyleStrategy strategy) {
    return static_cast<QFont::StyleStrategy>(strategy &
                                             (QFont::NoAntialias | QFont::PreferAntialias));
}

// The largest pixel size whose line height is at most `cellHeight` (at least 1).
int PixelSizeForCell(QFont font, int cellHeight) {
    auto lineHeight = [&font](int pixels) {
        font.setPixelSize(pixels);
        return QFontMetrics(font).height();
    };
    int pixels = std::max(1, cellHeight);
    const int first = lineHeight(pixels);
    if (first > 0) pixels = std::max(1, pixels * cellHeight / first);
    while (pixels > 1 && lineHeight(pixels) > cellHeight) --pixels;
    // A line is never lower than its characters, so the cell height bounds the search.
    while (pixels < cellHeight && lineHeight(pixels + 1) <= cellHeight) ++pixels;
    return pixels;
}

int BoundedPixels(std::int64_t pixels) {
    return static_cast<int>(std::clamp<std::int64_t>(pixels, MinFontPixels, MaxFontPixels));
}

int PixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// `font` as it is drawn: the family and style that the font database really
// gives for it, which the font dialog can find among its faces.
QFont DrawnFont(const QFont& font) {
    const QFontInfo info(font);
    QFont drawn = font;
    drawn.setFamilies({info.family()});
    drawn.setStyleName(info.styleName());
    return drawn;
}

}  // namespace

QFont ToQFont(const settings::LogFont& font, FontUse use) {
    QFont result;
    if (!font.faceName.empty()) result.setFamily(QString::fromStdString(font.faceName));
    const QFont::StyleHint hint =
        use == FontUse::Viewer ? QFont::TypeWriter : HintOfFamily(font.pitchAndFamily);
    result.setStyleHint(hint, StrategyOfQuality(font.quality));
    if (use == FontUse::Viewer) result.setFixedPitch(true);
    if (font.weight > 0) {
        result.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    }
    result.setItalic(font.italic != 0);
    result.setUnderline(font.underline != 0);
    result.setStrikeOut(font.strikeOut != 0);
    // 64 bits: the character height of the lowest height does not fit an int.
    if (font.height < 0) {
        result.setPixelSize(BoundedPixels(-std::int64_t{font.height}));
    } else if (font.height > 0) {
        result.setPixelSize(PixelSizeForCell(result, BoundedPixels(font.height)));
    }
    return result;
}

settings::LogFont FromQFont(const QFont& font, const settings::LogFont& base, FontUse use) {
    settings::LogFont result = base;
    result.faceName = font.family().toStdString();
    const int pixels = PixelSizeOf(font);
    const bool baseGivesSize = base.height != 0 && PixelSizeOf(ToQFont(base, use)) == pixels;
    result.height = baseGivesSize ? base.height : -pixels;
    const bool defaultWeight = base.weight == 0 && font.weight() == QFont().weight();
    result.weight = defaultWeight ? 0 : font.weight();
    result.italic = font.italic() ? 1 : 0;
    result.underline = font.underline() ? 1 : 0;
    result.strikeOut = font.strikeOut() ? 1 : 0;
    const QFont::StyleStrategy strategy = AntialiasBits(font.styleStrategy());
    if (AntialiasBits(StrategyOfQuality(base.quality)) != strategy) {
        result.quality = strategy & QFont::NoAntialias       ? NonAntialiasedQuality
                         : strategy & QFont::PreferAntialias ? AntialiasedQuality
                                                             : 0;
    }
    return result;
}

bool RunFontDialog(QWidget* owner, QFont& font) {
    QFontDialog dialog(owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(DrawnFont(font));
    // What the dialog shows at first, in its own terms (it sizes in whole points).
    const QFont opened = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted) return false;
    const QFont chosen = dialog.currentFont();
    if (chosen != opened) font = chosen;
    return true;
}

bool ChooseFont(QWidget* owner, settings::LogFont& font, FontUse use) {
    QFont chosen = ToQFont(font, use);
    const QFont shown = chosen;
    if (!RunFontDialog(owner, chosen)) return false;
    if (chosen != shown) font = FromQFont(chosen, font, use);
    return true;
}

}  // namespace gui
