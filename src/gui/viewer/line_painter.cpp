// Painting a line: runs, selection cells and hit marks.
#include "gui/viewer/line_painter.h"

#include <QPainter>
#include <algorithm>

#include "core/viewer/line_colouriser.h"
#include "gui/base/colour_glue.h"
#include "gui/base/list_paint.h"
#include "platform/text_codec.h"

namespace viewer {

// Draws one line of text from a given left edge and top, as the colouriser's runs or in a single
// colour, and lays marks over or under it. Positions come from fractional advances in the
// painter's current font, so that font has to be set before a call and match the metrics handed in
// here. Marks are measured from the start of the line and need the same place the line was drawn
// at. Painter, metrics and settings are held by reference and must outlive the object.
LinePainter::LinePainter(QPainter& painter, const QFontMetrics& metrics,
                         const settings::CQsConfig& config, bool focused)
    : painter_(painter), metrics_(metrics), config_(config), focused_(focused) {}

namespace {

// Text at a fractional x: every width below is measured in fractions, so
// that runs drawn one after another end where the whole line's measure
// says, and marks measured on the line fall on its characters.
void DrawAt(QPainter& painter, const QFontMetrics& metrics, qreal x, int top, const QString& text) {
    if (text.isEmpty()) return;
    // QPainter takes the y of a point as the baseline, not the top, so the ascent is added to keep
    // the glyphs inside the cell filled from `top`.
    painter.drawText(QPointF(x, top + metrics.ascent()), text);
}

QRectF Cell(qreal x, qreal width, const LinePlace& place) {
    return QRectF(x, place.top, width, place.height);
}

// Selected text stands out from the selection as in any text view: it is
// drawn in the text-marking slot's foreground, or, where that colour is too
// weak on the slot's background, in black or white, whichever reads better.
QColor SelectionTextColour(const settings::CQsConfig& config) {
    constexpr double ReadableContrast = 4.5;  // WCAG's ratio for normal text
    const QColor text = results::SlotForeground(config, settings::TextMarkingSlot);
    const settings::ColorRef back =
        gui::FromQColor(results::SlotBrush(config, settings::TextMarkingSlot, false).color());
    if (gui::ContrastRatio(gui::FromQColor(text), back) >= ReadableContrast) return text;
    const settings::ColorRef black = settings::Rgb(0, 0, 0);
    const settings::ColorRef white = settings::Rgb(255, 255, 255);
    return gui::ContrastRatio(black, back) >= gui::ContrastRatio(white, back) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

}  // namespace

int LinePainter::PaintColoured(const HilightRuleSet& rules, const PaintedLine& line,
                               std::int64_t lineOffset, std::span<const CommentRange> commentRanges,
                               const LinePlace& place,
                               const std::function<bool(qsizetype)>& selected) {
    const QFontMetricsF metrics(painter_.font());
    const std::string_view bytes = line.Bytes();
    const std::string lower = platform::LowerAnsi(bytes);
    qreal x = place.x;
    const QColor markText = selected ? SelectionTextColour(config_) : QColor();
    ColorLine(
        rules, bytes, lower, lineOffset, commentRanges,
        [&](int slot, std::size_t start, std::size_t length) {
            // The run's bytes as characters: a run never parts a character
            // of a line of one byte each, and a UTF-8 run is taken from the
            // first character that begins in it.
            const qsizetype first = line.CharacterAtByte(start);
            const qsizetype last = line.CharacterAtByte(start + length);
            const QColor foreground = results::SlotForeground(config_, slot);
            if (selected) {
                // Cell by cell, so that a selection may begin inside a run.
                const QBrush runBrush = results::SlotBrush(config_, slot, focused_);
                const QBrush markBrush =
                    results::SlotBrush(config_, settings::TextMarkingSlot, false);
                for (qsizetype i = first; i < last; ++i) {
                    const QString cell = line.Mid(i, i + 1);
                    const qreal width = metrics.horizontalAdvance(cell);
                    painter_.fillRect(Cell(x, width, place), selected(i) ? markBrush : runBrush);
                    painter_.setPen(selected(i) ? markText : foreground);
                    DrawAt(painter_, metrics_, x, place.top, cell);
                    x += width;
                }
                return;
            }
            const QString run = line.Mid(first, last);
            const qreal width = metrics.horizontalAdvance(run);
            painter_.fillRect(Cell(x, width, place), results::SlotBrush(config_, slot, focused_));
            painter_.setPen(foreground);
            DrawAt(painter_, metrics_, x, place.top, run);
            x += width;
        });
    return qRound(x - place.x);
}

int LinePainter::PaintPlain(const PaintedLine& line, QColor color, const LinePlace& place,
                            const std::function<bool(qsizetype)>& selected) {
    const QFontMetricsF metrics(painter_.font());
    const qreal lineWidth = metrics.horizontalAdvance(line.Text());
    if (!selected) {
        painter_.setPen(color);
        DrawAt(painter_, metrics_, place.x, place.top, line.Text());
        return qRound(lineWidth);
    }
    // Each stretch of selected or unselected characters is drawn as one
    // text, at the place the whole line's measure gives its first character.
    const QBrush markBrush = results::SlotBrush(config_, settings::TextMarkingSlot, false);
    const QColor markText = SelectionTextColour(config_);
    qsizetype start = 0;
    while (start < line.Characters()) {
        const bool marked = selected(start);
        qsizetype end = start + 1;
        while (end < line.Characters() && selected(end) == marked) ++end;
        const qreal a = metrics.horizontalAdvance(line.Text().left(line.TextPlace(start)));
        const qreal b = metrics.horizontalAdvance(line.Text().left(line.TextPlace(end)));
        if (marked) painter_.fillRect(Cell(place.x + a, b - a, place), markBrush);
        painter_.setPen(marked ? markText : color);
        DrawAt(painter_, metrics_, place.x + a, place.top, line.Mid(start, end));
        start = end;
    }
    return qRound(lineWidth);
}

void LinePainter::PaintMark(const PaintedLine& line, qsizetype start, qsizetype end, int slot,
                            bool focusRule, const LinePlace& place) {
    end = std::min(end, line.Characters());
    if (start < 0 || end <= start) return;
    const QFontMetricsF metrics(painter_.font());
    // QString::left counts UTF-16 units, while `start` and `end` count characters, hence
    // TextPlace. The mark begins at the width of all the text before it.
    const qreal a = metrics.horizontalAdvance(line.Text().left(line.TextPlace(start)));
    const qreal b = metrics.horizontalAdvance(line.Text().left(line.TextPlace(end)));
    const QPen before = painter_.pen();
    painter_.fillRect(Cell(place.x + a, b - a, place),
                      results::SlotBrush(config_, slot, focusRule && focused_));
    painter_.setPen(results::SlotForeground(config_, slot));
    DrawAt(painter_, metrics_, place.x + a, place.top, line.Mid(start, end));
    // The caller's pen comes back, so a mark does not change the colour of what is drawn after it.
    painter_.setPen(before);
}

void LinePainter::PaintUnderlay(const PaintedLine& line, qsizetype start, qsizetype end,
                                const QBrush& brush, const LinePlace& place) {
    end = std::min(end, line.Characters());
    if (start < 0 || end <= start) return;
    const QFontMetricsF metrics(painter_.font());
    const qreal a = metrics.horizontalAdvance(line.Text().left(line.TextPlace(start)));
    const qreal b = metrics.horizontalAdvance(line.Text().left(line.TextPlace(end)));
    painter_.fillRect(Cell(place.x + a, b - a, place), brush);
}

}  // namespace viewer
