// The painting of a file-list row.
#include "gui/results/file_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "core/search/file_result.h"
#include "gui/base/list_paint.h"
#include "gui/results/file_list_model.h"

namespace results {

namespace {
// The cut comes before the two-blank indent, so a file with hits can draw 251 characters; a
// folder's path has the same limit.
constexpr int LongestNameText = 249;  // characters of column 0 that are drawn
}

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

void FileListDelegate::paintRow(QPainter& painter, const QFontMetrics& metrics,
                                const FileRowGeometry& geometry, const search::FileResult& record,
                                RowPaintState state, const QWidget* widget) const {
    ++paintedRows_;
    const QRect& row = geometry.rect;
    // Selection wins over the kind of row; one slot gives both background and text colour, so the
    // two stay matched.
    const int slot = state.selected
                         ? settings::FileCursorSlot
                         : (record.isFile ? settings::FileRowSlot : settings::FolderRowSlot);
    painter.save();
    painter.fillRect(row, SlotBrush(config_, slot, state.focused));
    if (state.focusRect) DrawFocusRect(painter, row, widget);
    painter.setPen(SlotForeground(config_, slot));
    painter.setBackgroundMode(Qt::TransparentMode);

    QString name = FileListModel::NameText(record).left(LongestNameText);
    // A folder's path is not clipped to column 0 and may run across the row, which has no numbers
    // to draw. This early return needs its own restore to balance the save above.
    if (!record.isFile) {
        DrawTextAt(painter, metrics, geometry.left, row.top() - 1, name);
        painter.restore();
        return;
    }
    if (!record.hits.isEmpty()) name.prepend(QStringLiteral("  "));
    // Every cell is clipped to its column, so a long name stops at the next.
    const QRect nameCell(geometry.left, row.top(), geometry.columnWidths[0], row.height());
    // The inner save and restore confine the clip to this cell; intersecting keeps any clip the
    // painter arrived with.
    painter.save();
    painter.setClipRect(nameCell, Qt::IntersectClip);
    DrawTextAt(painter, metrics, geometry.left + 4, row.top() - 1, name);
    painter.restore();

    // The right edge of the current column, counted from geometry.left. With widths 200 and 60,
    // column 1 spans 200 to 260, and a text 30 wide starts at 227, leaving three pixels free.
    int right = geometry.columnWidths[0];
    for (int column = 1; column < FileListModel::ColumnCount; ++column) {
        const int width = geometry.columnWidths[static_cast<std::size_t>(column)];
        // Added before the empty-text test, so that a blank column still moves the next ones
        // along.
        right += width;
        const QString text =
            FitColumnText(FileListModel::ColumnText(record, column), width, metrics);
        if (text.isEmpty()) continue;
        painter.save();
        painter.setClipRect(QRect(geometry.left + right - width, row.top(), width, row.height()),
                            Qt::IntersectClip);
        DrawTextAt(painter, metrics, geometry.left + right - metrics.horizontalAdvance(text) - 3,
                   row.top() - 1, text);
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
