// The program's start and end: the language at the first start, the
// settings written at exit and read at the next start, and the help.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "app/help_file.h"
#include "app/help_window.h"
#include "app/qs_app.h"
#include "app/qs_dialog.h"
#include "app/text_table.h"
#include "gui/gui_tests.h"
#include "gui/help_command.h"
#include "gui/language_dialogs.h"
#include "gui/window_fixtures.h"
#include "results/result_dialog.h"
#include "search/test_tree.h"

namespace gui_tests {

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folders_ = std::make_unique<QTemporaryDir>();
        QDir(folders_->path()).mkpath("current");
        QDir(folders_->path()).mkpath("user");
        QDir(folders_->path()).mkpath("program");
        languageQuestions_ = 0;
        messages_.clear();
    }
    void cleanup() { folders_.reset(); }

    void theFirstStartAsksForTheLanguageAndUsesEnglishHelp();
    void aSavedGermanLanguageAsksNothingAndUsesGermanHelp();
    void theSettingsWrittenAtExitComeBackAtTheNextStart();
    void aMissingRuleFileIsReportedAndTheStartGoesOn();
    void f1OpensTheHelpAtTheFocusedControl();
    void theHelpButtonOpensTheContents();
    void everyControlHasHelpInBothLanguages();

private:
    app::CQsApp::Environment environment(const std::string& hilight = HilightFile()) {
        app::CQsApp::Environment env;
        const std::string root = folders_->path().toStdString();
        env.settingsLocations = settings::SettingsLocations{root + "/current/", root + "/user/", root + "/program/"};
        env.hilightPath = hilight;
        env.helpFolder = DELTROVE_DATA_DIR "/";
        env.report = [this](const std::string& message) { messages_ << QString::fromStdString(message); };
        env.askLanguage = [this] {
            ++languageQuestions_;
            return answer_;
        };
        return env;
    }
    QString settingsFile() const { return folders_->path() + "/user/Deltro.cfg"; }

    std::unique_ptr<QTemporaryDir> folders_;
    int languageQuestions_ = 0;
    int answer_ = app::English;
    QStringList messages_;
};

void ProgramTest::theFirstStartAsksForTheLanguageAndUsesEnglishHelp() {
    answer_ = app::English;
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    QCOMPARE(languageQuestions_, 1);
    QCOMPARE(program.Config().Language(), app::English);
    QCOMPARE(app::Language(), app::English);
    QVERIFY(QString::fromStdString(program.HelpFile()).endsWith("/english.hlp"));
    QVERIFY(program.MainForm()->isVisible());
    QCOMPARE(qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::StartButton))->text(),
             QStringLiteral("&Start Search"));
    QCOMPARE(program.ExitInstance(), 0);
    QVERIFY(QFile::exists(settingsFile()));
    QVERIFY(messages_.isEmpty());
}

void ProgramTest::aSavedGermanLanguageAsksNothingAndUsesGermanHelp() {
    QFile file(folders_->path() + "/current/Deltro.cfg");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QSCONFIG\r\nVersion=2\r\nLanguage=0\r\n");
    file.close();
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    QCOMPARE(languageQuestions_, 0);
    QCOMPARE(app::Language(), app::German);
    QVERIFY(QString::fromStdString(program.HelpFile()).endsWith("/deltro.hlp"));
    QCOMPARE(qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::StartButton))->text(),
             QStringLiteral("&Suche beginnen"));
    program.ExitInstance();
    app::SetLanguage(app::English);
}

