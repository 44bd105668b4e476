// The main search form driven as a user drives it: searches, histories, the
// nine-window limit, the whole-computer switch and the window list.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <climits>

#include "core/base/text_encoding.h"
#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/icon_button.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

// Drives the real search form and its result windows through Qt Test: each test fills the form,
// starts a search and compares what the windows, lists and settings then hold. A fixture rebuilt
// for each run supplies fresh settings and a small tree of files whose hit counts and columns the
// tests rely on. A started search goes on after its window is returned, so tests wait for its end
// before they read results. Table-driven tests pass their rows through QFETCH, which is why the
// rectangle and the encoding are declared as meta types here.
Q_DECLARE_METATYPE(settings::Rect)
Q_DECLARE_METATYPE(text::EncodingChoice)

namespace gui_tests {

namespace {

// Lists the entries from top to bottom, so a comparison checks the order of a history as well as
// its content.
QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
    return entries;
}

// Available geometry leaves out task bars and docks, so it can be smaller than the screen and need
// not start at its corner.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

// Qt Test finds the tests through the private slots: a new test has to be declared there or it
// never runs. A slot with the suffix _data fills the table for the slot of the same name, which
// then runs once for each row. The names init and cleanup are special too: they run around every
// test function and every row.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    // The language is set outside this object and some tests switch it to German, so it is put
    // back to English before each run. The files are chosen for their counts: "needle" stands once
    // in a.c, three times in b.c and once in sub/c.c, while skip.txt holds it but does not match
    // "*.c".
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("src/a.c", "int x;\r\nreturn needle;\r\n");
        tree_->file("src/b.c", "needle needle\nno\nneedle\n");
        tree_->file("src/skip.txt", "needle\n");
        tree_->file("src/sub/c.c", "x needle\n");
    }
    // Runs after the test function has returned, also when a failed check left it early. A form
    // that is a local variable is therefore destroyed before the tree and the settings are.
    void cleanup() {
        tree_.reset();
        config_.reset();
    }

    void aSearchFromTheFormListsFoldersFilesAndHits();
    void theFirstFileIsSelectedAndShowsItsHits();
    void aSearchReadsInTheEncodingOfTheOptions_data();
    void aSearchReadsInTheEncodingOfTheOptions();
    void aSearchThatFindsNothingKeepsThePlaceholderRow();
    void enterStartsASearchWithTheDefaultButton();
    void aTenthSearchIsRefusedWithTheMessage();
    void aFailedPreparationShowsItsErrorAndOpensNoWindow_data();
    void aFailedPreparationShowsItsErrorAndOpensNoWindow();
    void aTextTheCodePageCannotHoldIsRefusedWithAMessage_data();
    void aTextTheCodePageCannotHoldIsRefusedWithAMessage();
    void historiesPutTheNewTextFirstAndReplaceItsOtherCase();
    void aFullHistoryDropsItsOldestEntry();
    void wholeComputerDisablesTheFolderControls();
    void acceleratorsComeBeforeTheMnemonics();
    void closingTheSecondOfThreeWindowsRenumbersTheThird();
    void activeFlagsPressTheButtonOfTheActiveWindowInEveryWindow();
    void descriptionsShowTextFoldersAndPatterns();
    void closingTheFormStopsEverySearchFirst();
    void germanTextsComeFromTheTable();
    void noControlCoversTheTextOfAnother_data();
    void noControlCoversTheTextOfAnother();
    void theStoredCornerIsKeptOnTheScreen_data();
    void theStoredCornerIsKeptOnTheScreen();
    void escapeClosesTheFormBesideAWindowFromExtremeSettings();

private:
    // Both are rebuilt by init, so nothing one test writes into the settings or the tree reaches
    // the next. They do not exist yet while a _data slot runs, because Qt Test calls that before
    // init.
    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
};

