// The painting of a hit-list row.
#include "results/hit_list_delegate.h"

#include <QPainter>

#include <algorithm>
#include <span>

#include "platform/text_codec.h"
#include "results/hit_list_model.h"
#include "results/list_paint.h"
#include "search/file_result.h"
#include "viewer/line_colouriser.h"

namespace results {

// Paints one hit as a row: line number, column number, then the text of the line with the hit
// marked in it. The view calls paintRow directly with geometry and state, so paint is left empty
// and sizeHint supplies the row height. paintRow works from back to front: background, selection,
// numbers, line text, hit mark and focus rectangle. Later layers cover earlier ones, so their
// order matters.
HitListDelegate::HitListDelegate(const settings::CQsConfig& config, QObject* parent)
    : QStyledItemDelegate(parent), config_(config) {}

void HitListDelegate::paintRow(QPainter& painter, const QFontMetrics& metrics,
                               const HitRowGeometry& geometry, const search::FileResult& record,
                               const search::SearchHit& hit, RowPaintState state,
                               const QWidget* widget) const {
    ++paintedRows_;
    const QRect& row = geometry.rect;
    // The view passes in its own painter, so the changes to pen and background mode are undone at
    // the end.
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(row, SlotBrush(config_, HitTextSlot, state.focused));
    // With left 0 and widths 60 and 50 the line text starts at 110. The selection below ends at
    // pixel 109, because a QRect made from two points includes both corners.
    const int lineLeft = geometry.left + geometry.rowWidth + geometry.columnWidth;
    if (state.selected)
        painter.fillRect(QRect(QPoint(row.left(), row.top()), QPoint(lineLeft - 1, row.bottom())),
                         SlotBrush(config_, HitCursorSlot, state.focused));
    // This pen draws the numbers, and also the line text when no rules colour it.
    const QColor textColor = SlotForeground(config_, state.selected ? HitCursorSlot : HitTextSlot);
    painter.setPen(textColor);

    // Row and Column, right-aligned.
    const QString numbers[2] = {QString::number(hit.line),
                                QString::number(static_cast<long long>(hit.startColumn) + 1)};
    const int widths[2] = {geometry.rowWidth, geometry.columnWidth};
    int right = 0;
    for (int column = 0; column < 2; ++column) {
        right += widths[column];
        const QString text = FitColumnText(numbers[column], widths[column], metrics);
        // Right-aligned with a margin of 3 pixels: a number 20 pixels wide in a first column of 60
        // starts at 60 - 20 - 3 = 37.
        DrawTextAt(painter, metrics, geometry.left + right - metrics.horizontalAdvance(text) - 3,
                   row.top(), text);
    }

    // The line: one character per byte, so byte columns are text positions.
    const std::string bytes = PrepareHitLine(hit.lineText, config_.ShowASCII() != 0);
    const QString line = DecodeAnsi(bytes);
    const viewer::HilightRuleSet* rules = record.ruleSet;
    // An error hit holds a message instead of file content, so it is not coloured.
    if (config_.UseHilighting() != 0 && rules != nullptr && !hit.isError()) {
        const std::string lower = platform::LowerAnsi(bytes);
        // File offset of the line's first byte: a hit at offset 1005 in column 5 gives 1000. It
        // goes to ColorLine together with the comment ranges of the whole file.
        const std::int64_t lineOffset = hit.offset - hit.startColumn;
        int x = lineLeft;
        viewer::ColorLine(*rules, bytes, lower, lineOffset,
                          std::span<const viewer::CommentRange>(record.commentRanges),
                          [&](int slot, std::size_t start, std::size_t length) {
                              const QString run = line.mid(static_cast<qsizetype>(start),
                                                           static_cast<qsizetype>(length));
                              const int width = metrics.horizontalAdvance(run);
                              painter.fillRect(QRect(x, row.top(), width, row.height()),
                                               SlotBrush(config_, slot, state.focused));
                              painter.setPen(SlotForeground(config_, slot));
                              DrawTextAt(painter, metrics, x, row.top(), run);
                              // Each run is placed where the previous one ended, so the runs must
                              // arrive from left to right without gaps.
                              x += width;
                          });
    } else {
        DrawTextAt(painter, metrics, lineLeft, row.top(), line);
    }

    // The hit, over the line in the hit colours.
    const qsizetype start = hit.startColumn;
    // The hit may reach past the shown text: an end of 40 on a line of 30 characters becomes 30. A
    // start at or beyond that end, or a negative one, draws no mark.
    const qsizetype end = std::min<qsizetype>(hit.endColumn, line.size());
    if (start >= 0 && end > start) {
        const int markSlot = state.selected ? CurrentHitMarkSlot : HitMarkSlot;
        // Both edges are measured from the start of the line: advances of 80 and 120 give a box 40
        // wide at lineLeft + 80.
        const int a = metrics.horizontalAdvance(line.left(start));
        const int b = metrics.horizontalAdvance(line.left(end));
        painter.fillRect(QRect(lineLeft + a, row.top(), b - a, row.height()),
                         SlotBrush(config_, markSlot, state.focused));
        painter.setPen(SlotForeground(config_, markSlot));
        DrawTextAt(painter, metrics, lineLeft + a, row.top(), line.mid(start, end - start));
    }

    if (state.focusRect) DrawFocusRect(painter, row, widget);
    painter.restore();
}

void HitListDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

QSize HitListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Width 0 asks for nothing, since the column widths come from the view's header.
    return QSize(0, option.fontMetrics.height());
}

}  // namespace results
