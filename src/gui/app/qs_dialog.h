// The main search form: patterns, search text and folders with their
// histories, the start of searches, and the list of open result windows.
#pragma once

#include <QString>
#include <array>
#include <string>

#include "core/base/ptr_list.h"
#include "core/settings/settings_record.h"
#include "gui/base/language_dialogs.h"
#include "gui/results/result_window_host.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace results {
class CResultDialog;
}

namespace app {

inline constexpr int MainFormResource = 115;
inline constexpr int PatternCombo = 105;
inline constexpr int TextCombo = 106;
inline constexpr int FolderCombo = 107;
inline constexpr int BrowseButton = 109;
inline constexpr int SubfolderBox = 110;
inline constexpr int WholeComputerRadio = 111;
inline constexpr int SearchPathRadio = 113;
inline constexpr int StartButton = 116;
inline constexpr int OptionsButton = 122;
inline constexpr int HelpButton = 151;
inline constexpr int CloseButton = 2;
inline constexpr int CaseBox = 253;

class CQsDialog : public gui::CDlgLanguage,
                  public results::ResultWindowHost,
                  public settings::MainWindowTarget {
    Q_OBJECT

public:
    explicit CQsDialog(settings::CQsConfig& config, QWidget* parent = nullptr);
    ~CQsDialog() override;

    /// Starts a search from the form's fields (command 116). Refused with a
    /// message when nine windows are open; a job that cannot be prepared shows
    /// its error. The new window, or nullptr.
    results::CResultDialog* StartSearch();
    /// Puts `text` into the search-text field and starts a search (WM_SEARCH_FOR_TEXT).
    results::CResultDialog* SearchForText(const QString& text) override;

    /// Runs a command of the form's buttons and keys.
    void RunCommand(int command);

    /// The directory picker (command 109): opens on the folder field's first
    /// folder, or on the current folder; its result replaces the field's text.
    void Browse();

    /// Closes the program (command 2, Escape, the close box): stores the
    /// form's place, histories and case flag, cancels and closes every result
    /// window, then destroys the form.
    void CloseForm();

    // ResultWindowHost
    int ResultWindowCount() const override;
    const int* ActiveFlag(int position) const override;
    QString Description(int position) const override;
    void NoteActivation(results::CResultDialog* window, bool active) override;
    void SwitchToResultWindow(results::CResultDialog* window, int position) override;
    void UnregisterResultWindow(results::CResultDialog* window) override;
    void RefreshResultWindows() override;
    void OpenOptions(int firstPage, int initialColorSlot, QWidget* owner) override;
    QWidget* MainFormWindow() override { return this; }

    /// Appends `window` and builds its description.
    void RegisterResultWindow(results::CResultDialog* window);
    /// The window at position k (1..count), or nullptr.
    results::CResultDialog* ResultWindow(int position) const override;

    // settings::MainWindowTarget: WM_VIEWER_FONT goes on to every result window.
    void send(int message, const settings::LogFont& font) override;

    QComboBox& Combo(int control) const;
    QString SavedCaption() const { return savedCaption_; }

    /// The history rule: `text` replaces an entry equal to it ignoring case
    /// and goes to the top; entries beyond SaveCount are dropped.
    static void AddToHistory(QComboBox& combo, const QString& text, int saveCount);

signals:
    /// The help button was pressed.
    void helpContentsRequested();
    /// The form has closed and is about to be destroyed.
    void formClosed();

protected:
    void OnInitDialog() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// The form asks for the keyboard focus when it shows: without a window
    /// manager nothing else gives it, and typing would go nowhere.
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void placeControls();
    void addAccelerators();
    void searchPlaceChanged();
    void clearFlagsBeyondCount();
    void refreshAll(bool refreshTips);

    settings::CQsConfig& config_;
    PtrList<results::CResultDialog> windows_;
    std::array<int, MaxResultWindows + 1> activeFlags_{};  // index 1..9
    std::array<QString, MaxResultWindows + 1> descriptions_{};
    QString savedCaption_;
    bool closing_ = false;

    QComboBox* patterns_ = nullptr;
    QComboBox* text_ = nullptr;
    QComboBox* folders_ = nullptr;
    QRadioButton* searchPath_ = nullptr;
    QRadioButton* wholeComputer_ = nullptr;
    QCheckBox* subfolders_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* options_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace app
