// The program's start and end: the language at the first start, the
// settings written at exit and read at the next start, and the help.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "core/app/help_file.h"
#include "core/base/text_table.h"
#include "gui/app/help_window.h"
#include "gui/app/qs_app.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/help_command.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"
#include "gui/results/result_dialog.h"
#include "gui/settings/option_sheet.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

// Calls `act` once with the modal dialog as soon as one shows; the command
// that opens it returns only after `act` has closed it.
void OnModalDialog(std::function<void(QDialog&)> act) {
    // The timer belongs to qApp because this function returns before the dialog exists. It ticks
    // inside the event loop that the dialog runs while its opening command waits.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // `timer` and `act` are captured by value, since the caller's arguments are gone when the
    // first tick comes. With the timer also as context object, the connection ends with it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No modal dialog yet, or one not shown yet: the next tick, 10 ms later, looks again.
        if (dialog == nullptr || !dialog->isVisible()) return;
        // Stopped before `act` runs, because `act` may wait in an event loop of its own, where
        // another tick would find the same dialog and call it a second time.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Whether a modal dialog blocks the input of the widget it watches, as the
// widget was last told.
class BlockWatch : public QObject {
public:
    // Only events from now on are seen, so the watch must be installed while the widget is still
    // unblocked for `blocked` to be right.
    explicit BlockWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool blocked = false;

protected:
    // Returns false for every event, so the widget still handles it; the filter only takes note of
    // the two that matter.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked = true;
        if (event->type() == QEvent::WindowUnblocked) blocked = false;
        return false;
    }
};

// A turn of the mouse wheel over `widget`, delivered to its window.
void TurnWheel(QWidget* widget, int notches) {
    const QPoint inWidget = widget->rect().center();
    // The window needs the position in its own coordinates, hence the mapping from the widget. Qt
    // counts 120 per notch and a negative value scrolls down, so 2 notches become -240.
    QWheelEvent event(widget->mapTo(widget->window(), inWidget), widget->mapToGlobal(inWidget),
                      QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the window rather than to the widget, the turn takes the route of real input, where
    // a window blocked by a modal dialog gets none of it.
    QCoreApplication::sendEvent(widget->window()->windowHandle(), &event);
}

// The point of the viewport of `help` on the link whose text is `text`.
QPoint LinkPoint(app::HelpWindow& help, const QString& text) {
    // The search starts at the top of the document and yields the first occurrence, so the link
    // must be the first place where its text stands.
    const QTextCursor found = help.document()->find(text);
    // Text that is not found gives the point (0, 0), the viewport's top left corner.
    if (found.isNull()) return {};
    QTextCursor middle(found);
    // Setting the position drops the selection and leaves a bare cursor inside the word: for four
    // letters starting at position 10 it stands at 12. Its rectangle is relative to the viewport,
    // so the result holds only until the help scrolls.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    return help.cursorRect(middle).center();
}

}  // namespace

// Each test builds its own CQsApp from environment(), which points it at temporary folders and
// replaces the message and the language question by members that the test can check. Two programs
// started in one test share the folders, so the second reads what the first wrote.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no settings file, message
    // or question count carries over from one to the next.
    void init() {
        folders_ = std::make_unique<QTemporaryDir>();
        // The three folders are the ones environment() names as settings locations. They start
        // empty, which makes a program started without further preparation a first start.
        QDir(folders_->path()).mkpath("current");
        QDir(folders_->path()).mkpath("user");
        QDir(folders_->path()).mkpath("program");
        languageQuestions_ = 0;
        messages_.clear();
    }
    // Destroying the QTemporaryDir removes the folders with their files. The programs are locals
    // of the tests and are gone by then.
    void cleanup() { folders_.reset(); }

    void theFirstStartAsksForTheLanguageAndUsesEnglishHelp();
    void aSavedGermanLanguageAsksNothingAndUsesGermanHelp();
    void theSettingsWrittenAtExitComeBackAtTheNextStart();
    void windowsLeftWhereTheyWerePutKeepTheMovedWindowsPlace();
    void aMissingRuleFileIsReportedAndTheStartGoesOn();
    void f1OpensTheHelpAtTheFocusedControl();
    void theHelpButtonOpensTheContents();
    void everyControlHasHelpInBothLanguages();
    void escapeClosesTheHelp();
    void helpAskedInAModalDialogTakesInputInFrontOfIt();
    void theHelpOpensBesideTheFormOnTheScreenAtAReadableSize();
    void helpPlace_data();
    void helpPlace();
    void theHelpHoldsNoNoteOfAMissingFeature();
    void extremeSettingsGiveVisibleWindowsAndSaneFontsAndStayAsRead_data();
    void extremeSettingsGiveVisibleWindowsAndSaneFontsAndStayAsRead();
    void withoutAStoredPlaceTheFirstResultWindowOpensBelowTheFormsFrame_data();
    void withoutAStoredPlaceTheFirstResultWindowOpensBelowTheFormsFrame();

