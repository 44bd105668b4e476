// Dialog base classes that take their captions and control texts from the
// text table, and the language dialog of the first start.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QRadioButton;

namespace gui {

/// The caption of message boxes that have none of their own.
inline const char* const ApplicationName = "Deltrove V2.0";

/// Shows `text` in a message box with an OK button, captioned with the
/// application's name, over `parent`.
void ShowMessage(QWidget* parent, const QString& text);

/// The window flags of a fixed dialog: a dialog frame with a title, a system
/// menu and a close button, without minimise and maximise buttons.
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

/// Room beside the caption in a window's title bar: the frame's icon, borders
/// and buttons, also the minimise and maximise buttons that some window
/// managers draw on every window whatever its hints say.
inline constexpr int TitleBarRoom = 140;  // px

/// The narrowest width at which a window frame shows `caption` whole: the
/// caption's width in the title-bar font, measured bold as window managers
/// commonly draw it, plus TitleBarRoom.
int TitleFitWidth(const QString& caption);

/// Widens `window` to at least TitleFitWidth of its caption, never narrows it.
/// A window of fixed width stays fixed at the wider width; another one gets it
/// as its minimum width.
void WidenToTitle(QWidget* window);

/// A text of the text table, (group, item), in the current language; empty
/// when the table has no such entry.
QString TableText(int group, int item);

/// The object name of the control with number `control`: "ctl_<number>".
QString ControlName(int control);

/// The child (at any depth) of `window` whose object name is ControlName(control),
/// or nullptr. Controls of a separate window parented to `window` are not counted.
QWidget* FindControl(QWidget* window, int control);

/// For every entry of `group`, in table order: item 20 sets the window title;
/// another item sets the text of the control with that number when it is a
/// button, a label or a group box (its title). Nothing happens for an item
/// without such a control, and controls without an entry keep their texts.
void ApplyTexts(QWidget* window, int group);

/// Base of the program's dialogs. Built with the dialog's resource number,
/// which is also its text group, and with a fixed dialog's frame
/// (FixedDialogFlags; a derived window sets flags of its own after this). When
/// it first initialises (the first time it is shown, or an explicit
/// InitDialog) it applies the group's texts, runs OnInitDialog and then widens
/// itself to its caption (WidenToTitle).
class CDlgLanguage : public QDialog {
    Q_OBJECT

public:
    explicit CDlgLanguage(int resourceNumber, QWidget* parent = nullptr);

    int ResourceNumber() const { return resourceNumber_; }
    int Group() const { return resourceNumber_; }
    bool IsInitialised() const { return initialised_; }

    /// Applies the texts, runs OnInitDialog and widens the dialog to its
    /// caption, once; later calls do nothing.
    void InitDialog();

    /// Initialises the dialog before it is first shown, so that it is placed
    /// with its final caption and size.
    void setVisible(bool visible) override;

protected:
    /// Derived dialogs set up their controls' state here; the texts are in place.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    int resourceNumber_;
    bool initialised_ = false;
};

/// Base of the option pages: a page with its text group and the number of its
/// tab caption. When it first initialises it applies the group's texts, runs
/// OnInitPage and marks itself initialised, a mark the options sheet reads.
/// A page marks itself changed when the user changes something it stores; the
/// sheet's Apply button follows the marks.
class CPPLanguage : public QWidget {
    Q_OBJECT

public:
    CPPLanguage(int resourceNumber, int captionNumber, QWidget* parent = nullptr);

    int ResourceNumber() const { return resourceNumber_; }
    int Group() const { return resourceNumber_; }
    int CaptionNumber() const { return captionNumber_; }
    bool IsInitialised() const { return initialised_; }

    /// Applies the texts, runs OnInitPage and sets the mark, once.
    void InitPage();

    bool IsModified() const { return modified_; }
    /// Sets or clears the changed mark; emits modifiedChanged when it changes.
    void SetModified(bool modified = true);

    /// The page's OK step: stores its controls' values in the settings. The
    /// sheet calls it only for a page that has been initialised.
    virtual void OnOK() {}

signals:
    void modifiedChanged(bool modified);

protected:
    virtual void OnInitPage() {}
    void showEvent(QShowEvent* event) override;

private:
    int resourceNumber_;
    int captionNumber_;
    bool initialised_ = false;
    bool modified_ = false;
};

/// The language dialog of the first start (resource 208). Its texts are fixed,
/// not taken from the table: caption "Deltrove", label "Select Language", the
/// radio buttons "English" (209) and "Deutsch" (210) and OK. English is
/// selected when it opens. A fixed dialog (FixedDialogFlags) of its layout's
/// size, widened to its caption.
class CDlgSelLanguage : public QDialog {
    Q_OBJECT

public:
    static constexpr int ResourceNumber = 208;
    static constexpr int EnglishButton = 209;
    static constexpr int GermanButton = 210;
    static constexpr int OkButton = 1;

    explicit CDlgSelLanguage(QWidget* parent = nullptr);

    /// After the dialog has closed: 1 (English) when it was confirmed with
    /// English selected, 0 (German) when confirmed with German. Closed in any
    /// other way (close box, Escape) it gives English, the language it offers
    /// first, so that the program always starts with a language.
    int ChosenLanguage() const;

    /// Shows the dialog modally and gives ChosenLanguage.
    static int Ask(QWidget* parent = nullptr);

private:
    QRadioButton* english_;
    QRadioButton* german_;
};

}  // namespace gui
