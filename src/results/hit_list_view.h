// The hit list: uniform rows painted whole, the line column filling the
// list's width, column widths kept in the settings.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include "settings/settings_record.h"

namespace results {

class HitListDelegate;
class HitListModel;

class HitListView : public QTreeView {
    Q_OBJECT

public:
    /// Shows `model` (not owned) with the widths of ColumnSettings entries 5..7.
    HitListView(settings::CQsConfig& config, HitListModel& model, QWidget* parent = nullptr);
    /// Writes the current widths of columns 0..2 into entries 5..7.
    ~HitListView() override;

    HitListDelegate& rowPainter() const { return *delegate_; }
    HitListModel& hitModel() const { return model_; }

    bool paintsFocused() const;

    /// Takes the hit-list font of the settings (FoundFont) and repaints.
    void ApplyFont();
    void storeColumnWidths() const;

    /// Carries out a command of the context menu. Every command goes to menuCommand.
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
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    settings::CQsConfig& config_;
    HitListModel& model_;
    HitListDelegate* delegate_;
    QPointer<QMenu> menu_;
};

}  // namespace results