private:
    // `hilight` lets a test name another rule file. The callbacks hold `this`, so the environment
    // must not be used after the test object is gone.
    app::CQsApp::Environment environment(const std::string& hilight = HilightFile()) {
        app::CQsApp::Environment env;
        const std::string root = folders_->path().toStdString();
        // The folder names end in a slash, as does the help folder below.
        env.settingsLocations =
            settings::SettingsLocations{root + "/current/", root + "/user/", root + "/program/"};
        env.hilightPath = hilight;
        env.helpFolder = DELTROVE_DATA_DIR "/";
        // Messages are collected instead of shown, so a test can count them and no message box
        // stops the run.
        env.report = [this](const std::string& message) {
            messages_ << QString::fromStdString(message);
        };
        // The count shows whether the program asked at all; the answer is whatever `answer_` holds
        // at that moment.
        env.askLanguage = [this] {
            ++languageQuestions_;
            return answer_;
        };
        return env;
    }
    // The file in the user folder is the one the tests expect at exit. Settings that a test places
    // in the current folder stay a separate file.
    QString settingsFile() const { return folders_->path() + "/user/Deltro.cfg"; }

    std::unique_ptr<QTemporaryDir> folders_;
    int languageQuestions_ = 0;
    int answer_ = app::English;
    QStringList messages_;
};

void ProgramTest::theFirstStartAsksForTheLanguageAndUsesEnglishHelp() {
    answer_ = app::English;
    app::CQsApp program(environment());
    // The folders hold no settings file here, which is why exactly one language question is
    // expected.
    QVERIFY(program.InitInstance());
    QCOMPARE(languageQuestions_, 1);
    // The language is checked in two places: in the settings record, and in the global value.
    QCOMPARE(program.Config().Language(), app::English);
    QCOMPARE(app::Language(), app::English);
    QVERIFY(QString::fromStdString(program.HelpFile()).endsWith("/english.hlp"));
    QVERIFY(program.MainForm()->isVisible());
    QCOMPARE(
        qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::StartButton))->text(),
        QStringLiteral("&Start Search"));
    QCOMPARE(program.ExitInstance(), 0);
    QVERIFY(QFile::exists(settingsFile()));
    QVERIFY(messages_.isEmpty());
}

void ProgramTest::aSavedGermanLanguageAsksNothingAndUsesGermanHelp() {
    QFile file(folders_->path() + "/current/Deltro.cfg");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Language=0 stands for German, and its presence in the file is what keeps the question from
    // being asked.
    file.write("QSCONFIG\r\nVersion=2\r\nLanguage=0\r\n");
    // Closing flushes the text to the disk before the program starts and reads it.
    file.close();
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    QCOMPARE(languageQuestions_, 0);
    QCOMPARE(app::Language(), app::German);
    QVERIFY(QString::fromStdString(program.HelpFile()).endsWith("/deltro.hlp"));
    QCOMPARE(
        qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::StartButton))->text(),
        QStringLiteral("&Suche beginnen"));
    program.ExitInstance();
    // The language is global to the process, so it is set back to English for the tests that
    // follow and compare English texts.
    app::SetLanguage(app::English);
}

