// The behaviour both result lists share.
#include "gui/results/report_list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "gui/base/list_paint.h"
#include "gui/results/list_menus.h"

namespace results {

ReportListView::ReportListView(settings::CQsConfig& config, int backgroundSlot,
                               std::size_t firstWidthEntry, int columnCount, QPoint menuOffset,
                               QWidget* parent)
    : QTreeView(parent),
      config_(config),
      backgroundSlot_(backgroundSlot),
      firstWidthEntry_(firstWidthEntry),
      columnCount_(columnCount),
      menuOffset_(menuOffset) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShadow(QFrame::Sunken);
}

ReportListView::~ReportListView() {
    storeColumnWidths();
}

void ReportListView::takeColumnWidths() {
    QHeaderView* heading = header();
    heading->setSectionsMovable(false);
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(0);
    const auto& widths = config_.ColumnSettings();
    for (int column = 0; column < columnCount_; ++column)
        heading->resizeSection(column, widths[firstWidthEntry_ + static_cast<std::size_t>(column)]);
}

void ReportListView::storeColumnWidths() const {
    auto& widths = config_.ColumnSettings();
    for (int column = 0; column < columnCount_; ++column)
        widths[firstWidthEntry_ + static_cast<std::size_t>(column)] = header()->sectionSize(column);
}

bool ReportListView::paintsFocused() const {
    return config_.UseFocus() != 0 && hasFocus();
}

void ReportListView::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), SlotBrush(config_, backgroundSlot_, paintsFocused()));
    }
    QTreeView::paintEvent(event);
}

void ReportListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    if (config_.UseFocus() != 0) viewport()->update();
}

void ReportListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    if (config_.UseFocus() != 0) viewport()->update();
}

void ReportListView::mousePressEvent(QMouseEvent* event) {
    // The right button neither selects nor starts anything; the context-menu
    // event that follows it opens the menu.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ReportListView::RunMenuCommand(int command) {
    emit menuCommand(command);
}

void ReportListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (menu_ != nullptr) menu_->close();
    const QPoint at = ContextMenuPoint(*this, event->globalPos(),
                                       event->reason() == QContextMenuEvent::Mouse, menuOffset_);
    menu_ = makeMenu();
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    ConnectCommands(*menu_, [this](int command) { RunMenuCommand(command); });
    menu_->popup(at);
}

}  // namespace results
