// The file list's view: uniform rows painted whole, the settings' widths, the
// sort indicator on the heading of the current sort.
#include "gui/results/file_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "core/base/text_table.h"
#include "core/results/compare_rows.h"
#include "core/search/file_result.h"
#include "gui/base/font_glue.h"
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
    const bool measured = takeColumnWidths(
        {QString(), QStringLiteral("888888"), QStringLiteral("8888888888"), dateTime, dateTime});
    if (measured) {
        firstNameFloor_ = header()->sectionSize(0);
        firstNameWidth_ = std::max(
            firstNameFloor_, FileListDelegate::NameColumnWidth(QFontMetrics(font()), UsualName()));
        header()->resizeSection(0, firstNameWidth_);
        storeColumnWidths();
    }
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

QString FileListView::UsualName() {
    return QStringLiteral("stock_report_helpers.cpp");
}

void FileListView::showEvent(QShowEvent* event) {
    ReportListView::showEvent(event);
    if (firstNameWidth_ == 0) return;
    // The first time the list shows at a first start: a usual name, when the
    // list has room for it beside the hit count.
    const int room = viewport()->width() - header()->sectionSize(1);
    header()->resizeSection(0, std::clamp(room, firstNameFloor_, firstNameWidth_));
    firstNameWidth_ = 0;
    storeColumnWidths();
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

FileRowGeometry FileListView::rowGeometry(int top, int height) const {
    FileRowGeometry geometry;
    geometry.rect = QRect(0, top, viewport()->width(), height);
    geometry.left = header()->sectionViewportPosition(0);
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        geometry.columnWidths[static_cast<std::size_t>(column)] = header()->sectionSize(column);
    return geometry;
}

void FileListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const search::FileResult* record = model_.RecordAt(index.row());
    if (record == nullptr) return;
    const FileRowGeometry geometry = rowGeometry(option.rect.top(), option.rect.height());
    RowPaintState state;
    state.selected = selectionModel() != nullptr && selectionModel()->isRowSelected(index.row());
    state.focusRect = hasFocus() && currentIndex().row() == index.row();
    state.focused = paintsFocused();
    delegate_->paintRow(*painter, QFontMetrics(font()), geometry, *record, state, this);
}

bool FileListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return ReportListView::viewportEvent(event);
    // A shortened cell's tooltip gives its whole text; a cell shown whole has none.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const search::FileResult* record = model_.RecordAt(index.row());
    if (record != nullptr) {
        const QRect band = visualRect(index);
        const int column = record->isFile ? header()->logicalIndexAt(help->pos().x()) : 0;
        const FileCell cell = FileListDelegate::Cell(
            QFontMetrics(font()), rowGeometry(band.top(), band.height()), *record, column);
        if (cell.cut && cell.rect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), cell.whole, viewport(), cell.rect);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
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