void ProgramTest::theSettingsWrittenAtExitComeBackAtTheNextStart() {
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    {
        // The inner block destroys the first program before the second starts, so the second can
        // know the values only from the settings file.
        app::CQsApp program(environment());
        QVERIFY(program.InitInstance());
        app::CQsDialog* form = program.MainForm();
        form->move(33, 44);
        FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
        qobject_cast<QCheckBox*>(gui::FindControl(form, app::CaseBox))->setChecked(true);
        results::CResultDialog* window = form->StartSearch();
        QVERIFY(window != nullptr);
        QVERIFY(WaitForSearchEnd(*window));
        window->move(60, 70);
        // resize() takes the size without the frame, so the frame's share is subtracted first. If
        // the frame added 8 by 28 pixels, the call would ask for 632 by 452 and the whole window
        // would measure 640 by 480.
        window->resize(QSize(640, 480) - (window->frameGeometry().size() - window->size()));
        QCOMPARE(window->frameGeometry(), QRect(60, 70, 640, 480));
        // Text left in the box without a search must be saved too, and must come back ahead of the
        // text that was searched for.
        form->Combo(app::TextCombo).setEditText("typed but not searched");
        // The form is closed with the result window still open, so the place of that window must
        // be recorded on this path as well.
        form->CloseForm();
        QCOMPARE(program.ExitInstance(), 0);
    }
    QFile written(settingsFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The line end is part of the comparison, so that a longer value starting with 1 does not
    // pass.
    QVERIFY(text.contains("CaseSensitive=1\r\n"));

    app::CQsApp again(environment());
    QVERIFY(again.InitInstance());
    // The count covers both starts: the one question came from the first, and the second found the
    // language in the file.
    QCOMPARE(languageQuestions_, 1);
    app::CQsDialog* form = again.MainForm();
    QCOMPARE(form->pos(), QPoint(33, 44));
    QCOMPARE(form->Combo(app::TextCombo).itemText(0), QStringLiteral("typed but not searched"));
    QCOMPARE(form->Combo(app::TextCombo).itemText(1), QStringLiteral("needle"));
    QCOMPARE(form->Combo(app::PatternCombo).currentText(), QStringLiteral("*.c"));
    QCOMPARE(form->Combo(app::FolderCombo).currentText(), QString::fromStdString(tree.root()));
    QVERIFY(qobject_cast<QCheckBox*>(gui::FindControl(form, app::CaseBox))->isChecked());
    QVERIFY(qobject_cast<QCheckBox*>(gui::FindControl(form, app::SubfolderBox))->isChecked());
    // The stored rectangle holds left, top, right and bottom, with the right edge as left plus
    // width: 60 + 640 = 700 and 70 + 480 = 550.
    QCOMPARE(again.Config().Result(), (settings::Rect{60, 70, 700, 550}));
    results::CResultDialog* window = form->StartSearch();
    QVERIFY(window != nullptr);
    // A window opened by a new program takes the stored place, frame included.
    QCOMPARE(window->frameGeometry(), QRect(60, 70, 640, 480));
    QVERIFY(WaitForSearchEnd(*window));
    again.ExitInstance();
}

void ProgramTest::windowsLeftWhereTheyWerePutKeepTheMovedWindowsPlace() {
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This settings file goes to the user folder, the one that is also written at exit. Language=1
    // keeps the start from asking.
    file.write("QSCONFIG\r\nVersion=2\r\nLanguage=1\r\nResult=40,50,520,420\r\n");
    file.close();
    QRect moved;
    {
        app::CQsApp program(environment());
        QVERIFY(program.InitInstance());
        app::CQsDialog* form = program.MainForm();
        FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
        results::CResultDialog* first = form->StartSearch();
        results::CResultDialog* second = form->StartSearch();
        results::CResultDialog* third = form->StartSearch();
        QVERIFY(first != nullptr && second != nullptr && third != nullptr);
        // Right minus left is 520 - 40 = 480 and bottom minus top is 420 - 50 = 370, so the first
        // window takes the stored rectangle as it is.
        QCOMPARE(first->frameGeometry(), QRect(40, 50, 480, 370));
        // A further window must not hide the first one completely, so it opens at another corner
        // although the stored place is the same.
        QVERIFY(second->frameGeometry().topLeft() != first->frameGeometry().topLeft());
        for (results::CResultDialog* window : {first, second, third})
            QVERIFY(WaitForSearchEnd(*window));
        // The second is moved and closed; the others stay where they were put
        // and close with the form, after it.
        second->move(90, 80);
        // The frame is noted before closing, while the window still exists.
        moved = second->frameGeometry();
        QVERIFY(second->close());
        // The form's count may drop only once the event loop has run, so the test waits for it
        // instead of comparing at once.
        QTRY_COMPARE(form->ResultWindowCount(), 2);
        form->CloseForm();
        QCOMPARE(program.ExitInstance(), 0);
    }
    app::CQsApp again(environment());
    QVERIFY(again.InitInstance());
    // The edges are computed as left plus width and top plus height, because QRect::right() and
    // bottom() give the last pixel inside, one less than the stored values.
    QCOMPARE(again.Config().Result(),
             (settings::Rect{moved.left(), moved.top(), moved.left() + moved.width(),
                             moved.top() + moved.height()}));
    FillForm(*again.MainForm(), "*.c", "needle", QString::fromStdString(tree.root()));
    results::CResultDialog* window = again.MainForm()->StartSearch();
    QVERIFY(window != nullptr);
    QCOMPARE(window->frameGeometry(), moved);
    QVERIFY(WaitForSearchEnd(*window));
    again.ExitInstance();
}

void ProgramTest::aMissingRuleFileIsReportedAndTheStartGoesOn() {
    // init() creates the program folder but puts no rule file in it, so this path names a file
    // that does not exist.
    app::CQsApp program(environment(folders_->path().toStdString() + "/program/hilight.txt"));
    QVERIFY(program.InitInstance());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(program.MainForm()->isVisible());
    program.ExitInstance();
}

void ProgramTest::f1OpensTheHelpAtTheFocusedControl() {
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    app::CQsDialog* form = program.MainForm();
    form->activateWindow();
    // A widget gets the keyboard focus only in an active window, so the focus and the key press
    // must wait for this.
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Combo(app::TextCombo).setFocus();
    QTRY_VERIFY(form->Combo(app::TextCombo).hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(program.Help() != nullptr);
    QVERIFY(program.Help()->isVisible());
    QVERIFY(program.Help()->ShownFile().endsWith("/english.hlp"));
    // The anchor is "ctx-" followed by the help context of the focused control, 106 for the text
    // box.
    QCOMPARE(program.Help()->ShownAnchor(), QStringLiteral("ctx-106"));
    // A null widget has context 0, the value for no help topic.
    QCOMPARE(app::CQsApp::HelpContextOfWidget(nullptr), 0);
    // Without a focused widget F1 does nothing.
    program.Help()->hide();
    // The help was hidden just before, so a window opened by this call would show in the check
    // that follows.
    program.ContextHelp(nullptr);
    QVERIFY(program.Help()->isHidden());
    program.ExitInstance();
}

void ProgramTest::theHelpButtonOpensTheContents() {
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    QTest::mouseClick(
        qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::HelpButton)),
        Qt::LeftButton);
    QVERIFY(program.Help() != nullptr);
    // The button leads to the contents and not to a topic of its own, unlike F1 on a focused
    // control.
    QCOMPARE(program.Help()->ShownAnchor(), QStringLiteral("contents"));
    QVERIFY(program.Help()->toPlainText().contains(QStringLiteral("Contents")));
    program.ExitInstance();
}

