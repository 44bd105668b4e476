// The help window: shows a help file of the program at one of its contexts
// or at its contents.
#pragma once

#include <QString>
#include <QTextBrowser>

namespace app {

class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// Opens `path` at the anchor of `context`, or at the contents for
    /// context 0 or a context the file lacks. False, with nothing shown, when
    /// the file cannot be read.
    bool ShowContext(const QString& path, int context);
    bool ShowContents(const QString& path);

    QString ShownFile() const { return file_; }
    QString ShownAnchor() const { return anchor_; }

private:
    bool load(const QString& path);

    QString file_;
    QString anchor_;
    QByteArray html_;
};

}  // namespace app
