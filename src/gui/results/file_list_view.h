// The file list: a single-selection list of uniform rows that paints only the
// rows in view, with its column widths kept in the settings.
#pragma once

#include "gui/results/report_list_view.h"

namespace results {

class FileListDelegate;
class FileListModel;

class FileListView : public ReportListView {
    Q_OBJECT

public:
    /// Shows `model` (not owned) with the widths of ColumnSettings entries
    /// 0..4; a click on a heading sorts by that column, and that heading
    /// shows the ascending sort indicator.
    FileListView(settings::CQsConfig& config, FileListModel& model, QWidget* parent = nullptr);

    FileListDelegate& rowPainter() const { return *delegate_; }
    FileListModel& fileModel() const { return model_; }

    /// Takes the file-list font of the settings (DateiFont) and repaints.
    void ApplyFont();

    /// Carries out a command of the context menu. The sort commands sort the list;
    /// the others go to menuCommand.
    void RunMenuCommand(int command) override;

    /// The column whose heading shows the sort of `command`: 0 for
    /// SortByName .. 4 for SortByCreation; -1 for SortNone or any other value.
    static int SortColumn(int command);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    QMenu* makeMenu() override;

private:
    /// Puts the ascending indicator on the heading of the model's sort, or
    /// hides it when the rows are in arrival order.
    void showSortIndicator();

    FileListModel& model_;
    FileListDelegate* delegate_;
};

}  // namespace results
