// The painting of a file-list row.
#include "gui/results/file_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "core/search/file_result.h"
#include "gui/base/list_paint.h"
#include "gui/results/file_list_model.h"

namespace results {

namespace {

constexpr int LongestNameText = 249;  // characters of column 0 that are drawn
constexpr int NameIndent = 4;         // pixels from column 0's left edge to a file's name
constexpr int TextSpare = 3;          // pixels between a cell's text and its right edge
const QChar Ellipsis(0x2026);

/// The first `count` places of `text`, without a surrogate pair's first half at the end.
QString LeftPlaces(const QString& text, qsizetype count) {
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate()) --count;
    return text.left(count);
}

/// The last `count` places of `text`, without a surrogate pair's second half at the start.
QString RightPlaces(const QString& text, qsizetype count) {
    if (count > 0 && count < text.size() && text.at(text.size() - count).isLowSurrogate()) --count;
    return text.right(count);
}

/// `text` shortened with "…" (at the end or in the middle, by `mode`) to at
/// most LongestNameText characters and to `width` pixels; empty when not
/// even "…" fits.
QString Shortened(const QString& text, Qt::TextElideMode mode, int width,
                  const QFontMetrics& metrics) {
    QString shown = text;
    if (shown.size() > LongestNameText) {
        const qsizetype keep = LongestNameText - 1;
        shown = mode == Qt::ElideMiddle
                    ? LeftPlaces(text, keep / 2) + Ellipsis + RightPlaces(text, keep - keep / 2)
                    : LeftPlaces(text, keep) + Ellipsis;
    }
    if (metrics.horizontalAdvance(shown) <= width) return shown;
    return metrics.elidedText(shown, mode, std::max(width, 0));
}

}  // namespace

FileListDelegate::FileListDelegate(const settings::CQsConfig& config, QObject* parent)
    : QStyledItemDelegate(parent), config_(config) {}

void DrawFocusRect(QPainter& painter, const QRect& rect, const QWidget* widget) {
    QStyleOptionFocusRect option;
    if (widget != nullptr) option.initFrom(widget);
    // Set after initFrom, which fills in the widget's own rectangle.
    option.rect = rect;
    // Some styles, such as Qt's Windows style, can leave the frame out unless this flag is set.
    option.state |= QStyle::State_KeyboardFocusChange;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

FileCell FileListDelegate::Cell(const QFontMetrics& metrics, const FileRowGeometry& geometry,
                                const search::FileResult& record, int column) {
    const QRect& row = geometry.rect;
    FileCell cell;
    if (!record.isFile) {
        if (column != 0) return cell;
        // A folder's path runs across the row; its end, the folder itself,
        // stays in view.
        cell.rect = QRect(QPoint(geometry.left, row.top()), row.bottomRight());
        cell.x = geometry.left;
        cell.whole = FileListModel::NameText(record);
        cell.shown = Shortened(cell.whole, Qt::ElideMiddle,
                               row.right() + 1 - geometry.left - TextSpare, metrics);
        cell.cut = cell.shown != cell.whole;
        return cell;
    }
    if (column < 0 || column >= FileListModel::ColumnCount) return cell;
    int cellLeft = geometry.left;
    for (int c = 0; c < column; ++c) cellLeft += geometry.columnWidths[static_cast<std::size_t>(c)];
    const int width = geometry.columnWidths[static_cast<std::size_t>(column)];
    cell.rect = QRect(cellLeft, row.top(), width, row.height());
    cell.whole = FileListModel::ColumnText(record, column);
    if (column == 0) {
        const QString indent = record.hits.isEmpty() ? QString() : QStringLiteral("  ");
        cell.x = cellLeft + NameIndent;
        cell.shown =
            Shortened(indent + cell.whole, Qt::ElideRight, width - NameIndent - TextSpare, metrics);
        cell.cut = cell.shown != indent + cell.whole;
        return cell;
    }
    cell.shown = FitColumnText(cell.whole, width, metrics);
    cell.x = cellLeft + width - metrics.horizontalAdvance(cell.shown) - TextSpare;
    cell.cut = cell.shown != cell.whole;
    return cell;
}

int FileListDelegate::NameColumnWidth(const QFontMetrics& metrics, const QString& name) {
    return NameIndent + metrics.horizontalAdvance(QStringLiteral("  ") + name) + TextSpare;
}

void FileListDelegate::paintRow(QPainter& painter, const QFontMetrics& metrics,
                                const FileRowGeometry& geometry, const search::FileResult& record,
                                RowPaintState state, const QWidget* widget) const {
    ++paintedRows_;
    const QRect& row = geometry.rect;
    const int slot = state.selected
                         ? settings::FileCursorSlot
                         : (record.isFile ? settings::FileRowSlot : settings::FolderRowSlot);
    painter.save();
    painter.fillRect(row, SlotBrush(config_, slot, state.focused));
    if (state.focusRect) DrawFocusRect(painter, row, widget);
    painter.setPen(SlotForeground(config_, slot));
    painter.setBackgroundMode(Qt::TransparentMode);

    if (!record.isFile) {
        const FileCell cell = Cell(metrics, geometry, record, 0);
        DrawTextAt(painter, metrics, cell.x, row.top() - 1, cell.shown);
        painter.restore();
        return;
    }
    // Every cell is clipped to its column, so that no text runs into the next.
    for (int column = 0; column < FileListModel::ColumnCount; ++column) {
        const FileCell cell = Cell(metrics, geometry, record, column);
        if (cell.shown.isEmpty()) continue;
        painter.save();
        painter.setClipRect(cell.rect, Qt::IntersectClip);
        DrawTextAt(painter, metrics, cell.x, row.top() - 1, cell.shown);
        painter.restore();
    }
    painter.restore();
}

void FileListDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A row is one pixel higher than the text, so that rows do not touch.
    return QSize(0, option.fontMetrics.height() + 1);
}

}  // namespace results
