// The help window: a text browser over the help file's HTML.
#include "gui/app/help_window.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "core/app/help_file.h"
#include "gui/app/qs_dialog.h"

namespace app {

namespace {

constexpr qint64 MaxHelpFileSize = 16 * 1024 * 1024;
constexpr int Gap = 8;  // pixels between the form and the help window

// `start` moved as little as needed so that [start, start + length) lies in
// [low, high); `low` when it cannot.
int Clamp(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

// The main form of the program, when one is shown.
QWidget* MainForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CQsDialog*>(widget) != nullptr && widget->isVisible()) return widget;
    }
    return nullptr;
}

// The nearest shown modal window from `widget` up through the owners, or
// nullptr: the dialog a help window must belong to in order to take input.
QWidget* ModalWindowFrom(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        widget = widget->window();
        if (widget->isVisible() && widget->isModal()) return widget;
    }
    return nullptr;
}

}  // namespace

QRect HelpWindowPlace(const QRect& form, const QRect& screen) {
    const int minWidth = std::min(MinimumHelpWidth, screen.width());
    const int minHeight = std::min(MinimumHelpHeight, screen.height());
    const int width = std::min(PreferredHelpWidth, screen.width());
    const int height = std::min(PreferredHelpHeight, screen.height());
    const int screenEnd = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    const int formEnd = form.left() + form.width();
    const int formBottom = form.top() + form.height();

    // Left of the form, then below, right and above: the room on each side.
    const int leftRoom = form.left() - Gap - screen.left();
    if (leftRoom >= minWidth) {
        const int w = std::min(width, leftRoom);
        return QRect(form.left() - Gap - w, Clamp(form.top(), height, screen.top(), screenBottom),
                     w, height);
    }
    const int belowRoom = screenBottom - formBottom - Gap;
    if (belowRoom >= minHeight) {
        const int h = std::min(height, belowRoom);
        return QRect(Clamp(form.left(), width, screen.left(), screenEnd), formBottom + Gap, width,
                     h);
    }
    const int rightRoom = screenEnd - formEnd - Gap;
    if (rightRoom >= minWidth) {
        const int w = std::min(width, rightRoom);
        return QRect(formEnd + Gap, Clamp(form.top(), height, screen.top(), screenBottom), w,
                     height);
    }
    const int aboveRoom = form.top() - Gap - screen.top();
    if (aboveRoom >= minHeight) {
        const int h = std::min(height, aboveRoom);
        return QRect(Clamp(form.left(), width, screen.left(), screenEnd), form.top() - Gap - h,
                     width, h);
    }
    // No side has room: readable first, at the screen edge of the wider side.
    const int x = leftRoom >= rightRoom ? screen.left() : screenEnd - minWidth;
    return QRect(x, Clamp(form.top(), height, screen.top(), screenBottom), minWidth, height);
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("helpWindow"));
    setOpenExternalLinks(false);
    setOpenLinks(true);
    resize(PreferredHelpWidth, PreferredHelpHeight);
}

bool HelpWindow::load(const QString& path) {
    if (path == file_ && !html_.isEmpty()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxHelpFileSize) return false;
    html_ = file.readAll();
    file_ = path;
    setHtml(QString::fromUtf8(html_));
    return true;
}

void HelpWindow::placeBesideMainForm() {
    const QWidget* form = MainForm();
    const QScreen* screen = form != nullptr ? form->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), QSize(std::min(PreferredHelpWidth, area.width()),
                                std::min(PreferredHelpHeight, area.height())));
    frame.moveCenter(area.center());
    if (form != nullptr) frame = HelpWindowPlace(form->frameGeometry(), area);
    // The frame around the window; nothing until the window has been shown.
    const QSize decoration = frameGeometry().size() - geometry().size();
    resize(frame.size() - decoration);
    move(frame.topLeft());
}

void HelpWindow::setOwner(QWidget* owner) {
    if (owner == parentWidget()) return;
    if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
    const bool shown = isVisible();
    const QRect place = geometry();
    // A child window of the modal dialog: Qt lets its input through, and the
    // window manager keeps it in front of the dialog. A window of its own
    // otherwise, so that it outlives the dialog.
    setParent(owner, Qt::Window);
    if (owner != nullptr) owner->installEventFilter(this);
    if (!shown) return;
    setGeometry(place);
    show();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog closes (a dialog also hides on its way out): the window goes
    // to the modal dialog below it, if one runs still, else stands alone.
    if (event->type() == QEvent::Hide && watched == parentWidget())
        setOwner(ModalWindowFrom(parentWidget()->parentWidget()));
    return QTextBrowser::eventFilter(watched, event);
}

bool HelpWindow::ShowContext(const QString& path, int context, int window) {
    if (!load(path)) return false;
    setOwner(ModalWindowFrom(QApplication::activeModalWidget()));
    anchor_ = QString::fromStdString(
        HelpAnchorIn(std::string_view(html_.constData(), static_cast<std::size_t>(html_.size())),
                     window, context));
    const bool place = !isVisible();
    if (place) placeBesideMainForm();
    show();
    // Once shown, the window knows its frame: fit the frame to the place.
    if (place) placeBesideMainForm();
    raise();
    activateWindow();
    // The anchor can be scrolled to only once the text is laid out at its width.
    verticalScrollBar()->setValue(0);
    scrollToAnchor(anchor_);
    return true;
}

bool HelpWindow::ShowContents(const QString& path) {
    return ShowContext(path, 0);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

}  // namespace app
