// The behaviour both result lists share.
#include "gui/results/report_list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "gui/base/list_paint.h"
#include "gui/results/list_menus.h"

namespace results {

namespace {
constexpr int CellTextMargin = 3;  // pixels on each side of a measured text, beyond the style's
// The record's widths before any are read or set (pixels); only these are
// replaced by measured widths, so widths that were set are kept.
constexpr std::array<std::int32_t, settings::ColumnCount> BuiltInWidths{100, 20, 60, 90,
                                                                        90,  50, 50, 200};
}  // namespace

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

bool ReportListView::takeColumnWidths(const QStringList& usualValues) {
    QHeaderView* heading = header();
    heading->setSectionsMovable(false);
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(0);
    // A heading wider than its column ends in "…" rather than being cut mid-word.
    heading->setTextElideMode(Qt::ElideRight);
    const auto& widths = config_.ColumnSettings();
    // Only this list's own entries count: the other list may have measured its own already.
    const auto first = widths.begin() + static_cast<std::ptrdiff_t>(firstWidthEntry_);
    const bool builtIn =
        std::equal(first, first + columnCount_, BuiltInWidths.begin() + (first - widths.begin()));
    if (config_.ColumnsStored() || !builtIn) {
        for (int column = 0; column < columnCount_; ++column)
            heading->resizeSection(column,
                                   widths[firstWidthEntry_ + static_cast<std::size_t>(column)]);
        return false;
    }
    // The stored defaults are pixel widths for a small font; at a first start
    // the columns are measured in the list's own font instead.
    const QFontMetrics metrics(font());
    const int cellMargin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + CellTextMargin);
    const int headingMargin =
        2 * (style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, heading) + CellTextMargin);
    for (int column = 0; column < columnCount_; ++column) {
        const QString title = model()->headerData(column, Qt::Horizontal).toString();
        const int headingWidth = std::max(metrics.horizontalAdvance(title) + headingMargin,
                                          heading->sectionSizeHint(column));
        const QString usual = column < usualValues.size() ? usualValues[column] : QString();
        int width = headingWidth;
        if (usual.isEmpty()) {
            width = std::max(width, widths[firstWidthEntry_ + static_cast<std::size_t>(column)]);
        } else {
            width = std::max(width, metrics.horizontalAdvance(usual) + cellMargin);
        }
        heading->resizeSection(column, width);
    }
    storeColumnWidths();
    return true;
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