void ProgramTest::everyControlHasHelpInBothLanguages() {
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    app::CQsDialog* form = program.MainForm();
    FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
    results::CResultDialog* window = form->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    // A set, so a context shared by several controls is looked up once per help file.
    QSet<int> contexts;
    // The output dialog is prepared by a direct call to InitDialog() and is not run, so no modal
    // loop holds up the test.
    results::CDlgPrint output(program.Config(), true, std::string("/"));
    output.InitDialog();
    for (QWidget* top : {static_cast<QWidget*>(form), static_cast<QWidget*>(window),
                         static_cast<QWidget*>(&output)}) {
        contexts << app::CQsApp::HelpContextOfWidget(top);
        // The search covers children at every depth. Only those whose names start with "ctl_"
        // count, which leaves out the widgets Qt creates inside its own controls.
        for (QWidget* child : top->findChildren<QWidget*>())
            if (child->objectName().startsWith("ctl_"))
                contexts << app::CQsApp::HelpContextOfWidget(child);
    }
    // These checks guard the collection itself: with an empty or partly filled set the loop over
    // the help files would pass without proving anything.
    QVERIFY(contexts.contains(app::TextCombo));
    QVERIFY(contexts.contains(results::FileListControl));
    QVERIFY(contexts.contains(results::PrintDialogResource));
    QVERIFY(contexts.contains(results::MarkGrayBox));
    for (const char* name : {"/english.hlp", "/deltro.hlp"}) {
        QFile file(QStringLiteral(DELTROVE_DATA_DIR) + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string html = file.readAll().toStdString();
        // Every context must be found in both files; the failure message names the file and the
        // number that is missing.
        for (const int context : contexts)
            QVERIFY2(app::HelpHasContext(html, context),
                     qPrintable(QStringLiteral("%1 %2").arg(name).arg(context)));
    }
    program.ExitInstance();
}

void ProgramTest::escapeClosesTheHelp() {
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    program.HelpContents();
    app::HelpWindow* help = program.Help();
    QVERIFY(help != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // Escape hides the window without destroying it, so `help` stays valid and HelpContents()
    // shows the same object again.
    QTest::keyClick(help, Qt::Key_Escape);
    QVERIFY(help->isHidden());
    // Escape with a modifier is no close key; the help opens again after Escape.
    program.HelpContents();
    QVERIFY(help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    QVERIFY(help->isHidden());
    program.ExitInstance();
}

void ProgramTest::helpAskedInAModalDialogTakesInputInFrontOfIt() {
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    app::CQsDialog* form = program.MainForm();
    FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
    results::CResultDialog* window = form->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    // The help is open already, behind, for one of the dialogs.
    program.HelpContents();
    // The help has to be open before this, since the watch needs the existing window and must see
    // it being blocked when a dialog opens.
    BlockWatch watch(program.Help());
    const auto clickHelpButton = [](QDialog& dialog) {
        QTest::mouseClick(
            qobject_cast<QPushButton*>(gui::FindControl(&dialog, options::HelpButton)),
            Qt::LeftButton);
    };
    // A failed check inside this lambda leaves only the lambda; the caller goes on to its own
    // checks.
    const auto pressF1 = [](QDialog& dialog) {
        QWidget* focus = dialog.focusWidget();
        QVERIFY(focus != nullptr);
        QTest::keyClick(focus, Qt::Key_F1);
    };
    // `open` returns only when its dialog has closed, so `askHelp` has to run from within the
    // dialog's event loop. An empty `anchor` means that the topic shown is not compared.
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void(QDialog&)> askHelp;
        QString anchor;
    };
    const std::vector<Case> cases = {
        {"options from the form, Help button", [&] { form->RunCommand(app::OptionsButton); },
         clickHelpButton, "ctx-125"},
        {"options from a result window, Help button",
         [&] { window->RunCommand(results::OptionsCommand); }, clickHelpButton, "ctx-125"},
        {"output dialog, F1", [&] { window->RunCommand(results::SaveCommand); }, pressF1, ""},
        // The sheet's own buttons have help of their own on each page.
        {"options, F1 on OK of the Fonts page", [&] { form->RunCommand(app::OptionsButton); },
         [](QDialog& dialog) {
             // The cast is unchecked and holds because this case's `open` shows the options sheet.
             auto& sheet = static_cast<options::CPSOption&>(dialog);
             // The page is chosen before F1 is pressed, because the expected anchor is the one for
             // OK on this page.
             sheet.Tabs().setCurrentIndex(options::FontsPage);
             sheet.Button(options::OkButton).setFocus();
             QTest::keyClick(&sheet.Button(options::OkButton), Qt::Key_F1);
         },
         "w225-1"},
        {"directory picker, F1 on Cancel", [&] { form->RunCommand(app::BrowseButton); },
         [](QDialog& dialog) {
             QWidget* cancel = gui::FindControl(&dialog, 2);
             cancel->setFocus();
             QTest::keyClick(cancel, Qt::Key_F1);
         },
         "w139-2"},
    };
    for (const Case& test : cases) {
        // Shows after `open` has returned that a dialog came up at all; otherwise a command that
        // opens nothing would pass unnoticed.
        bool reached = false;
        // Must be arranged before `open` is called, as that call does not return while the dialog
        // is up. The references it captures stay valid because the handler runs within that call.
        OnModalDialog([&](QDialog& dialog) {
            reached = true;
            // A failed check returns from the function it stands in. The inner lambda limits that
            // to itself, so the dialog is rejected in any case and `open` can return.
            [&] {
                dialog.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&dialog));
                test.askHelp(dialog);
                app::HelpWindow* help = program.Help();
                QVERIFY2(help != nullptr && help->isVisible(), test.name);
                if (!test.anchor.isEmpty()) QCOMPARE(help->ShownAnchor(), test.anchor);
                // Opening the dialog blocks the other windows, the help among them. Asking for
                // help must have lifted that, or neither wheel, keys nor clicks would reach it.
                QVERIFY2(!watch.blocked, test.name);
                // In front of the dialog, with the keyboard.
                QTRY_COMPARE(QApplication::activeWindow(), help);
                QScrollBar* scroll = help->verticalScrollBar();
                // The wheel scrolls it.
                scroll->setValue(0);
                // Started from the top, any value above 0 comes from the wheel alone.
                TurnWheel(help->viewport(), 2);
                QVERIFY2(scroll->value() > 0, test.name);
                // Keys scroll it.
                const int wheeled = scroll->value();
                // Sent to the window like the wheel turn, so the key has to find its way to the
                // focused widget as real input does.
                QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
                QVERIFY2(scroll->value() > wheeled, test.name);
                // A click follows a link.
                scroll->setValue(0);
                QSignalSpy followed(help, &QTextBrowser::anchorClicked);
                // The point is taken after scrolling back to the top, because it depends on the
                // scroll position and the link has to be in view for the click.
                const QPoint link = LinkPoint(*help, QStringLiteral("Keys"));
                // LinkPoint() answers in the viewport's coordinates while the click is given in
                // the window's, hence the mapping.
                QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  help->viewport()->mapTo(help, link));
                QCOMPARE(followed.size(), 1);
                QCOMPARE(followed.first().first().toUrl().fragment(), QStringLiteral("topic-keys"));
                // The target topic lies further down, so following the link must have moved the
                // view away from 0.
                QVERIFY2(scroll->value() > 0, test.name);
                // Escape closes the help and nothing else.
                QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
                QVERIFY2(help->isHidden(), test.name);
                QVERIFY2(dialog.isVisible(), test.name);
                QCOMPARE(QApplication::activeModalWidget(), &dialog);
            }();
            // Ends the dialog's event loop and with it the `open` call below, whether the checks
            // passed or not.
            dialog.reject();
        });
        test.open();
        QVERIFY2(reached, test.name);
        // The help outlives the dialog, and opens as a window of its own again.
        QVERIFY2(program.Help() != nullptr, test.name);
        program.HelpContents();
        QVERIFY2(program.Help()->isVisible(), test.name);
        // A child window is destroyed together with its parent, so the help must not hang on a
        // dialog that has closed.
        QVERIFY2(program.Help()->parentWidget() == nullptr, test.name);
    }
    program.ExitInstance();
}