void ProgramTest::theSettingsWrittenAtExitComeBackAtTheNextStart() {
    testing_support::TestTree tree;
    tree.file("a.c", "needle\n");
    {
        app::CQsApp program(environment());
        QVERIFY(program.InitInstance());
        app::CQsDialog* form = program.MainForm();
        form->move(33, 44);
        FillForm(*form, "*.c", "needle", QString::fromStdString(tree.root()));
        qobject_cast<QCheckBox*>(gui::FindControl(form, app::CaseBox))->setChecked(true);
        results::CResultDialog* window = form->StartSearch();
        QVERIFY(window != nullptr);
        QVERIFY(WaitForSearchEnd(*window));
        window->setGeometry(60, 70, 640, 480);
        form->Combo(app::TextCombo).setEditText("typed but not searched");
        form->CloseForm();
        QCOMPARE(program.ExitInstance(), 0);
    }
    QFile written(settingsFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("CaseSensitive=1\r\n"));

    app::CQsApp again(environment());
    QVERIFY(again.InitInstance());
    QCOMPARE(languageQuestions_, 1);
    app::CQsDialog* form = again.MainForm();
    QCOMPARE(form->pos(), QPoint(33, 44));
    QCOMPARE(form->Combo(app::TextCombo).itemText(0), QStringLiteral("typed but not searched"));
    QCOMPARE(form->Combo(app::TextCombo).itemText(1), QStringLiteral("needle"));
    QCOMPARE(form->Combo(app::PatternCombo).currentText(), QStringLiteral("*.c"));
    QCOMPARE(form->Combo(app::FolderCombo).currentText(), QString::fromStdString(tree.root()));
    QVERIFY(qobject_cast<QCheckBox*>(gui::FindControl(form, app::CaseBox))->isChecked());
    QVERIFY(qobject_cast<QCheckBox*>(gui::FindControl(form, app::SubfolderBox))->isChecked());
    QCOMPARE(again.Config().Result(), (settings::Rect{60, 70, 700, 550}));
    results::CResultDialog* window = form->StartSearch();
    QVERIFY(window != nullptr);
    QCOMPARE(window->geometry(), QRect(60, 70, 640, 480));
    QVERIFY(WaitForSearchEnd(*window));
    again.ExitInstance();
}

void ProgramTest::aMissingRuleFileIsReportedAndTheStartGoesOn() {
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
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Combo(app::TextCombo).setFocus();
    QTRY_VERIFY(form->Combo(app::TextCombo).hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(program.Help() != nullptr);
    QVERIFY(program.Help()->isVisible());
    QVERIFY(program.Help()->ShownFile().endsWith("/english.hlp"));
    QCOMPARE(program.Help()->ShownAnchor(), QStringLiteral("ctx-106"));
    QCOMPARE(app::CQsApp::HelpContextOfWidget(nullptr), 0);
    // Without a focused widget F1 does nothing.
    program.Help()->hide();
    program.ContextHelp(nullptr);
    QVERIFY(program.Help()->isHidden());
    program.ExitInstance();
}

void ProgramTest::theHelpButtonOpensTheContents() {
    app::CQsApp program(environment());
    QVERIFY(program.InitInstance());
    QTest::mouseClick(qobject_cast<QPushButton*>(gui::FindControl(program.MainForm(), app::HelpButton)),
                      Qt::LeftButton);
    QVERIFY(program.Help() != nullptr);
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
    QSet<int> contexts;
    for (QWidget* top : {static_cast<QWidget*>(form), static_cast<QWidget*>(window)}) {
        contexts << app::CQsApp::HelpContextOfWidget(top);
        for (QWidget* child : top->findChildren<QWidget*>())
            if (child->objectName().startsWith("ctl_")) contexts << app::CQsApp::HelpContextOfWidget(child);
    }
    QVERIFY(contexts.contains(app::TextCombo));
    QVERIFY(contexts.contains(results::FileListControl));
    for (const char* name : {"/english.hlp", "/deltro.hlp"}) {
        QFile file(QStringLiteral(DELTROVE_DATA_DIR) + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string html = file.readAll().toStdString();
        for (const int context : contexts)
            QVERIFY2(app::HelpHasContext(html, context), qPrintable(QStringLiteral("%1 %2").arg(name).arg(context)));
    }
    program.ExitInstance();
}

std::unique_ptr<QObject> MakeProgramTest() {
    return std::make_unique<ProgramTest>();
}

}  // namespace gui_tests

#include "program_test.moc"
