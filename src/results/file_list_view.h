// The file list: a single-selection list of uniform rows that paints only the
// rows in view, with its column widths kept in the settings.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include "settings/settings_record.h"

namespace results {

class FileListDelegate;
class FileListModel;

class FileListView : public QTreeView {
    Q_OBJECT

public:
    /// Shows `model` (not owned) with the widths of ColumnSettings entries
    /// 0..4; a click on a heading sorts by that column.
    FileListView(settings::CQsConfig& config, FileListModel& model, QWidget* parent = nullptr);
    /// Writes the current widths of columns 0..4 back into ColumnSettings.
    ~FileListView() override;

    FileListDelegate& rowPainter() const { return *delegate_; }
    FileListModel& fileModel() const { return model_; }

    /// Whether rows paint with the focused brushes: UseFocus on and the list has the focus.
    bool paintsFocused() const;

    /// Takes the file-list font of the settings (DateiFont) and repaints.
    void ApplyFont();

    /// Writes the current widths of columns 0..4 into ColumnSettings.
    void storeColumnWidths() const;

    /// Carries out a command of the context menu. The sort commands sort the list;
    /// the others go to menuCommand.
    void RunMenuCommand(int command);
    /// The context menu while it is open, else nullptr.
    QMenu* openMenu() const { return menu_; }

signals:
    /// A menu command for the result window: change the font or the colours.
    void menuCommand(int command);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    settings::CQsConfig& config_;
    FileListModel& model_;
    FileListDelegate* delegate_;
    QPointer<QMenu> menu_;
};

}  // namespace results
