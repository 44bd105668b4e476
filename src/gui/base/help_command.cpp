// The help keys as window shortcuts, answered by one handler.
#include "gui/base/help_command.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

namespace gui {

namespace {

std::function<void(QWidget*)>& Handler() {
    static std::function<void(QWidget*)> handler;
    return handler;
}

}  // namespace

void SetContextHelpHandler(std::function<void(QWidget* focus)> handler) {
    Handler() = std::move(handler);
}

void RequestContextHelp() {
    RequestHelpFor(QApplication::focusWidget());
}

void RequestHelpFor(QWidget* widget) {
    if (Handler()) Handler()(widget);
}

void AddHelpKeys(QWidget* window) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, window, [] { RequestContextHelp(); });
    // Shift+F1 is taken so that it never reaches a control, and does nothing.
    auto* helpUsing = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), window);
    helpUsing->setContext(Qt::WindowShortcut);
}

}  // namespace gui