// Checks one complete search: the rows of the file list, the hit count, the title, the status text
// and the buttons. The other tests reuse the same steps of filling the form, starting and waiting.
void MainFormTest::aSearchFromTheFormListsFoldersFilesAndHits() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    // The search has to be over before the rows are read; until then the list may be incomplete
    // and the abort button is still of use.
    QVERIFY(WaitForSearchEnd(*window));

    results::FileListModel& files = window->FileModel();
    QStringList names;
    for (int row = 0; row < files.rowCount(); ++row)
        names << files.data(files.index(row, 0)).toString();
    const QString root = QString::fromStdString(tree_->root());
    // Folder headings share the list with the files, so row numbers count them: row 0 is the
    // heading of src, rows 1 and 2 are its files, row 3 is the heading of src/sub. The root
    // already ends in a separator, as joining it directly with "src" shows.
    QCOMPARE(names, (QStringList{root + "src", "a.c", "b.c", root + "src/sub", "c.c"}));
    // Column 1 holds the number of hits, not of lines: b.c has two on its first line and one on
    // its third, which makes 3.
    QCOMPARE(files.data(files.index(2, 1)).toString(), QStringLiteral("3"));
    QCOMPARE(window->windowTitle(), QString::fromStdString(window->Job().description));
    QVERIFY(window->StatusBar().PaneText(0).startsWith(QStringLiteral("Search finished ! (")));
    QVERIFY(!window->ToolButton(results::AbortCommand).isEnabled());
    QCOMPARE(form.ResultWindowCount(), 1);
    // With one window open, button 1 is enabled and button 2 has no window to lead to.
    QVERIFY(window->WindowButton(1).isEnabled());
    QVERIFY(!window->WindowButton(2).isEnabled());
}

void MainFormTest::aSearchReadsInTheEncodingOfTheOptions_data() {
    using text::EncodingChoice;
    QTest::addColumn<EncodingChoice>("choice");
    QTest::newRow("Automatic") << EncodingChoice::Automatic;
    QTest::newRow("UTF-8") << EncodingChoice::Utf8;
    QTest::newRow("Windows-1252") << EncodingChoice::Windows1252;
    QTest::newRow("DOS") << EncodingChoice::Dos;
}

// Follows the encoding from the settings into the job of the started search. The separate oemText
// flag has to agree with it: true for the DOS row and false for the other three.
void MainFormTest::aSearchReadsInTheEncodingOfTheOptions() {
    QFETCH(text::EncodingChoice, choice);
    config_->SetTextEncoding(choice);
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->Job().encoding, choice);
    QCOMPARE(window->Job().oemText, choice == text::EncodingChoice::Dos);
}

// Row 0 is a folder heading, which has no hits of its own, so the selection is expected on row 1,
// a.c. The hit columns are line, column and text, with line and column counted from 1.
void MainFormTest::theFirstFileIsSelectedAndShowsItsHits() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->FileList().currentIndex().row(), 1);
    results::HitListModel& hits = window->HitModel();
    QCOMPARE(hits.rowCount(), 1);
    QCOMPARE(hits.Text(0, 0), QStringLiteral("2"));
    QCOMPARE(hits.Text(0, 1), QStringLiteral("8"));
    // The text comes without the carriage return that ends this line in the file.
    QCOMPARE(hits.Text(0, 2), QStringLiteral("return needle;"));
    QVERIFY(window->HitModel().ShownResult()->ruleSet != nullptr);

    // Selecting another file shows its hits.
    window->FileList().setCurrentIndex(window->FileModel().index(2, 0));
    QCOMPARE(hits.rowCount(), 3);
    QCOMPARE(hits.Text(1, 1), QStringLiteral("8"));
    QCOMPARE(hits.Text(2, 0), QStringLiteral("3"));
}

// An empty result still leaves one row in the file list, the message, so a row count of 1 does not
// mean that a file was found. The hit list stays at 0 rows.
void MainFormTest::aSearchThatFindsNothingKeepsThePlaceholderRow() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", "nowhere to be found", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->FileModel().rowCount(), 1);
    QCOMPARE(window->FileModel().data(window->FileModel().index(0, 0)).toString(),
             QStringLiteral("< No Files found ! >"));
    QCOMPARE(window->HitModel().rowCount(), 0);
}

