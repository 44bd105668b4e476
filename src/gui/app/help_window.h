// The help window: shows a help file of the program at one of its contexts
// or at its contents, beside the main form, and closes with Escape. Asked for
// while a modal dialog runs, it is that dialog's window, in front of it and
// taking input while the dialog blocks every other window.
#pragma once

#include <QRect>
#include <QString>
#include <QTextBrowser>

namespace app {

/// The smallest and the wished size of the help window's frame, each cut to
/// the screen when the screen is smaller.
inline constexpr int MinimumHelpWidth = 560;     // pixels
inline constexpr int MinimumHelpHeight = 600;    // pixels
inline constexpr int PreferredHelpWidth = 680;   // pixels
inline constexpr int PreferredHelpHeight = 720;  // pixels

/// Where the help window's frame goes for a main form with frame `form` on a
/// screen whose free area is `screen`: left of the form, else below, else
/// right, else above it, on the first side with room for the minimum size,
/// the preferred size cut to that room. When no side has that room, the
/// minimum size at the screen edge of the wider side, covering as little of
/// the form as it can. Always inside `screen`.
QRect HelpWindowPlace(const QRect& form, const QRect& screen);

class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// Opens `path` at the help of `context` asked for in the window or page
    /// numbered `window` (0 when unknown), as HelpAnchorIn chooses: the
    /// contents for context 0 or a context the file lacks. False, with nothing shown, when
    /// the file cannot be read. A window that was hidden is first placed
    /// beside the main form; one already shown keeps the place the user gave it.
    /// While a modal dialog runs, the window belongs to it until it closes.
    bool ShowContext(const QString& path, int context, int window = 0);
    bool ShowContents(const QString& path);

    QString ShownFile() const { return file_; }
    QString ShownAnchor() const { return anchor_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool load(const QString& path);
    void placeBesideMainForm();
    /// Makes `owner` the window's parent (none for nullptr), keeping whether
    /// and where the window shows.
    void setOwner(QWidget* owner);

    QString file_;
    QString anchor_;
    QByteArray html_;
};

}  // namespace app
