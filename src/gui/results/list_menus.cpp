// The lists' context menus.
#include "gui/results/list_menus.h"

#include "core/results/compare_rows.h"
#include "gui/base/menu_items.h"

namespace results {

namespace {

using gui::AddMenuItem;
using gui::MenuItem;

// MakeFileListMenu adds the entries in this order and compares each command with the sort command
// it is given, so a new sort order needs just one more entry here.
constexpr MenuItem SortItems[] = {
    {SortNone, "Keine", "None"},
    gui::MenuSeparator,
    {SortByName, "Dateiname", "Filename"},
    {SortByHitCount, "Anzahl der Fundstellen", "Search Hit Count"},
    {SortBySize, "Dateigröße", "Filesize"},
    {SortByLastWrite, "Datum der letzten Änderung", "Last Write Date"},
    {SortByCreation, "Erstellungsdatum", "Creation Date"},
};

}  // namespace

QMenu* MakeFileListMenu(int language, int sortCommand, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddMenuItem(*menu, {ChangeFileListFont, "Font ändern   ", "Change Font"}, language);
    AddMenuItem(*menu, {ChangeFileListColors, "Farben ändern ", "Change Color "}, language);
    // The 0 is no command: just the text of this item is used. ConnectCommands recognises the
    // entry by its submenu and descends into it.
    QMenu* sortMenu =
        menu->addMenu(gui::MenuItemText({0, "Sortierung nach ", "Sort by"}, language));
    for (const MenuItem& item : SortItems) {
        QAction* action = AddMenuItem(*sortMenu, item, language);
        // An entry for which AddMenuItem hands back no action has nothing to check.
        if (action == nullptr) continue;
        action->setCheckable(true);
        action->setChecked(item.command == sortCommand);
    }
    return menu;
}

QMenu* MakeHitListMenu(int language, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddMenuItem(*menu, {ChangeHitListColors, "Farbe ändern", "Change Color"}, language);
    AddMenuItem(*menu, {ChangeHitListFont, "Font ändern", "Change Font"}, language);
    return menu;
}

QPoint ContextMenuPoint(const QWidget& list, QPoint requested, bool fromMouse, QPoint offset) {
    // The request is in screen coordinates and is mapped back into the list for the test. A
    // request from the keyboard, or a point outside the list, falls through to the corner.
    if (fromMouse && list.rect().contains(list.mapFromGlobal(requested))) return requested;
    // contentsRect leaves out the frame, so an offset of (2, 2) counts from inside the border.
    return list.mapToGlobal(list.contentsRect().topLeft() + offset);
}

// Works through the menu recursively. Actions that carry neither a submenu nor data, such as
// separators, stay unconnected.
void ConnectCommands(QMenu& menu, const std::function<void(int)>& run) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            ConnectCommands(*action->menu(), run);
        } else if (action->data().isValid()) {
            const int command = action->data().toInt();
            // The lambda holds copies of run and command, since both must outlive this call. With
            // the menu as context object, the connection ends when the menu is destroyed.
            QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
        }
    }
}

}  // namespace results
