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
    /// 0..4; a click on a heading sorts by that column.
    FileListView(settings::CQsConfig& config, FileListModel& model, QWidget* parent = nullptr);

    FileListDelegate& rowPainter() const { return *delegate_; }
    FileListModel& fileModel() const { return model_; }

    /// Takes the file-list font of the settings (DateiFont) and repaints.
    void ApplyFont();

    /// Carries out a command of the context menu. The sort commands sort the list;
    /// the others go to menuCommand.
    void RunMenuCommand(int command) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    QMenu* makeMenu() override;

private:
    FileListModel& model_;
    FileListDelegate* delegate_;
};

}  // namespace results