void ProgramTest::theHelpOpensBesideTheFormOnTheScreenAtAReadableSize() {
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    app::CQsDialog* form = program.MainForm();
    const QRect area = form->screen()->availableGeometry();
    // With the form at the screen's right edge, and again at its top left.
    for (const bool atLeft : {false, true}) {
        if (atLeft) form->move(area.topLeft());
        // The window system may carry out the move later, and the help's place is computed from
        // the form's frame, so the test waits until the form has arrived.
        if (atLeft) QTRY_COMPARE(form->frameGeometry().topLeft(), area.topLeft());
        program.HelpContents();
        app::HelpWindow* help = program.Help();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        const QRect frame = help->frameGeometry();
        // Ties the shown window to HelpWindowPlace(), whose rules helpPlace() checks for many
        // shapes without opening a window.
        QCOMPARE(frame, app::HelpWindowPlace(form->frameGeometry(), area));
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // On a screen smaller than the minimum the screen's own size is the limit, so the check
        // holds there too.
        QVERIFY(frame.width() >= std::min(app::MinimumHelpWidth, area.width()));
        QVERIFY(frame.height() >= std::min(app::MinimumHelpHeight, area.height()));
        // The test screen has room below the form, so the help covers none of it.
        QVERIFY(!frame.intersects(form->frameGeometry()));
        // A shown help keeps the place the user gave it.
        help->move(frame.topLeft() + QPoint(3, 4));
        // Asking again while the help is visible must leave it where it is, 3 pixels right and 4
        // down from its first place.
        program.HelpContents();
        QCOMPARE(help->frameGeometry().topLeft(), frame.topLeft() + QPoint(3, 4));
        // Closed at the end of the pass, so the next pass opens it anew and its place is computed
        // for the moved form.
        help->close();
    }
    program.ExitInstance();
}