void MainFormTest::enterStartsASearchWithTheDefaultButton() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    form.activateWindow();
    // Focus and key handling depend on the active window, and activation is only requested by the
    // line above, so the test waits until it has happened.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    form.Combo(app::TextCombo).setFocus();
    // The key goes to the line edit inside the combo box, where a user types. It has to pass on
    // from there to the default button, and the window must exist as soon as the key has been
    // handled.
    QTest::keyClick(form.Combo(app::TextCombo).lineEdit(), Qt::Key_Return);
    QCOMPARE(form.ResultWindowCount(), 1);
    QVERIFY(WaitForSearchEnd(*form.ResultWindow(1)));
}

void MainFormTest::aTenthSearchIsRefusedWithTheMessage() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    // The nine texts differ, needle0 to needle8, so each adds its own history entry. None of them
    // occurs in the tree; a window stays open and counts towards the limit even when its search
    // finds nothing.
    for (int i = 0; i < 9; ++i) {
        FillForm(form, "*.c", QStringLiteral("needle%1").arg(i),
                 QString::fromStdString(tree_->root()));
        QVERIFY(form.StartSearch() != nullptr);
    }
    // Taken before the refused search to show that the limit is checked before the histories
    // change: "tenth" must not appear among the entries.
    const QStringList before = Entries(form.Combo(app::TextCombo));
    FillForm(form, "*.c", "tenth", QString::fromStdString(tree_->root()));
    QString message;
    // The message box appears while StartSearch is running, so the answer has to be arranged
    // before that call. The text is ready to compare when the call returns.
    AnswerNextMessageBox(&message);
    QVERIFY(form.StartSearch() == nullptr);
    QCOMPARE(message, QStringLiteral("Only 9 Search Dialogs can be opened at one time !"));
    QCOMPARE(form.ResultWindowCount(), 9);
    QCOMPARE(Entries(form.Combo(app::TextCombo)), before);
    for (int k = 1; k <= 9; ++k) QVERIFY(WaitForSearchEnd(*form.ResultWindow(k)));
    // A window opened early also learns of later ones: the fourth has its button 9 enabled.
    QVERIFY(form.ResultWindow(4)->WindowButton(9).isEnabled());
}

// The message for a missing folder contains the path of the tree, which is created only in init,
// after this table is filled. An empty expected text therefore tells the test to build that
// message itself.
void MainFormTest::aFailedPreparationShowsItsErrorAndOpensNoWindow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("expected");  // empty: the missing folder's message
    QTest::newRow("missing folder") << QStringLiteral("needle") << true << QString();
    QTest::newRow("text with a line break")
        << QStringLiteral("two\nlines") << false
        << QStringLiteral("The search text holds a line break and can never be found !");
}

void MainFormTest::aFailedPreparationShowsItsErrorAndOpensNoWindow() {
    QFETCH(QString, text);
    QFETCH(bool, missingFolder);
    QFETCH(QString, expected);
    const QString folder =
        QString::fromStdString(missingFolder ? tree_->path("missing") : tree_->root());
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", text, folder);
    QString message;
    AnswerNextMessageBox(&message);
    QVERIFY(form.StartSearch() == nullptr);
    // The folder follows the exclamation mark directly, with no space between them.
    if (expected.isEmpty()) expected = QStringLiteral("Invalid Path !") + folder;
    QCOMPARE(message, expected);
    QCOMPARE(form.ResultWindowCount(), 0);
    // Unlike a search refused for the window limit, one that fails in preparation has already put
    // its folder at the top of the history.
    QCOMPARE(form.Combo(app::FolderCombo).itemText(0), folder);
}

