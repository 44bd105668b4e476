// Context-menu items in both languages, as the lists and the viewer build
// their menus from tables of them.
#pragma once

#include <QString>

class QAction;
class QMenu;

namespace gui {

/// One item: its command and its text in each language. Command 0 without
/// texts is a separator.
struct MenuItem {
    int command;
    const char* german;
    const char* english;
};

inline constexpr MenuItem MenuSeparator{0, nullptr, nullptr};

/// The item's text in `language` (app::German or app::English).
QString MenuItemText(const MenuItem& item, int language);

/// Adds `item` to `menu`, its command as the action's data; a separator for
/// command 0, and then nullptr.
QAction* AddMenuItem(QMenu& menu, const MenuItem& item, int language);

}  // namespace gui
