// The hit list's view.
#include "gui/results/hit_list_view.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "core/base/text_table.h"
#include "gui/base/font_glue.h"
#include "gui/results/hit_list_delegate.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/list_menus.h"

namespace results {

namespace {
constexpr std::size_t FirstHitColumnEntry = 5;  // ColumnSettings entries 5..7
}

HitListView::HitListView(settings::CQsConfig& config, HitListModel& model, QWidget* parent)
    : ReportListView(config, settings::HitTextSlot, FirstHitColumnEntry, HitListModel::ColumnCount,
                     QPoint(2, 2), parent),
      model_(model),
      delegate_(new HitListDelegate(config, this)) {
    // The line column always fills the list, and a longer line is cut at its edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(delegate_);
    ApplyFont();
    setModel(&model_);
    // An 8-digit line number and a 7-digit column; the line column fills the rest.
    takeColumnWidths({QStringLiteral("88888888"), QStringLiteral("8888888"), QString()});
}

void HitListView::ApplyFont() {
    setFont(gui::ToQFont(config_.FoundFont(), gui::FontUse::List));
    viewport()->update();
}

void HitListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const search::FileResult* record = model_.ShownResult();
    const search::SearchHit* hit = model_.HitAt(index.row());
    if (record == nullptr || hit == nullptr) return;
    HitRowGeometry geometry;
    geometry.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    geometry.left = header()->sectionViewportPosition(0);
    geometry.rowWidth = header()->sectionSize(0);
    geometry.columnWidth = header()->sectionSize(1);
    RowPaintState state;
    state.selected = selectionModel() != nullptr && selectionModel()->isRowSelected(index.row());
    state.focusRect = hasFocus() && currentIndex().row() == index.row();
    state.focused = paintsFocused();
    delegate_->paintRow(*painter, QFontMetrics(font()), geometry, *record, *hit, state, this);
}

void HitListView::resizeEvent(QResizeEvent* event) {
    ReportListView::resizeEvent(event);
    // A list narrower than the first two columns gives the line column no width.
    const int width = viewport()->width() - header()->sectionSize(0) - header()->sectionSize(1) - 4;
    header()->resizeSection(2, std::max(width, 0));
}

QMenu* HitListView::makeMenu() {
    return MakeHitListMenu(app::Language(), this);
}

}  // namespace results
