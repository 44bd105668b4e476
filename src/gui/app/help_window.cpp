// The help window: a text browser over the help file's HTML.
#include "gui/app/help_window.h"

#include <QFile>
#include <QScrollBar>

#include "core/app/help_file.h"

namespace app {

namespace {

constexpr qint64 MaxHelpFileSize = 16 * 1024 * 1024;
const QString ContentsAnchor = QStringLiteral("contents");

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("helpWindow"));
    setOpenExternalLinks(false);
    setOpenLinks(true);
    resize(640, 560);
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

bool HelpWindow::ShowContext(const QString& path, int context) {
    if (!load(path)) return false;
    anchor_ =
        context != 0 && HelpHasContext(std::string_view(html_.constData(),
                                                        static_cast<std::size_t>(html_.size())),
                                       context)
            ? QString::fromStdString(HelpAnchorFor(context))
            : ContentsAnchor;
    show();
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

}  // namespace app
