// What the file list and the hit list have in common: a single-selection list
// of uniform rows painted whole, its background in a colour slot under the
// focus rule, its column widths kept in the settings, and a context menu in
// the current language whose commands go to the result window.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <cstddef>

#include "core/settings/settings_record.h"

namespace results {

class ReportListView : public QTreeView {
    Q_OBJECT

public:
    /// Writes the current column widths back into ColumnSettings.
    ~ReportListView() override;

    /// Whether rows paint with the focused brushes: UseFocus on and the list has the focus.
    bool paintsFocused() const;

    /// Writes the current widths of the list's columns into ColumnSettings.
    void storeColumnWidths() const;

    /// Carries out a command of the context menu; by default it goes to menuCommand.
    virtual void RunMenuCommand(int command);
    /// The context menu while it is open, else nullptr.
    QMenu* openMenu() const { return menu_; }

signals:
    /// A menu command for the result window: change the font or the colours.
    void menuCommand(int command);

protected:
    /// A list whose background is `backgroundSlot`'s, whose `columnCount`
    /// columns keep their widths in ColumnSettings from entry `firstWidthEntry`
    /// on, and whose menu opens at `menuOffset` inside its top-left corner
    /// when asked for by the keyboard.
    ReportListView(settings::CQsConfig& config, int backgroundSlot, std::size_t firstWidthEntry,
                   int columnCount, QPoint menuOffset, QWidget* parent);

    /// Sets the column widths; called once the model is set. Widths read from
    /// the settings file or set in the record stay as they are. At a first
    /// start (no widths read from a settings file, the record's built-in
    /// widths) each column
    /// gets the width of its heading or of `usualValues[column]` in the list's
    /// font, whichever is wider, plus the cell's margins, and ColumnSettings
    /// takes these widths; a column whose usual value is empty keeps at least
    /// its built-in width. Returns whether the widths were measured.
    bool takeColumnWidths(const QStringList& usualValues);
    /// A new context menu (deleted when closed) with its commands' actions.
    virtual QMenu* makeMenu() = 0;

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    settings::CQsConfig& config_;

private:
    int backgroundSlot_;
    std::size_t firstWidthEntry_;
    int columnCount_;
    QPoint menuOffset_;
    QPointer<QMenu> menu_;
};

}  // namespace results
