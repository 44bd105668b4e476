// The painting of a hit-list row.
#include "gui/results/hit_list_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <span>

#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "gui/base/list_paint.h"
#include "gui/results/hit_list_model.h"
#include "gui/viewer/line_painter.h"

namespace results {

namespace {

constexpr int LineSpare = 4;  // pixels between a line's shown end and the list's right edge
const QChar Ellipsis(0x2026);

/// From where a line is shown: from its start, or from a character after "…".
struct LineStart {
    qsizetype character = 0;  ///< the first character shown
    qreal shift = 0;          ///< how far the line moves right (negative: left) to show it so
    qreal ellipsisWidth = 0;  ///< 0 when the line is shown from its start
};

/// Where `line` must start so that its characters [start, end) end within
/// `room` pixels: from its start when they do so already; else from a little
/// before them, up to a third of the room, after "…". A hit wider than the
/// room starts right after "…". A line that is the end of a longer one
/// (`cutBefore`: its kept text starts inside the file's line) is shown after
/// "…" from its start too.
LineStart StartShowing(const viewer::PaintedLine& line, qsizetype start, qsizetype end,
                       const QFontMetricsF& metrics, qreal room, bool cutBefore) {
    const qreal ellipsis = metrics.horizontalAdvance(Ellipsis);
    const LineStart whole = cutBefore ? LineStart{0, ellipsis, ellipsis} : LineStart{};
    end = std::min(end, line.Characters());
    if (start <= 0 || end <= start || room <= 0) return whole;
    const QString& text = line.Text();
    const qreal hitEnd = metrics.horizontalAdvance(text.left(line.TextPlace(end)));
    if (hitEnd + whole.shift <= room) return whole;
    const qreal hitStart = metrics.horizontalAdvance(text.left(line.TextPlace(start)));
    const qreal lead = std::clamp(room - ellipsis - (hitEnd - hitStart), 0.0, room / 3);
    qsizetype first = start;
    qreal before = 0;
    while (first > 0) {
        const qreal width = metrics.horizontalAdvance(line.Mid(first - 1, first));
        if (before + width > lead) break;
        before += width;
        --first;
    }
    if (first == 0) return whole;
    const qreal shownFrom = metrics.horizontalAdvance(text.left(line.TextPlace(first)));
    return {first, ellipsis - shownFrom, ellipsis};
}

}  // namespace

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
    // A hit beyond the list's right edge is brought into view: the line is
    // shown from a little before it, after "…". So is a kept text that
    // starts inside its line, whose hit's column lies beyond its own.
    const LineStart shown =
        StartShowing(line, hit.startColumn, hit.endColumn, QFontMetricsF(painter.font()),
                     row.right() + 1 - lineLeft - LineSpare, hit.column() > hit.startColumn);
    painter.save();
    if (shown.ellipsisWidth > 0) {
        painter.setPen(SlotForeground(config_, settings::HitTextSlot));
        DrawTextAt(painter, metrics, lineLeft, row.top(), QString(Ellipsis));
        const qreal textLeft = lineLeft + shown.ellipsisWidth;
        painter.setClipRect(QRectF(textLeft, row.top(), row.right() + 1 - textLeft, row.height()),
                            Qt::IntersectClip);
        painter.translate(shown.shift, 0);
    }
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
    painter.restore();

    if (state.focusRect) DrawFocusRect(painter, row, widget);
    painter.restore();
}

void HitListDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

QSize HitListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A row is one pixel higher than the text, so that rows do not touch.
    return QSize(0, option.fontMetrics.height() + 1);
}

}  // namespace results
