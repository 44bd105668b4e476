// Slot colours, column fitting and text decoding of the two lists.
#include "gui/base/list_paint.h"

#include <QPainter>

#include "gui/base/colour_glue.h"
#include "platform/text_codec.h"

namespace results {

// Gives list painting its parts: colours and decoding are handed to the gui and platform helpers,
// while fitting and drawing measure with the metrics passed in, which must therefore be those of
// the painter's font.
QBrush SlotBrush(const settings::CQsConfig& config, int slot, bool focused) {
    return gui::SlotQBrush(config, slot, focused);
}

QColor SlotForeground(const settings::CQsConfig& config, int slot) {
    return gui::SlotQColor(config, slot, settings::SlotPart::foreground);
}

QString FitColumnText(const QString& text, int columnWidth, const QFontMetrics& metrics) {
    // With a text 50 pixels wide and dots 9 wide, 53 pixels show the text, 12 to 52 the dots,
    // fewer nothing.
    if (columnWidth >= metrics.horizontalAdvance(text) + 3) return text;
    const QString dots = QStringLiteral("...");
    if (columnWidth >= metrics.horizontalAdvance(dots) + 3) return dots;
    return QString();
}

void DrawTextAt(QPainter& painter, const QFontMetrics& metrics, int x, int top,
                const QString& text) {
    if (text.isEmpty()) return;
    // drawText takes the baseline, hence the ascent.
    painter.drawText(QPoint(x, top + metrics.ascent()), text);
}

QString DecodeAnsi(std::string_view bytes) {
    return QString::fromStdString(platform::AnsiToUtf8(bytes));
}

QString DecodeFileName(std::string_view bytes) {
    return QString::fromStdString(platform::LenientUtf8(bytes));
}

}  // namespace results
