// The context menus of the file list and the hit list, in German or English.
#pragma once

#include <QMenu>
#include <QPoint>
#include <functional>

namespace results {

/// Commands of the context menus that the lists hand on to the result window.
inline constexpr int ChangeFileListFont = 1150;
inline constexpr int ChangeFileListColors = 1151;
inline constexpr int ChangeHitListFont = 1158;
inline constexpr int ChangeHitListColors = 1159;

/// The file list's menu in `language` (0 German, 1 English): change font,
/// change colours, and the "Sort by" submenu, the third entry, with the item
/// of `sortCommand` checked. Each command's action carries the command as data.
QMenu* MakeFileListMenu(int language, int sortCommand, QWidget* parent);

/// The hit list's menu in `language`: change colours, change font.
QMenu* MakeHitListMenu(int language, QWidget* parent);

/// Where a list's context menu opens, in screen coordinates: at `requested`
/// when it came from the mouse and lies in the list, else at `offset` inside
/// the list's top-left corner.
QPoint ContextMenuPoint(const QWidget& list, QPoint requested, bool fromMouse, QPoint offset);

/// Calls `run` with an action's command whenever an action of `menu` or of
/// one of its submenus that carries a command is triggered.
void ConnectCommands(QMenu& menu, const std::function<void(int)>& run);

}  // namespace results
