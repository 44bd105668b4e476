// Painting a line: runs, selection cells and hit marks.
#include "viewer/line_painter.h"

#include <QPainter>

#include <algorithm>

#include "results/list_paint.h"
#include "platform/text_codec.h"
#include "viewer/line_colouriser.h"

namespace viewer {

// Paints one line of text at a given place, either as coloured runs or in a single colour, and
// repaints a stretch of it as a mark. The two line painters return the painted width in pixels,
// measured from place.x. A mark goes on afterwards, with the same line and place, because it
// covers the text already there and draws it again in its own colours. Slot colours come from the
// config, while PaintPlain takes its text colour from the caller.
LinePainter::LinePainter(QPainter& painter, const QFontMetrics& metrics,
                         const settings::CQsConfig& config, bool focused)
    : painter_(painter), metrics_(metrics), config_(config), focused_(focused) {}

int LinePainter::PaintColoured(const HilightRuleSet& rules, std::string_view bytes, const QString& line,
                               std::int64_t lineOffset, std::span<const CommentRange> commentRanges,
                               const LinePlace& place, const std::function<bool(qsizetype)>& selected) {
    const std::string lower = platform::LowerAnsi(bytes);
    int x = place.x;
    // Runs are laid out in the order they are reported: x only moves on by each run's width and is
    // never worked out from start. start and length index straight into line, so line needs one
    // QChar for each byte of bytes.
    ColorLine(rules, bytes, lower, lineOffset, commentRanges,
              [&](int slot, std::size_t start, std::size_t length) {
                  const QColor foreground = results::SlotForeground(config_, slot);
                  // An empty function tests false, which means no selection, and the run is then
                  // painted in one piece.
                  if (selected) {
                      // Cell by cell, so that a selection may begin inside a run.
                      const QBrush runBrush = results::SlotBrush(config_, slot, focused_);
                      // The focus argument is false here, so selected cells look the same whether
                      // or not focused_ is set.
                      const QBrush markBrush = results::SlotBrush(config_, TextMarkingSlot, false);
                      painter_.setPen(foreground);
                      for (std::size_t i = start; i < start + length; ++i) {
                          const QString cell = line.mid(static_cast<qsizetype>(i), 1);
                          const int width = metrics_.horizontalAdvance(cell);
                          painter_.fillRect(QRect(x, place.top, width, place.height),
                                            selected(static_cast<qsizetype>(i)) ? markBrush : runBrush);
                          results::DrawTextAt(painter_, metrics_, x, place.top, cell);
                          x += width;
                      }
                      return;
                  }
                  const QString run =
                      line.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(length));
                  const int width = metrics_.horizontalAdvance(run);
                  painter_.fillRect(QRect(x, place.top, width, place.height),
                                    results::SlotBrush(config_, slot, focused_));
                  painter_.setPen(foreground);
                  results::DrawTextAt(painter_, metrics_, x, place.top, run);
                  x += width;
              });
    return x - place.x;
}

int LinePainter::PaintPlain(const QString& line, QColor color, const LinePlace& place,
                            const std::function<bool(qsizetype)>& selected) {
    if (selected) {
        const QBrush markBrush = results::SlotBrush(config_, TextMarkingSlot, false);
        int x = place.x;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int width = metrics_.horizontalAdvance(line.mid(i, 1));
            // Cells outside the selection are not filled and keep the background they had. The
            // fills must come before the text, which is drawn over them in one piece.
            if (selected(i)) painter_.fillRect(QRect(x, place.top, width, place.height), markBrush);
            x += width;
        }
    }
    painter_.setPen(color);
    results::DrawTextAt(painter_, metrics_, place.x, place.top, line);
    return metrics_.horizontalAdvance(line);
}

void LinePainter::PaintMark(const QString& line, qsizetype start, qsizetype end, int slot,
                            bool focusRule, const LinePlace& place) {
    // A range reaching past the line is cut. With 10 characters, 8 to 14 marks the last two, while
    // 12 to 14 becomes 12 to 10 and paints nothing.
    end = std::min(end, line.size());
    if (start < 0 || end <= start) return;
    // Both edges are measured as widths of the text from the line's start, so the mark lies over
    // the characters as they were drawn.
    const int a = metrics_.horizontalAdvance(line.left(start));
    const int b = metrics_.horizontalAdvance(line.left(end));
    // The caller's pen is put back at the end, so painting can go on after a mark in the same
    // colour.
    const QPen before = painter_.pen();
    painter_.fillRect(QRect(place.x + a, place.top, b - a, place.height),
                      results::SlotBrush(config_, slot, focusRule && focused_));
    painter_.setPen(results::SlotForeground(config_, slot));
    results::DrawTextAt(painter_, metrics_, place.x + a, place.top, line.mid(start, end - start));
    painter_.setPen(before);
}

}  // namespace viewer