// Rows with a message are refused before a window opens; rows with an empty expected text must run
// and find exactly one file. The Automatic row uses the same Japanese text that the Windows-1252
// row refuses, so the refusal depends on the encoding and not on the text alone.
void MainFormTest::aTextTheCodePageCannotHoldIsRefusedWithAMessage_data() {
    using text::EncodingChoice;
    QTest::addColumn<EncodingChoice>("choice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // empty: the search runs and finds its file
    const QString windows = QStringLiteral(
        "The search text holds a character that Windows-1252 text cannot hold and can never be "
        "found !");
    const QString dos = QStringLiteral(
        "The search text holds a character that files read as DOS text (code page 850) never "
        "show and can never be found !");
    QTest::newRow("Japanese, Windows-1252")
        << EncodingChoice::Windows1252 << QStringLiteral("日本") << windows;
    QTest::newRow("final sigma, Windows-1252")
        << EncodingChoice::Windows1252 << QStringLiteral("ς") << windows;
    QTest::newRow("dz digraph, DOS") << EncodingChoice::Dos << QStringLiteral("ǆ") << dos;
    QTest::newRow("the euro sign, DOS") << EncodingChoice::Dos << QStringLiteral("€") << dos;
    // The capital sharp s folds to ß, which both code pages hold.
    QTest::newRow("capital sharp s, Windows-1252")
        << EncodingChoice::Windows1252 << QStringLiteral("STRAẞE") << QString();
    QTest::newRow("Japanese, Automatic")
        << EncodingChoice::Automatic << QStringLiteral("日本") << QString();
}

void MainFormTest::aTextTheCodePageCannotHoldIsRefusedWithAMessage() {
    QFETCH(text::EncodingChoice, choice);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    tree_->file("src/utf8.c", "日本 STRASSE\n");
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would
    // be read as one escape and not as the byte DF and the letter e.
    tree_->file("src/ansi.c",
                "Stra\xDF"
                "e\n");
    config_->SetTextEncoding(choice);
    app::CQsDialog form(*config_);
    ShowForm(form);
    // The search starts in src and not in the root, and the matching file lies directly in it, so
    // a single folder heading is expected above the file.
    FillForm(form, "*.c", text, QString::fromStdString(tree_->path("src")));
    QString message;
    if (!expected.isEmpty()) {
        AnswerNextMessageBox(&message);
        QVERIFY(form.StartSearch() == nullptr);
        QCOMPARE(message, expected);
        QCOMPARE(form.ResultWindowCount(), 0);
        return;
    }
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    // The folder heading and the one file that holds the text.
    results::FileListModel& files = window->FileModel();
    QCOMPARE(files.rowCount(), 2);
    const QString name = files.data(files.index(1, 0)).toString();
    QCOMPARE(name, choice == text::EncodingChoice::Automatic ? QStringLiteral("utf8.c")
                                                             : QStringLiteral("ansi.c"));
    QCOMPARE(files.data(files.index(1, 1)).toString(), QStringLiteral("1"));
}

// AddToList appends, so "ABC" is the first entry and the one the form shows at the start.
// Searching for "abc" must replace it: the list becomes abc, old, x with still three entries, not
// four with both spellings.
void MainFormTest::historiesPutTheNewTextFirstAndReplaceItsOtherCase() {
    config_->AddToList(settings::HistoryKind::SearchText, "ABC");
    config_->AddToList(settings::HistoryKind::SearchText, "old");
    config_->AddToList(settings::HistoryKind::SearchText, "x");
    app::CQsDialog form(*config_);
    ShowForm(form);
    QCOMPARE(form.Combo(app::TextCombo).currentText(), QStringLiteral("ABC"));
    FillForm(form, "*.c", "abc", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QCOMPARE(Entries(form.Combo(app::TextCombo)), (QStringList{"abc", "old", "x"}));
    QCOMPARE(Entries(form.Combo(app::PatternCombo)), QStringList{"*.c"});
    QCOMPARE(form.Combo(app::TextCombo).currentIndex(), 0);
    QVERIFY(WaitForSearchEnd(*window));
}

// With a limit of 3 and the list *.h, *.cpp, *.txt, the new *.c goes to the front and the last
// entry, *.txt, drops out. The front of the list is the newest end.
void MainFormTest::aFullHistoryDropsItsOldestEntry() {
    config_->SetSaveCount(3);
    for (const char* pattern : {"*.h", "*.cpp", "*.txt"})
        config_->AddToList(settings::HistoryKind::FileName, pattern);
    app::CQsDialog form(*config_);
    ShowForm(form);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QCOMPARE(Entries(form.Combo(app::PatternCombo)), (QStringList{"*.c", "*.h", "*.cpp"}));
    QVERIFY(WaitForSearchEnd(*window));
}

// Switches to the whole computer and back, because the controls must come back as well as go. The
// starting state is checked first, so that a control disabled from the beginning cannot pass for
// one the switch disabled.
void MainFormTest::wholeComputerDisablesTheFolderControls() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    auto* whole = qobject_cast<QRadioButton*>(gui::FindControl(&form, app::WholeComputerRadio));
    auto* path = qobject_cast<QRadioButton*>(gui::FindControl(&form, app::SearchPathRadio));
    QVERIFY(whole != nullptr && path != nullptr);
    QVERIFY(path->isChecked());
    QVERIFY(form.Combo(app::FolderCombo).isEnabled());
    QVERIFY(gui::FindControl(&form, app::SubfolderBox)->isEnabled());
    QTest::mouseClick(whole, Qt::LeftButton);
    QVERIFY(whole->isChecked());
    QVERIFY(!form.Combo(app::FolderCombo).isEnabled());
    QVERIFY(!gui::FindControl(&form, app::BrowseButton)->isEnabled());
    QVERIFY(!gui::FindControl(&form, app::SubfolderBox)->isEnabled());
    QTest::mouseClick(path, Qt::LeftButton);
    QVERIFY(form.Combo(app::FolderCombo).isEnabled());
    QVERIFY(gui::FindControl(&form, app::SubfolderBox)->isEnabled());
    // Browse comes back with the folder field; the options are there whatever
    // the search place.
    QVERIFY(gui::FindControl(&form, app::BrowseButton)->isEnabled());
    QVERIFY(gui::FindControl(&form, app::OptionsButton)->isEnabled());
}

// The language has to be set before the form is built, since the form takes its texts from it.
// Alt+U, Alt+A and Alt+P are checked by their effect on the controls, Alt+S and Alt+B by the
// window count and the signal.
void MainFormTest::acceleratorsComeBeforeTheMnemonics() {
    app::SetLanguage(app::German);
    app::CQsDialog form(*config_);
    ShowForm(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* subfolders = qobject_cast<QCheckBox*>(gui::FindControl(&form, app::SubfolderBox));
    auto* whole = qobject_cast<QRadioButton*>(gui::FindControl(&form, app::WholeComputerRadio));
    QVERIFY(subfolders->isChecked());
    QTest::keyClick(&form, Qt::Key_U, Qt::AltModifier);
    QVERIFY(!subfolders->isChecked());
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    QVERIFY(whole->isChecked());
    // Choosing the whole computer disables the subfolder box, and Alt+P enables it again by going
    // back to the search path.
    QVERIFY(!subfolders->isEnabled());
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    QVERIFY(subfolders->isEnabled());
    // Alt+B closes; German "&Beenden" and the table agree.
    QSignalSpy closed(&form, &app::CQsDialog::formClosed);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(form.ResultWindowCount(), 1);
    QVERIFY(WaitForSearchEnd(*form.ResultWindow(1)));
    form.activateWindow();
    // The result window can take the activation when it opens, so the form must be active again
    // before the next key. The cast gives both sides the same pointer type, which the comparison
    // needs.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&form));
    QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(closed.size(), 1);
    // Closing the form takes the open result window with it.
    QCOMPARE(form.ResultWindowCount(), 0);
}

// Numbers are positions in the list of open windows, not fixed names. When window 2 of 3 closes,
// the third becomes number 2 and its description, active flag, button and tool tip must all move
// along, in the windows that stay open.
void MainFormTest::closingTheSecondOfThreeWindowsRenumbersTheThird() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    for (const char* text : {"needle", "return", "int"}) {
        FillForm(form, "*.c", text, QString::fromStdString(tree_->root()));
        QVERIFY(form.StartSearch() != nullptr);
    }
    for (int k = 1; k <= 3; ++k) QVERIFY(WaitForSearchEnd(*form.ResultWindow(k)));
    results::CResultDialog* first = form.ResultWindow(1);
    results::CResultDialog* third = form.ResultWindow(3);
    const QString thirdDescription = form.Description(3);
    QVERIFY(first->WindowButton(3).isEnabled());
    QCOMPARE(first->ToolTips().TipText(&first->WindowButton(3)), thirdDescription);
    // Reports the third window as active directly to the form, so the test does not depend on the
    // window system really activating it.
    form.NoteActivation(third, true);

    QVERIFY(form.ResultWindow(2)->close());
    QTRY_COMPARE(form.ResultWindowCount(), 2);
    QCOMPARE(form.ResultWindow(2), third);
    QCOMPARE(form.Description(2), thirdDescription);
    QCOMPARE(*form.ActiveFlag(2), 1);
    // The flag at the old position must be cleared, or button 3 would still look pressed with no
    // window behind it.
    QCOMPARE(*form.ActiveFlag(3), 0);
    for (results::CResultDialog* window : {first, third}) {
        QVERIFY(window->WindowButton(2).isEnabled());
        QVERIFY(!window->WindowButton(3).isEnabled());
        QCOMPARE(window->ToolTips().TipText(&window->WindowButton(2)), thirdDescription);
        // The tool tip of a freed number is empty, so the old description does not stay on a
        // disabled button.
        QCOMPARE(window->ToolTips().TipText(&window->WindowButton(3)), QString());
        QVERIFY(window->WindowButton(2).LooksPressed());
    }
}

// The active flag belongs to the form and is shown by every result window, so the first window's
// button 2 looks pressed while the second window is active. Flags are polled because they may
// change a little after the window system reports the activation.
void MainFormTest::activeFlagsPressTheButtonOfTheActiveWindowInEveryWindow() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    for (const char* text : {"needle", "return"}) {
        FillForm(form, "*.c", text, QString::fromStdString(tree_->root()));
        QVERIFY(form.StartSearch() != nullptr);
    }
    results::CResultDialog* first = form.ResultWindow(1);
    results::CResultDialog* second = form.ResultWindow(2);
    for (results::CResultDialog* window : {first, second}) QVERIFY(WaitForSearchEnd(*window));
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QTRY_COMPARE(*form.ActiveFlag(2), 1);
    QVERIFY(first->WindowButton(2).LooksPressed());
    QVERIFY(!first->WindowButton(1).LooksPressed());

    // Button 1 of the second window brings the first to the front.
    QTest::mouseClick(&second->WindowButton(1), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(first));
    QTRY_COMPARE(*form.ActiveFlag(1), 1);
    QCOMPARE(*form.ActiveFlag(2), 0);
    QVERIFY(second->WindowButton(1).LooksPressed());
    // A key 1..9 beyond the open windows does nothing.
    QTest::keyClick(first, Qt::Key_7);
    QVERIFY(first->isActiveWindow());
    QTest::keyClick(first, Qt::Key_2);
    QVERIFY(QTest::qWaitForWindowActive(second));
}

