// The file list's view: uniform rows painted whole, the settings' widths.
#include "results/file_list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "results/compare_rows.h"
#include "results/file_list_delegate.h"
#include "results/file_list_model.h"
#include "app/text_table.h"
#include "gui/font_glue.h"
#include "results/list_menus.h"
#include "results/list_paint.h"

namespace results {

// Shows found files as rows that are painted whole instead of cell by cell. paintEvent fills the
// viewport, then the base class calls drawRow for the rows in view, which collects geometry and
// state and hands them to the delegate's paintRow. Heading clicks and the sort commands of the
// context menu both end in the model's SortBy. Column widths are read from the settings here and
// written back by the destructor, so the settings must outlive the view.
FileListView::FileListView(settings::CQsConfig& config, FileListModel& model, QWidget* parent)
    : QTreeView(parent), config_(config), model_(model),
      delegate_(new FileListDelegate(config, this)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShadow(QFrame::Sunken);
    setItemDelegate(delegate_);
    ApplyFont();
    // The header has no sections until the model is set, so the widths below can only be applied
    // after this.
    setModel(&model_);

    QHeaderView* heading = header();
    heading->setSectionsMovable(false);
    heading->setSectionsClickable(true);
    // A tree view stretches its last section by default, and storeColumnWidths would then save the
    // stretched width as if the user had chosen it.
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(0);
    const auto& widths = config_.ColumnSettings();
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        heading->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    connect(heading, &QHeaderView::sectionClicked, this, [this](int column) {
        const int command = SortCommandForColumn(column);
        // Command 0 stands for a column without a sort order, so a click there changes nothing.
        if (command != 0) model_.SortBy(command);
    });
}

FileListView::~FileListView() {
    // The header still exists at this point: child widgets are deleted by the base destructors,
    // after this body.
    storeColumnWidths();
}

void FileListView::storeColumnWidths() const {
    auto& widths = config_.ColumnSettings();
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        widths[static_cast<std::size_t>(column)] = header()->sectionSize(column);
}

void FileListView::ApplyFont() {
    setFont(gui::ToQFont(config_.DateiFont(), gui::FontUse::List));
    viewport()->update();
}

bool FileListView::paintsFocused() const {
    return config_.UseFocus() != 0 && hasFocus();
}

void FileListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const search::FileResult* record = model_.RecordAt(index.row());
    // A row without a record keeps just the background from paintEvent.
    if (record == nullptr) return;
    FileRowGeometry geometry;
    // The rectangle spans the viewport, not the columns, while left follows horizontal scrolling:
    // scrolled by 30 pixels, left is -30.
    geometry.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    geometry.left = header()->sectionViewportPosition(0);
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        geometry.columnWidths[static_cast<std::size_t>(column)] = header()->sectionSize(column);
    RowPaintState state;
    state.selected = selectionModel() != nullptr && selectionModel()->isRowSelected(index.row());
    // The focus rectangle follows the real focus. With UseFocus off it still appears, though the
    // brushes stay unfocused.
    state.focusRect = hasFocus() && currentIndex().row() == index.row();
    state.focused = paintsFocused();
    delegate_->paintRow(*painter, QFontMetrics(font()), geometry, *record, state, this);
}

void FileListView::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class opens its own, as a viewport
        // takes one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), SlotBrush(config_, FileRowSlot, paintsFocused()));
    }
    QTreeView::paintEvent(event);
}

void FileListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    if (config_.UseFocus() != 0) viewport()->update();
}

void FileListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    if (config_.UseFocus() != 0) viewport()->update();
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    // The right button neither selects nor starts anything; the context-menu
    // event that follows it opens the menu.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void FileListView::RunMenuCommand(int command) {
    // The sort commands form one closed range, so a new one must lie between SortNone and
    // SortByCreation to be handled here.
    if (command >= SortNone && command <= SortByCreation) {
        model_.SortBy(command);
        return;
    }
    emit menuCommand(command);
}

void FileListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (menu_ != nullptr) menu_->close();
    const QPoint at = ContextMenuPoint(*this, event->globalPos(),
                                       event->reason() == QContextMenuEvent::Mouse, QPoint(2, 10));
    menu_ = MakeFileListMenu(app::Language(), model_.SortCommand(), this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    ConnectCommands(*menu_, [this](int command) { RunMenuCommand(command); });
    menu_->popup(at);
}

}  // namespace results
