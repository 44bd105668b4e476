// The file list's view: uniform rows painted whole, the settings' widths, the
// sort indicator on the heading of the current sort.
#include "gui/results/file_list_view.h"

#include <QHeaderView>
#include <QPainter>

#include "core/base/text_table.h"
#include "core/results/compare_rows.h"
#include "gui/base/font_glue.h"
#include "gui/results/file_list_delegate.h"
#include "gui/results/file_list_model.h"
#include "gui/results/list_menus.h"

namespace results {

FileListView::FileListView(settings::CQsConfig& config, FileListModel& model, QWidget* parent)
    : ReportListView(config, settings::FileRowSlot, 0, FileListModel::ColumnCount, QPoint(2, 10),
                     parent),
      model_(model),
      delegate_(new FileListDelegate(config, this)) {
    setItemDelegate(delegate_);
    ApplyFont();
    setModel(&model_);
    // The widest usual values: a 6-digit count, a 10-digit size, a date and time.
    const QString dateTime = QStringLiteral("88.88.8888,88:88");
    takeColumnWidths(
        {QString(), QStringLiteral("888888"), QStringLiteral("8888888888"), dateTime, dateTime});
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int command = SortCommandForColumn(column);
        if (command != 0) model_.SortBy(command);
        // A click flips the header's own indicator; the order stays ascending.
        showSortIndicator();
    });
    // Every sort ends in layoutChanged, whoever asked for it.
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &FileListView::showSortIndicator);
    showSortIndicator();
}

int FileListView::SortColumn(int command) {
    if (command < SortByName || command > SortByCreation) return -1;
    return command - SortByName;
}

void FileListView::showSortIndicator() {
    // The view's own sorting stays off (QTreeView::isSortingEnabled), so the
    // indicator only shows the order and never sorts the model.
    const int column = SortColumn(model_.SortCommand());
    QHeaderView* heading = header();
    heading->setSortIndicatorShown(column >= 0);
    heading->setSortIndicator(column, Qt::AscendingOrder);
}

void FileListView::ApplyFont() {
    setFont(gui::ToQFont(config_.DateiFont(), gui::FontUse::List));
    viewport()->update();
}

void FileListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const search::FileResult* record = model_.RecordAt(index.row());
    if (record == nullptr) return;
    FileRowGeometry geometry;
    geometry.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    geometry.left = header()->sectionViewportPosition(0);
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        geometry.columnWidths[static_cast<std::size_t>(column)] = header()->sectionSize(column);
    RowPaintState state;
    state.selected = selectionModel() != nullptr && selectionModel()->isRowSelected(index.row());
    state.focusRect = hasFocus() && currentIndex().row() == index.row();
    state.focused = paintsFocused();
    delegate_->paintRow(*painter, QFontMetrics(font()), geometry, *record, state, this);
}

void FileListView::RunMenuCommand(int command) {
    if (command >= SortNone && command <= SortByCreation) {
        model_.SortBy(command);
        return;
    }
    ReportListView::RunMenuCommand(command);
}

QMenu* FileListView::makeMenu() {
    return MakeFileListMenu(app::Language(), model_.SortCommand(), this);
}

}  // namespace results