// The description shows the text in lower case, and a text with a wildcard gets a closing
// asterisk: "MaIn" becomes "main", "ret?rn" becomes "ret?rn*".
void MainFormTest::descriptionsShowTextFoldersAndPatterns() {
    app::CQsDialog form(*config_);
    ShowForm(form);
    const QString root = QString::fromStdString(tree_->root());
    FillForm(form, "*.txt", "MaIn", root);
    QVERIFY(form.StartSearch() != nullptr);
    QCOMPARE(form.Description(1), " main | " + root + " | *.txt");
    FillForm(form, "*.c", "ret?rn", root);
    QVERIFY(form.StartSearch() != nullptr);
    QCOMPARE(form.Description(2), " ret?rn* | " + root + " | *.c");
    const QString longFolder = root + QString(90, QLatin1Char('d'));
    // The folder has to exist, because a search in a missing one is refused and would open no
    // window.
    QDir().mkpath(longFolder);
    FillForm(form, "*.c", "x", longFolder);
    QVERIFY(form.StartSearch() != nullptr);
    // The description is cut at 78 characters. " x | " takes 5 of them, which leaves 73 for a
    // folder name of more than 90, so the pattern no longer appears at all.
    QCOMPARE(form.Description(3), QString(" x | " + longFolder).left(78));
    for (int k = 1; k <= 3; ++k) QVERIFY(WaitForSearchEnd(*form.ResultWindow(k)));
}