void ProgramTest::helpPlace_data() {
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QString>("side");
    const QRect wide(0, 0, 1920, 1080);
    // The free strip to the left is 1420 pixels wide, while to the right of the form there is
    // nothing.
    QTest::newRow("form top right: left of it") << QRect(1420, 0, 500, 300) << wide << "left";
    QTest::newRow("form top left: below it") << QRect(0, 0, 500, 300) << wide << "below";
    // Only 80 rows remain below this form, too few for the help, but 1420 columns are free to its
    // right.
    QTest::newRow("tall form at the left: right of it")
        << QRect(0, 0, 500, 1000) << wide << "right";
    QTest::newRow("tall wide form at the bottom: above it")
        << QRect(0, 700, 1500, 380) << QRect(0, 0, 1920, 1500) << "above";
    // The screen starts at 1920, so the room to the left is 2900 - 1920 = 980 pixels. Taking the
    // form's x alone as the room would give a wrong answer.
    QTest::newRow("screen with an offset")
        << QRect(2900, 40, 500, 300) << QRect(1920, 24, 1600, 1176) << "left";
    QTest::newRow("small screen: readable, over as little of the form as can be")
        << QRect(400, 0, 400, 300) << QRect(0, 0, 800, 600) << "over";
    QTest::newRow("tiny screen: the whole screen")
        << QRect(0, 0, 400, 300) << QRect(0, 0, 500, 400) << "over";
}

void ProgramTest::helpPlace() {
    QFETCH(QRect, form);
    QFETCH(QRect, screen);
    QFETCH(QString, side);
    const QRect place = app::HelpWindowPlace(form, screen);
    QVERIFY(screen.contains(place));
    QVERIFY(place.width() >= std::min(app::MinimumHelpWidth, screen.width()));
    QVERIFY(place.height() >= std::min(app::MinimumHelpHeight, screen.height()));
    // The preferred size is an upper limit: a larger screen does not make the help larger.
    QVERIFY(place.width() <= app::PreferredHelpWidth);
    QVERIFY(place.height() <= app::PreferredHelpHeight);
    if (side == "over") {
        QVERIFY(place.intersects(form));
        // The wider of the two strips beside the form. On the small screen these are 400 on the
        // left and 0 on the right, so `room` is 400.
        const int room = std::max(form.left() - screen.left(), screen.right() - form.right());
        // The help uses up the free strip before it covers the form: with 400 free, a help 500
        // wide may cover just 100 columns. The form's own width caps the overlap.
        QCOMPARE((place & form).width(), std::min(form.width(), place.width() - room));
        return;
    }
    QVERIFY(!place.intersects(form));
    // QRect::right() is the last column inside, so touching rectangles differ by 1. A difference
    // of up to 10 therefore allows at most 9 free columns between them.
    if (side == "left") QVERIFY(place.right() < form.left() && form.left() - place.right() <= 10);
    if (side == "right") QVERIFY(place.left() > form.right() && place.left() - form.right() <= 10);
    if (side == "below") QVERIFY(place.top() > form.bottom() && place.top() - form.bottom() <= 10);
    if (side == "above") QVERIFY(place.bottom() < form.top() && form.top() - place.bottom() <= 10);
    // Beside the form it starts level with it where the screen allows.
    if (side == "left" || side == "right") QCOMPARE(place.top(), form.top());
    if (side == "below" || side == "above") QCOMPARE(place.left(), form.left());
}

