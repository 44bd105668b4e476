// The file list: a single-selection list of uniform rows that paints only the
// rows in view, with its column widths kept in the settings.
#pragma once

#include "gui/results/file_list_delegate.h"
#include "gui/results/report_list_view.h"

namespace results {

class FileListModel;

class FileListView : public ReportListView {
    Q_OBJECT

public:
    /// Shows `model` (not owned) with the widths of ColumnSettings entries
    /// 0..4; a click on a heading sorts by that column, and that heading
    /// shows the ascending sort indicator. At a first start the name column
    /// is wide enough for a usual name of 24 characters; when the list first
    /// shows too narrow for that beside the "#" column, the name column takes
    /// the room there is, but no less than its heading or its built-in width.
    /// A tooltip gives the whole text of a cell that shows it shortened.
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

    /// A file name of usual length, which a first start's name column shows whole.
    static QString UsualName();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* makeMenu() override;

private:
    /// The geometry of the row whose band is [top, top + height) in the viewport.
    FileRowGeometry rowGeometry(int top, int height) const;

    /// Puts the ascending indicator on the heading of the model's sort, or
    /// hides it when the rows are in arrival order.
    void showSortIndicator();

    FileListModel& model_;
    FileListDelegate* delegate_;
    // At a first start, the name column's narrowest and widest widths until the list shows.
    int firstNameFloor_ = 0;
    int firstNameWidth_ = 0;
};

}  // namespace results