// The form is created with new because the test expects it to be deleted after closing. Each of
// the two searches reads large files, so both are still running when the form closes.
void MainFormTest::closingTheFormStopsEverySearchFirst() {
    MakeSlowFile(tree_->path("src/huge1.c"));
    MakeSlowFile(tree_->path("src/huge2.c"));
    auto* form = new app::CQsDialog(*config_);
    ShowForm(*form);
    for (int i = 0; i < 2; ++i) {
        FillForm(*form, "huge*.c", "needle", QString::fromStdString(tree_->root()));
        QVERIFY(form->StartSearch() != nullptr);
    }
    QPointer<results::CResultDialog> first = form->ResultWindow(1);
    QPointer<results::CResultDialog> second = form->ResultWindow(2);
    // Without this check the test could pass on searches that had already ended by themselves, and
    // would show nothing about stopping them.
    QVERIFY(first->SearchRunning() && second->SearchRunning());
    // The spies keep their counts after the windows are deleted, so they can still be read when
    // the guarded pointers are null.
    QSignalSpy firstDone(first.data(), &results::CResultDialog::searchDone);
    QSignalSpy secondDone(second.data(), &results::CResultDialog::searchDone);
    form->CloseForm();
    QCOMPARE(firstDone.size(), 1);
    QCOMPARE(secondDone.size(), 1);
    // No event loop runs between closing and this check, so the windows must be gone by the time
    // CloseForm returns, each having reported its end once.
    QVERIFY(first.isNull() && second.isNull());
    QTRY_VERIFY(!form->isVisible());
    QPointer<app::CQsDialog> gone = form;
    QTRY_VERIFY(gone.isNull());
}