void ProgramTest::theHelpHoldsNoNoteOfAMissingFeature() {
    // Each feature, whether it is built, with the topics of its controls: a
    // topic says "not available yet" exactly when its feature is missing.
    struct Feature {
        bool available;
        std::vector<int> contexts;
    };
    const std::vector<Feature> features = {
        // The directory picker is built: Browse and the picker's own topics
        // describe it without a note.
        {true, {109, 139, 204, 140, 141, 205, 147, 207, 143, 144, 145, 148}},
        {true, {122, 125, 225, 3022, 127, 199, 213, 100, 103, 3024}},
        {true, {1162, 1165, 1168}},
        {true, {121, 203, 226}},
    };
    // Each file is paired with the note in its own language. The phrase must match the wording
    // used in the help text, or the search would find nothing.
    for (const auto& [name, phrase] : {std::pair{"/english.hlp", "Not available yet"},
                                       std::pair{"/deltro.hlp", "Noch nicht verfügbar"}}) {
        QFile file(QStringLiteral(DELTROVE_DATA_DIR) + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const Feature& feature : features) {
            // The anchor is searched for with its closing quote, so that context 12 would not
            // match "ctx-125".
            for (const int context : feature.contexts) {
                // The topic that holds the context's anchor.
                const qsizetype anchor =
                    html.indexOf(QStringLiteral(" id=\"ctx-%1\"").arg(context));
                QVERIFY(anchor >= 0);
                // The topic runs from the nearest section tag before the anchor to the first
                // closing tag after it, so a section nested inside would cut the text short.
                const qsizetype start = html.lastIndexOf(QStringLiteral("<section"), anchor);
                QVERIFY(start >= 0);
                const QString topic = html.mid(start, html.indexOf("</section>", start) - start);
                // Comparing the two truth values checks both directions: a built feature must not
                // carry the note, and one marked as missing must.
                QVERIFY2(topic.contains(QString::fromUtf8(phrase)) == !feature.available,
                         qPrintable(QStringLiteral("%1 %2").arg(name).arg(context)));
            }
        }
    }
}

void ProgramTest::extremeSettingsGiveVisibleWindowsAndSaneFontsAndStayAsRead_data() {
    // The lines that place and size the windows and their fonts.
    QTest::addColumn<QByteArray>("lines");
    // Each argument becomes the first number after the font's name. Every line ends with CR and
    // LF, which the comparison with the written file relies on.
    const auto fonts = [](const char* viewer, const char* files, const char* hits) {
        return QByteArray("Font=Courier New,") + viewer + ",0,0,0,400,0,0,0,0,0,0,0,0\r\n" +
               "DateiFont=MS Sans Serif," + files + ",0,0,0,0,0,0,0,0,0,0,0,0\r\n" +
               "FoundFont=MS Sans Serif," + hits + ",0,0,0,0,0,0,0,0,0,0,0,0\r\n";
    };
    // 2147483647 is the largest 32-bit signed integer, so adding anything to a coordinate
    // overflows unless the program limits the value first.
    QTest::newRow("huge") << "MainWnd=2147483647,2147483647,2147483647,2147483647\r\n"
                             "Result=0,0,2147483647,2147483647\r\n"
                             "Horizontal=2147483647\r\nVertical=2147483647\r\n" +
                                 fonts("2147483647", "100000", "-100000");
    // Here the right edge lies left of the left edge: -200000 - -100000 gives a width of -100000.
    // The smallest 32-bit integer also has no positive counterpart.
    QTest::newRow("negative") << "MainWnd=-2147483648,-2147483648,-2147483648,-2147483648\r\n"
                                 "Result=-100000,-100000,-200000,-200000\r\n"
                                 "Horizontal=-5000\r\nVertical=-2147483648\r\n" +
                                     fonts("-2147483648", "-1", "1");
    // Zero gives empty rectangles and fonts without a size, yet the windows must still come out
    // visible and readable.
    QTest::newRow("zero") << "MainWnd=0,0,0,0\r\nResult=0,0,0,0\r\nHorizontal=0\r\nVertical=0\r\n" +
                                 fonts("0", "0", "0");
}

