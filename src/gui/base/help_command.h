// The help keys of the program's windows: F1 asks for help at the focused
// control, Shift+F1 does nothing. The application object answers them.
#pragma once

#include <functional>

class QWidget;

namespace gui {

/// Whoever answers F1: given the widget that has the keyboard focus (or
/// nullptr when none has it).
void SetContextHelpHandler(std::function<void(QWidget* focus)> handler);

/// Asks the handler for help at the focused widget; nothing without a handler.
void RequestContextHelp();

/// Asks the handler for help at `widget`, as if it had the focus: a help
/// button asks so for the topic of its page.
void RequestHelpFor(QWidget* widget);

/// Adds the F1 and Shift+F1 keys to `window`.
void AddHelpKeys(QWidget* window);

}  // namespace gui
