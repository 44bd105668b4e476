// Start-up, exit and help of the program.
#include "gui/app/qs_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include "core/app/help_file.h"
#include "core/base/text_table.h"
#include "gui/app/help_window.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/colour_glue.h"
#include "gui/base/help_command.h"
#include "gui/base/language_dialogs.h"

namespace app {

namespace {

// Starts the program, runs its event loop and answers help requests. Run calls InitInstance, which
// reads the settings into config_, settles the language, finds the help file and opens the main
// form; after the loop, ExitInstance writes the settings back. The form keeps a reference to the
// settings record, so the record is made before the form and released after it. F1 and the form's
// help button both end in showHelp, which uses the path found at start-up.
CQsApp* TheApp = nullptr;

// Right and bottom are one past the last pixel, which QRect::right() would not give: the fallback
// becomes {0, 0, 1024, 768}.
settings::Rect DesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Reads the number out of an object name: "dlg_115" with the prefix "dlg_" gives 115. A missing
// prefix or a rest that is not a whole number gives 0, which the callers take as no number.
int NumberAfter(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix)) return 0;
    bool ok = false;
    const int number = name.mid(prefix.size()).toInt(&ok);
    return ok ? number : 0;
}

}  // namespace

CQsApp::CQsApp() : CQsApp(Environment{}) {}

CQsApp::CQsApp(Environment environment) : environment_(std::move(environment)) {
    TheApp = this;
}

CQsApp::~CQsApp() {
    // The form goes while config_ still exists, because its destructor calls into the record. A
    // window that is already destroyed has left its QPointer null, and deleting null does nothing.
    delete mainForm_;
    delete help_;
    // The handler set in InitInstance captures this object, so it must not outlive it.
    gui::SetContextHelpHandler({});
    if (TheApp == this) TheApp = nullptr;
}

CQsApp* CQsApp::Instance() {
    return TheApp;
}

void CQsApp::report(const std::string& message) const {
    if (environment_.report) {
        environment_.report(message);
        return;
    }
    gui::ShowMessage(QApplication::activeWindow(), QString::fromStdString(message));
}

bool CQsApp::InitInstance() {
    const settings::ReportMessage reporter = [this](const std::string& message) {
        report(message);
    };
    const settings::SystemColors system = gui::ReadableSystemColorsFrom(QApplication::palette());
    config_ = environment_.hilightPath ? std::make_unique<settings::CQsConfig>(
                                             system, reporter, *environment_.hilightPath)
                                       : std::make_unique<settings::CQsConfig>(system, reporter);
    if (environment_.settingsLocations) {
        settings::ReadSettings(*config_, *environment_.settingsLocations, DesktopRect(), reporter);
    } else {
        settings::ReadSettings(*config_, DesktopRect(), reporter);
    }

    if (config_->Language() == -1)
        config_->SetLanguage(environment_.askLanguage ? environment_.askLanguage()
                                                      : gui::CDlgSelLanguage::Ask());
    // installQtTranslations asks Language(), so the language has to be set before it runs.
    SetLanguage(config_->Language());
    installQtTranslations();
    helpFile_ = HelpFilePath(config_->Language());
    // Keeps the file name and puts the other folder before it. Without a '/' rfind gives npos, and
    // npos + 1 wraps to 0, so the whole string counts as the name.
    if (environment_.helpFolder)
        helpFile_ = *environment_.helpFolder + helpFile_.substr(helpFile_.rfind('/') + 1);
    gui::SetContextHelpHandler([this](QWidget* focus) { ContextHelp(focus); });

    mainForm_ = new CQsDialog(*config_);
    connect(mainForm_, &CQsDialog::helpContentsRequested, this, &CQsApp::HelpContents);
    connect(mainForm_, &CQsDialog::formClosed, this, &CQsApp::mainFormClosed);
    mainForm_->InitDialog();
    mainForm_->show();
    mainForm_->repaint();
    return true;
}

void CQsApp::installQtTranslations() {
    if (qtTranslator_ != nullptr) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (Language() != German) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the texts of the widgets' dialogs; qt is the older catalogue
    // of all modules, which some installations ship instead.
    if (!translator->load(QStringLiteral("qtbase_de"), folder) &&
        !translator->load(QStringLiteral("qt_de"), folder))
        return;
    // Installing does not pass ownership to the application, so qtTranslator_ keeps the object for
    // as long as it is installed.
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
}

int CQsApp::ExitInstance() {
    if (config_ == nullptr) return 0;
    delete mainForm_;
    const settings::ReportMessage reporter = [this](const std::string& message) {
        report(message);
    };
    if (environment_.settingsLocations) {
        settings::WriteSettings(*config_, *environment_.settingsLocations, reporter);
    } else {
        settings::WriteSettings(*config_, reporter);
    }
    config_.reset();
    helpFile_.clear();
    return 0;
}

int CQsApp::Run() {
    if (!InitInstance()) return 1;
    QApplication::setQuitOnLastWindowClosed(false);
    // Queued, so that CloseForm, where the signal starts, can finish before the loop is told to
    // quit.
    connect(this, &CQsApp::mainFormClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QApplication::exec();
    return ExitInstance();
}

// Looks at the widget itself, then at its parents up to and including its window. On one widget a
// control number wins over a window number.
int CQsApp::HelpContextOfWidget(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (const int control = NumberAfter(widget->objectName(), QStringLiteral("ctl_"));
            control != 0)
            return HelpContextOf(0, control);
        if (const int window = NumberAfter(widget->objectName(), QStringLiteral("dlg_"));
            window != 0)
            return HelpContextOf(0, window);
        if (widget->isWindow()) break;
    }
    return 0;
}

int CQsApp::HelpWindowOfWidget(const QWidget* widget) {
    if (widget == nullptr) return 0;
    for (const QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
        if (const int window = NumberAfter(up->objectName(), QStringLiteral("dlg_")); window != 0)
            return window;
        if (up->isWindow()) break;
    }
    const QWidget* window = widget->window();
    // findChildren also returns widgets inside child windows; the window() test drops those, and
    // isVisibleTo drops pages hidden at the moment.
    for (const QWidget* part : window->findChildren<QWidget*>()) {
        const int number = NumberAfter(part->objectName(), QStringLiteral("dlg_"));
        if (number != 0 && part->window() == window && part->isVisibleTo(window)) return number;
    }
    return 0;
}

void CQsApp::ContextHelp(QWidget* focus) {
    if (focus == nullptr) return;
    const int context = HelpContextOfWidget(focus);
    if (context != 0) showHelp(context, HelpWindowOfWidget(focus));
}

void CQsApp::HelpContents() {
    showHelp(0);
}

bool CQsApp::showHelp(int context, int window) {
    // Made at the first request and used again later; a help window destroyed in between has left
    // the QPointer null and is replaced.
    if (help_ == nullptr) help_ = new HelpWindow();
    help_->setWindowTitle(
        QString::fromUtf8(Language() == German ? "Deltrove V2.0 Hilfe" : "Deltrove V2.0 Help"));
    const QString path = QString::fromStdString(helpFile_);
    if (help_->ShowContext(path, context, window)) return true;
    const std::string message = Language() == German
                                    ? "Die Hilfedatei " + helpFile_ + " kann nicht geöffnet werden."
                                    : "Cannot open the help file " + helpFile_ + ".";
    report(message);
    return false;
}

}  // namespace app
