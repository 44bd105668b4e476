// The application object: start-up in its fixed order, the help commands,
// and writing the settings when the program ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/settings_file.h"
#include "core/settings/settings_record.h"
#include "gui/app/help_window.h"
#include "gui/app/qs_dialog.h"

class QTranslator;
class QWidget;

namespace app {

class CQsApp : public QObject {
    Q_OBJECT

public:
    /// Where the settings file and the rule file are found, and who shows
    /// messages; the defaults are the program's own places and message boxes.
    struct Environment {
        std::optional<settings::SettingsLocations> settingsLocations;
        std::optional<std::string> hilightPath;
        /// The folder of the help files, ending in '/'; the program folder by default.
        std::optional<std::string> helpFolder;
        settings::ReportMessage report;
        /// Asks for the language at the first start; the language dialog by default.
        std::function<int()> askLanguage;
    };

    CQsApp();
    explicit CQsApp(Environment environment);
    ~CQsApp() override;

    /// The application object of the process, or nullptr.
    static CQsApp* Instance();

    /// Settings record, settings file, language, Qt's own translations for
    /// that language, help file path, main form.
    bool InitInstance();
    /// Writes the settings file and releases the record; gives the exit code 0.
    int ExitInstance();
    /// InitInstance, the event loop until the main form has gone, ExitInstance.
    int Run();

    settings::CQsConfig& Config() { return *config_; }
    CQsDialog* MainForm() const { return mainForm_; }
    const std::string& HelpFile() const { return helpFile_; }
    HelpWindow* Help() const { return help_; }

    /// F1: help at the context of `focus` (nothing when it is nullptr).
    void ContextHelp(QWidget* focus);
    /// The main form's help button: the help file's contents.
    void HelpContents();

    /// The help context of a widget: the control or window number of the
    /// nearest widget, from `widget` up, that has one; 0 for none.
    static int HelpContextOfWidget(const QWidget* widget);
    /// The number of the window or page whose help holds `widget`'s: the
    /// nearest numbered window or page from `widget` up; for a window without
    /// a number (the options sheet) its numbered page on view; 0 for none.
    static int HelpWindowOfWidget(const QWidget* widget);

signals:
    /// The main form has closed: the event loop ends.
    void mainFormClosed();

private:
    void report(const std::string& message) const;
    bool showHelp(int context, int window = 0);
    /// Makes Qt's own dialogs and buttons speak the program's language: for
    /// German, Qt's German catalogue from Qt's translations folder when it is
    /// installed; English needs none.
    void installQtTranslations();

    Environment environment_;
    std::unique_ptr<settings::CQsConfig> config_;
    QPointer<CQsDialog> mainForm_;
    QPointer<HelpWindow> help_;
    /// Qt's catalogue for the language, installed while the object lives.
    std::unique_ptr<QTranslator> qtTranslator_;
    std::string helpFile_;
};

}  // namespace app