void ProgramTest::extremeSettingsGiveVisibleWindowsAndSaneFontsAndStayAsRead() {
    QFETCH(QByteArray, lines);
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    const QString readPath = folders_->path() + "/current/Deltro.cfg";
    QFile file(readPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QSCONFIG\r\nLanguage=1\r\nVersion=2\r\n" + lines);
    file.close();
    // Set up before the program exists, so that warnings during its start are caught as well.
    QtMessageWatch warnings(QStringLiteral("Pixel size"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QFontInfo reports the font really in use, not the one asked for, so the range is checked on
    // what appears on the screen.
    const auto sane = [](const QFont& font) {
        const int pixels = QFontInfo(font).pixelSize();
        return pixels >= 1 && pixels <= 400;
    };

    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    // The values as read are noted before the search opens a window, to show later that limiting
    // sizes for display did not change the record.
    const settings::Rect result = program.Config().Result();
    const settings::LogFont viewerFont = program.Config().Font();
    const settings::LogFont fileFont = program.Config().DateiFont();
    const settings::LogFont hitFont = program.Config().FoundFont();
    const int vertical = program.Config().Vertical();
    const int horizontal = program.Config().Horizontal();
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // window is gone.
    QPointer<app::CQsDialog> form = program.MainForm();
    // The form only has to be partly on the screen, while the result window further down must fit
    // in completely.
    QVERIFY(area.intersects(form->frameGeometry()));
    FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
    QPointer<results::CResultDialog> window = form->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(area.contains(window->frameGeometry()));
    QVERIFY(window->width() >= 300 && window->height() >= 200);
    QVERIFY(sane(window->FileList().font()));
    QVERIFY(sane(window->HitList().font()));
    QVERIFY(sane(window->Viewer().font()));

    // Escape closes the active result window, then the form.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Deletion happens through the event loop after the key press, so the test waits for it.
    QTRY_VERIFY(window.isNull());
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(warnings.Seen(), QStringList());

    // What was read stays in the record and in the file written at exit.
    QCOMPARE(program.Config().Result(), result);
    QCOMPARE(program.Config().Vertical(), vertical);
    QCOMPARE(program.Config().Horizontal(), horizontal);
    QVERIFY(program.Config().Font() == viewerFont);
    QVERIFY(program.Config().DateiFont() == fileFont);
    QVERIFY(program.Config().FoundFont() == hitFont);
    // The form is already gone at this point; leaving the program must still write the settings
    // and return 0.
    QCOMPARE(program.ExitInstance(), 0);
    QFile written(settingsFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Splitting at LF leaves the CR at the end of each line, so adding LF again restores the exact
    // line, and an empty rest follows the last one. MainWnd is not compared.
    for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty() || line.startsWith("MainWnd=")) continue;
        QVERIFY2(text.contains(line + '\n'), line.constData());
    }
}

// The class is defined in this source file alone, so the runner gets it as a plain QObject, which
// it then owns.
std::unique_ptr<QObject> MakeProgramTest() {
    return std::make_unique<ProgramTest>();
}

void ProgramTest::withoutAStoredPlaceTheFirstResultWindowOpensBelowTheFormsFrame_data() {
    // The settings file's text, or none for a first start.
    QTest::addColumn<QByteArray>("settings");
    // Empty text means that no settings file is written, so this row also goes through the
    // language question.
    QTest::newRow("first start") << QByteArray();
    QTest::newRow("settings without a result place")
        << QByteArray("QSCONFIG\r\nLanguage=1\r\nVersion=2\r\nMainWnd=20,20,586,221\r\n");
}

void ProgramTest::withoutAStoredPlaceTheFirstResultWindowOpensBelowTheFormsFrame() {
    QFETCH(QByteArray, settings);
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    if (!settings.isEmpty()) {
        // The file is closed by its destructor at the end of this block, so its text is on the
        // disk before the program reads it.
        QFile file(folders_->path() + "/current/Deltro.cfg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    app::CQsDialog* form = program.MainForm();
    // The size of the frame is reliable only once the window is on the screen, and the place of
    // the result window depends on it.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
    QPointer<results::CResultDialog> window = form->StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect formFrame = form->frameGeometry();
    const QRect frame = window->frameGeometry();
    // QRect::bottom() is the last row inside the frame, so the next window starts one row further:
    // a form from row 20 with a height of 201 ends at 220, and the window begins at 221.
    QCOMPARE(frame.top(), formFrame.bottom() + 1);
    // Without a stored place the window takes the full width of the available area and everything
    // below the form.
    QCOMPARE(frame.left(), area.left());
    QCOMPARE(frame.right(), area.right());
    QCOMPARE(frame.bottom(), area.bottom());

    // Its frame is the place stored for the next window.
    window->close();
    QTRY_VERIFY(window.isNull());
    // The stored right and bottom are again left plus width and top plus height, one more than
    // right() and bottom() of the frame.
    QCOMPARE(program.Config().Result(),
             (settings::Rect{frame.left(), frame.top(), frame.left() + frame.width(),
                             frame.top() + frame.height()}));
    form->CloseForm();
    QCOMPARE(program.ExitInstance(), 0);
}

}  // namespace gui_tests

#include "program_test.moc"
