// What a result window uses of the main search form.
#pragma once

class QWidget;
class QString;

namespace results {

class CResultDialog;

/// The options' pages as their openers name them.
inline constexpr int GeneralOptionsPage = 0;
inline constexpr int ColourOptionsPage = 1;

/// The main form as its result windows reach it: the list of open windows
/// (positions 1 .. count), the active flag and description of each
/// position, and the services of activation, switching and closing.
class ResultWindowHost {
public:
    virtual ~ResultWindowHost() = default;

    static constexpr int MaxResultWindows = 9;

    virtual int ResultWindowCount() const = 0;
    /// The window at position k (1..count), or nullptr.
    virtual CResultDialog* ResultWindow(int position) const = 0;
    /// The active flag of position k (1..9); it lives as long as the host.
    virtual const int* ActiveFlag(int position) const = 0;
    /// The description of position k; empty when no window is there.
    virtual QString Description(int position) const = 0;

    virtual void NoteActivation(CResultDialog* window, bool active) = 0;
    virtual void SwitchToResultWindow(CResultDialog* window, int position) = 0;
    /// Called by a window while it is destroyed.
    virtual void UnregisterResultWindow(CResultDialog* window) = 0;
    /// Every open window re-applies its fonts and repaints.
    virtual void RefreshResultWindows() = 0;

    /// Starts a new search for `text` with the form's other fields as they are
    /// (WM_SEARCH_FOR_TEXT); the new window, or nullptr when none was opened.
    virtual CResultDialog* SearchForText(const QString& text) = 0;

    /// Opens the options sheet modally over `owner` at page `firstPage` (0
    /// General, 1 Colours, 2 Fonts) with `initialColorSlot` selected on the
    /// Colours page (0 none); after OK or Apply every open window takes the
    /// current fonts and colours and repaints.
    virtual void OpenOptions(int firstPage, int initialColorSlot, QWidget* owner) = 0;

    /// The main form's window, whose caption shows the status while it is minimised.
    virtual QWidget* MainFormWindow() = 0;
};

}  // namespace results
