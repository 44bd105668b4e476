// The lists' context menus.
#include "gui/results/list_menus.h"

#include "core/results/compare_rows.h"

namespace results {

namespace {

struct MenuItem {
    int command;
    const char* german;
    const char* english;
};

constexpr MenuItem SortItems[] = {
    {SortNone, "Keine", "None"},
    {0, nullptr, nullptr},  // separator
    {SortByName, "Dateiname", "Filename"},
    {SortByHitCount, "Anzahl der Fundstellen", "Search Hit Count"},
    {SortBySize, "Dateigröße", "Filesize"},
    {SortByLastWrite, "Datum der letzten Änderung", "Last Write Date"},
    {SortByCreation, "Erstellungsdatum", "Creation Date"},
};

QString TextOf(const MenuItem& item, int language) {
    return QString::fromUtf8(language == 0 ? item.german : item.english);
}

QAction* AddCommand(QMenu& menu, const MenuItem& item, int language) {
    QAction* action = menu.addAction(TextOf(item, language));
    action->setData(item.command);
    return action;
}

}  // namespace

QMenu* MakeFileListMenu(int language, int sortCommand, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddCommand(*menu, {ChangeFileListFont, "Font ändern   ", "Change Font"}, language);
    AddCommand(*menu, {ChangeFileListColors, "Farben ändern ", "Change Color "}, language)
        ->setEnabled(ColourCommandsAvailable);
    QMenu* sortMenu = menu->addMenu(TextOf({0, "Sortierung nach ", "Sort by"}, language));
    for (const MenuItem& item : SortItems) {
        if (item.command == 0) {
            sortMenu->addSeparator();
            continue;
        }
        QAction* action = AddCommand(*sortMenu, item, language);
        action->setCheckable(true);
        action->setChecked(item.command == sortCommand);
    }
    return menu;
}

QMenu* MakeHitListMenu(int language, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddCommand(*menu, {ChangeHitListColors, "Farbe ändern", "Change Color"}, language)
        ->setEnabled(ColourCommandsAvailable);
    AddCommand(*menu, {ChangeHitListFont, "Font ändern", "Change Font"}, language);
    return menu;
}

QPoint ContextMenuPoint(const QWidget& list, QPoint requested, bool fromMouse, QPoint offset) {
    if (fromMouse && list.rect().contains(list.mapFromGlobal(requested))) return requested;
    return list.mapToGlobal(list.contentsRect().topLeft() + offset);
}

void ConnectCommands(QMenu& menu, const std::function<void(int)>& run) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            ConnectCommands(*action->menu(), run);
        } else if (action->data().isValid()) {
            const int command = action->data().toInt();
            QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
        }
    }
}

}  // namespace results
