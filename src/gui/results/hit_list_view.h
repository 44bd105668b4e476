// The hit list: uniform rows painted whole, the line column filling the
// list's width, column widths kept in the settings.
#pragma once

#include "gui/results/report_list_view.h"

namespace results {

class HitListDelegate;
class HitListModel;

class HitListView : public ReportListView {
    Q_OBJECT

public:
    /// Shows `model` (not owned) with the widths of ColumnSettings entries 5..7.
    HitListView(settings::CQsConfig& config, HitListModel& model, QWidget* parent = nullptr);

    HitListDelegate& rowPainter() const { return *delegate_; }
    HitListModel& hitModel() const { return model_; }

    /// Takes the hit-list font of the settings (FoundFont) and repaints.
    void ApplyFont();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void resizeEvent(QResizeEvent* event) override;
    QMenu* makeMenu() override;

private:
    HitListModel& model_;
    HitListDelegate* delegate_;
};

}  // namespace results