void MainFormTest::germanTextsComeFromTheTable() {
    app::SetLanguage(app::German);
    app::CQsDialog form(*config_);
    ShowForm(form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Deltrove V2.0"));
    QCOMPARE(qobject_cast<QPushButton*>(gui::FindControl(&form, app::StartButton))->text(),
             QStringLiteral("&Suche beginnen"));
    QCOMPARE(qobject_cast<QPushButton*>(gui::FindControl(&form, app::CloseButton))->text(),
             QStringLiteral("&Beenden"));
    // Every text fits its control.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        // Check boxes and radio buttons are abstract buttons too, so they are measured along with
        // the push buttons and labels. Combo boxes are left out, as their width does not follow a
        // single text.
        if (qobject_cast<QAbstractButton*>(control) == nullptr &&
            qobject_cast<QLabel*>(control) == nullptr)
            continue;
        QVERIFY2(control->width() >= control->sizeHint().width(),
                 qPrintable(control->objectName()));
        QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

void MainFormTest::noControlCoversTheTextOfAnother_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << app::English;
    QTest::newRow("German") << app::German;
}

// Compares each pair of visible controls once, in both languages, since longer texts make wider
// controls that could reach into their neighbours.
void MainFormTest::noControlCoversTheTextOfAnother() {
    QFETCH(int, language);
    app::SetLanguage(language);
    app::CQsDialog form(*config_);
    ShowForm(form);
    QList<QWidget*> controls;
    // Geometry is given in the coordinates of the parent, so rectangles can only be compared
    // between direct children of the form. Parts inside a combo box would otherwise seem to
    // overlap other controls.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->objectName().startsWith(QStringLiteral("ctl_")) && child->isVisible())
            controls << child;
    // Guards against an empty pass: if the names lost their prefix, the loops below would have
    // nothing to compare and would succeed.
    QVERIFY(controls.size() >= 14);
    for (int a = 0; a < controls.size(); ++a) {
        // A label or button is as wide as its text needs ("Filenamepattern").
        if (qobject_cast<QComboBox*>(controls[a]) == nullptr)
            QVERIFY2(controls[a]->width() >= controls[a]->sizeHint().width(),
                     qPrintable(controls[a]->objectName()));
        for (int b = a + 1; b < controls.size(); ++b)
            QVERIFY2(!controls[a]->geometry().intersects(controls[b]->geometry()),
                     qPrintable(controls[a]->objectName() + " / " + controls[b]->objectName()));
    }
}

void MainFormTest::theStoredCornerIsKeptOnTheScreen_data() {
    // A corner on the screen stays; one before it moves to its edge, one
    // beyond it 300 pixels back from the far edge. The stored size is not used.
    QTest::addColumn<settings::Rect>("stored");
    QTest::addColumn<QPoint>("expected");
    const QRect area = WorkArea();
    // QRect::right() is the last pixel inside, one less than left plus width, hence the 1. For a
    // work area 1920 wide starting at 0 this gives 1919 + 1 - 300 = 1620.
    const int farLeft = area.right() + 1 - 300;
    const int farTop = area.bottom() + 1 - 300;
    QTest::newRow("on the screen") << settings::Rect{33, 44, 600, 250} << QPoint(33, 44);
    // The expected 0, 0 is the edge of a work area that starts at the origin of the screen.
    QTest::newRow("before the screen") << settings::Rect{-500, -20, 86, 181} << QPoint(0, 0);
    QTest::newRow("beyond the screen")
        << settings::Rect{5000, 5000, 5566, 5201} << QPoint(farLeft, farTop);
    // Each axis is corrected on its own: left goes to the near edge and top to the far one. The
    // distance between INT_MIN and INT_MAX does not fit an int, so these rows also cover
    // rectangles whose width and height cannot be computed in int.
    QTest::newRow("opposite far ends")
        << settings::Rect{INT_MIN, INT_MAX, INT_MAX, INT_MIN} << QPoint(0, farTop);
    QTest::newRow("inverted, at the far ends")
        << settings::Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN} << QPoint(farLeft, farTop);
}

