// The painting of a hit-list row.
#include "gui/results/hit_list_delegate.h"

#include <QPainter>
#include <algorithm>
#include <span>

#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "gui/base/list_paint.h"
#include "gui/results/hit_list_model.h"
#include "gui/viewer/line_painter.h"

namespace results {

HitListDelegate::HitListDelegate(const settings::CQsConfig& config, QObject* parent)
    : QStyledItemDelegate(parent), config_(config) {}

void HitListDelegate::paintRow(QPainter& painter, const QFontMetrics& metrics,
                               const HitRowGeometry& geometry, const search::FileResult& record,
                               const search::SearchHit& hit, RowPaintState state,
                               const QWidget* widget) const {
    ++paintedRows_;
    const QRect& row = geometry.rect;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(row, SlotBrush(config_, settings::HitTextSlot, state.focused));
    const int lineLeft = geometry.left + geometry.rowWidth + geometry.columnWidth;
    if (state.selected)
        painter.fillRect(QRect(QPoint(row.left(), row.top()), QPoint(lineLeft - 1, row.bottom())),
                         SlotBrush(config_, settings::HitCursorSlot, state.focused));
    const QColor textColor =
        SlotForeground(config_, state.selected ? settings::HitCursorSlot : settings::HitTextSlot);
    painter.setPen(textColor);

    // Row and Column, right-aligned.
    const QString numbers[2] = {QString::number(hit.line),
                                QString::number(static_cast<long long>(hit.column()) + 1)};
    const int widths[2] = {geometry.rowWidth, geometry.columnWidth};
    int right = 0;
    for (int column = 0; column < 2; ++column) {
        right += widths[column];
        const QString text = FitColumnText(numbers[column], widths[column], metrics);
        DrawTextAt(painter, metrics, geometry.left + right - metrics.horizontalAdvance(text) - 3,
                   row.top(), text);
    }

    // The line: its columns count its characters, so they index the painted line.
    const viewer::PaintedLine line = HitLine(hit, record.encoding, config_.ShowASCII() != 0);
    const viewer::HilightRuleSet* rules = record.ruleSet;
    viewer::LinePainter linePainter(painter, metrics, config_, state.focused);
    const viewer::LinePlace place{lineLeft, row.top(), row.height()};
    if (config_.UseHilighting() != 0 && rules != nullptr && !hit.isError()) {
        const viewer::LineComments comments(
            *rules, std::span<const viewer::CommentRange>(record.commentRanges), line.Bytes(),
            viewer::KeptTextFileOffset(hit, record.encoding), record.encoding);
        linePainter.PaintColoured(*rules, line, comments.LineOffset(), comments.Ranges(), place);
    } else {
        // The line lies on the row's background, not on the selected cells,
        // so it takes that background's text colour in every state.
        linePainter.PaintPlain(line, SlotForeground(config_, settings::HitTextSlot), place);
    }

    // The hit, over the line in the hit colours.
    linePainter.PaintMark(line, hit.startColumn, hit.endColumn,
                          state.selected ? settings::CurrentHitMarkSlot : settings::HitMarkSlot,
                          true, place);

    if (state.focusRect) DrawFocusRect(painter, row, widget);
    painter.restore();
}

void HitListDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

QSize HitListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A row is one pixel higher than the text, so that rows do not touch.
    return QSize(0, option.fontMetrics.height() + 1);
}

}  // namespace results
