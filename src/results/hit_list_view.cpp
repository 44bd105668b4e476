// The hit list's view.
#include "results/hit_list_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "results/hit_list_delegate.h"
#include "results/hit_list_model.h"
#include "app/text_table.h"
#include "gui/font_glue.h"
#include "results/list_menus.h"
#include "results/list_paint.h"

namespace results {

namespace {
// Shows the hits of the model's current result as rows painted whole. paintEvent fills the
// background and lets the base class call drawRow, which turns header positions, selection and
// focus into the geometry and state for the delegate's paintRow. The widths of the three columns
// come from the settings at construction and go back at destruction, but resizeEvent recomputes
// the third from the space left. Context menu commands leave through the menuCommand signal.
constexpr std::size_t FirstHitColumnEntry = 5;  // ColumnSettings entries 5..7
}

HitListView::HitListView(settings::CQsConfig& config, HitListModel& model, QWidget* parent)
    : QTreeView(parent), config_(config), model_(model),
      delegate_(new HitListDelegate(config, this)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShadow(QFrame::Sunken);
    // The line column always fills the list, and a longer line is cut at its edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Setting a delegate does not pass ownership; it is deleted with the view because the view is
    // its parent.
    setItemDelegate(delegate_);
    ApplyFont();
    setModel(&model_);

    QHeaderView* heading = header();
    heading->setSectionsMovable(false);
    // Stretching must stay off, so that resizeEvent alone sets the width of the line column.
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(0);
    const auto& widths = config_.ColumnSettings();
    // Runs after setModel, which gives the header its sections. Column 2 reads entry 7.
    for (int column = 0; column < 3; ++column)
        heading->resizeSection(column, widths[FirstHitColumnEntry + static_cast<std::size_t>(column)]);
}

HitListView::~HitListView() {
    storeColumnWidths();
}

void HitListView::storeColumnWidths() const {
    auto& widths = config_.ColumnSettings();
    // Touches entries 5 to 7 only, leaving the file list's widths in the same array as they are.
    for (int column = 0; column < 3; ++column)
        widths[FirstHitColumnEntry + static_cast<std::size_t>(column)] = header()->sectionSize(column);
}

void HitListView::ApplyFont() {
    setFont(gui::ToQFont(config_.FoundFont(), gui::FontUse::List));
    viewport()->update();
}

bool HitListView::paintsFocused() const {
    return config_.UseFocus() != 0 && hasFocus();
}

void HitListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const search::FileResult* record = model_.ShownResult();
    const search::SearchHit* hit = model_.HitAt(index.row());
    // Both are needed: the hit has the text and position, the record has the highlighting rules
    // and comment ranges.
    if (record == nullptr || hit == nullptr) return;
    HitRowGeometry geometry;
    geometry.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    geometry.left = header()->sectionViewportPosition(0);
    // Only the first two widths are passed on. The line text starts behind them and may run to the
    // edge of the viewport, whatever the third section measures.
    geometry.rowWidth = header()->sectionSize(0);
    geometry.columnWidth = header()->sectionSize(1);
    RowPaintState state;
    state.selected = selectionModel() != nullptr && selectionModel()->isRowSelected(index.row());
    state.focusRect = hasFocus() && currentIndex().row() == index.row();
    // Differs from hasFocus when UseFocus is off: the row then keeps the unfocused brushes but can
    // still show the focus rectangle.
    state.focused = paintsFocused();
    delegate_->paintRow(*painter, QFontMetrics(font()), geometry, *record, *hit, state, this);
}

void HitListView::paintEvent(QPaintEvent* event) {
    {
        // This painter has to end before the base class starts painting on the same viewport,
        // hence the block.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), SlotBrush(config_, 3, paintsFocused()));
    }
    QTreeView::paintEvent(event);
}

void HitListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // A list narrower than the first two columns gives the line column no width.
    const int width = viewport()->width() - header()->sectionSize(0) - header()->sectionSize(1) - 4;
    // A viewport of 500 with columns of 60 and 50 leaves 500 - 60 - 50 - 4 = 386. The lower bound
    // matters because a section cannot take a negative size.
    header()->resizeSection(2, std::max(width, 0));
}

void HitListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // With UseFocus on, the brushes of the background and of the rows depend on the focus, so the
    // whole viewport is repainted.
    if (config_.UseFocus() != 0) viewport()->update();
}

void HitListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    if (config_.UseFocus() != 0) viewport()->update();
}

void HitListView::mousePressEvent(QMouseEvent* event) {
    // A right press is consumed here, so it leaves the selected hit as it is; the menu comes
    // through contextMenuEvent.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void HitListView::RunMenuCommand(int command) {
    emit menuCommand(command);
}

void HitListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (menu_ != nullptr) menu_->close();
    const QPoint at = ContextMenuPoint(*this, event->globalPos(),
                                       event->reason() == QContextMenuEvent::Mouse, QPoint(2, 2));
    menu_ = MakeHitListMenu(app::Language(), this);
    // Closing the menu deletes it, and the QPointer then reads as null, so openMenu needs no
    // clean-up code.
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    ConnectCommands(*menu_, [this](int command) { RunMenuCommand(command); });
    menu_->popup(at);
}

}  // namespace results