void MainFormTest::theStoredCornerIsKeptOnTheScreen() {
    QFETCH(settings::Rect, stored);
    QFETCH(QPoint, expected);
    // Marks the settings as loaded, so that the stored rectangle counts as one saved earlier.
    config_->SetSettingsLoaded(1);
    config_->SetMainWnd(stored);
    app::CQsDialog form(*config_);
    ShowForm(form);
    QCOMPARE(form.pos(), expected);
    QVERIFY(WorkArea().intersects(form.frameGeometry()));
    // The correction applies to the form alone; opening it must not write the moved corner back
    // into the settings.
    QCOMPARE(config_->MainWnd(), stored);
}

// Uses extreme stored values for both windows and both splitter settings, then checks that the
// result windows still lie wholly in the work area and that Escape works. Escape in a result
// window closes that one only; Escape in the form closes the form and the remaining window.
void MainFormTest::escapeClosesTheFormBesideAWindowFromExtremeSettings() {
    config_->SetSettingsLoaded(1);
    config_->SetMainWnd({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    config_->SetResult({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    config_->SetVertical(INT_MAX);
    config_->SetHorizontal(INT_MIN);
    auto* form = new app::CQsDialog(*config_);
    QPointer<app::CQsDialog> alive = form;
    ShowForm(*form);
    FillForm(*form, "*.c", "needle", QString::fromStdString(tree_->root()));
    for (int i = 0; i < 2; ++i) QVERIFY(form->StartSearch() != nullptr);
    QPointer<results::CResultDialog> first = form->ResultWindow(1);
    QPointer<results::CResultDialog> second = form->ResultWindow(2);
    for (results::CResultDialog* window : {first.data(), second.data()}) {
        QVERIFY(WaitForSearchEnd(*window));
        QVERIFY(window->isVisible());
        QVERIFY(WorkArea().contains(window->frameGeometry()));
    }

    // A key goes where the focus is, as the user's key does: first the active
    // result window, then the form.
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(second.isNull());
    QVERIFY(!first.isNull());
    QSignalSpy closed(form, &app::CQsDialog::formClosed);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Makes sure the next key really goes to the form: if the focus were still in the first result
    // window, Escape would close that instead.
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->window(), static_cast<QWidget*>(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(closed.size(), 1);
    // The result window is gone as soon as the key has been handled, while the form itself may be
    // deleted a little later and is therefore polled.
    QVERIFY(first.isNull());
    QTRY_VERIFY(alive.isNull());
}

// Hands the test out as a plain QObject, which is all Qt Test needs to run it, so the class can
// stay in this source file. That is also why the generated moc code is included at the end, after
// the class it refers to.
std::unique_ptr<QObject> MakeMainFormTest() {
    return std::make_unique<MainFormTest>();
}

}  // namespace gui_tests

#include "main_form_test.moc"
