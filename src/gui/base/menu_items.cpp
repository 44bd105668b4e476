// Context-menu items: their texts by language and their actions.
#include "gui/base/menu_items.h"

#include <QAction>
#include <QMenu>

#include "core/base/text_table.h"

namespace gui {

// Picks an item's text, English for every language but German, and appends the item to a menu.
QString MenuItemText(const MenuItem& item, int language) {
    return QString::fromUtf8(language == app::German ? item.german : item.english);
}

QAction* AddMenuItem(QMenu& menu, const MenuItem& item, int language) {
    // Tested before any text is read, as a separator's text pointers are null.
    if (item.command == 0) {
        menu.addSeparator();
        return nullptr;
    }
    QAction* action = menu.addAction(MenuItemText(item, language));
    action->setData(item.command);
    return action;
}

}  // namespace gui
