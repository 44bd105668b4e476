// The options sheet driven as a user drives it: every place that opens it,
// the OK, Cancel and Apply rules, the General and Fonts pages and their
// read-back rules, and Apply reaching an open result window.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/colour_slots.h"
#include "core/base/text_encoding.h"
#include "core/base/text_table.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/font_glue.h"
#include "gui/base/help_command.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"
#include "gui/settings/colour_page.h"
#include "gui/settings/font_page.h"
#include "gui/settings/general_page.h"
#include "gui/settings/option_sheet.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

namespace gui_tests {
/// A way of opening the options from the main form or a result window.
using Opener = std::function<void(app::CQsDialog&, results::CResultDialog&)>;
}  // namespace gui_tests

// Makes the types usable in QTest data tables: addColumn, the row stream and QFETCH carry values
// by their meta type. The macro specialises a Qt template and so has to stand at global scope,
// which is why gui_tests is closed before these lines and opened again after them. A new column
// type that Qt does not know needs a line here too.
Q_DECLARE_METATYPE(gui_tests::Opener)
Q_DECLARE_METATYPE(std::function<void(options::CPSOption&)>)
Q_DECLARE_METATYPE(std::function<bool(const settings::CQsConfig&)>)
Q_DECLARE_METATYPE(text::EncodingChoice)

namespace gui_tests {

namespace {

// Runs `act` on the options sheet as soon as it shows (it runs modally, so
// the caller's command returns only once `act` has closed it). Gives up after
// five seconds, so that a sheet that never opens fails the test, not the run.
void OnSheet(std::function<void(options::CPSOption&)> act) {
    // The timer has to be running before the caller issues its command, since that command blocks
    // in the sheet's own event loop. That loop delivers the timeouts, so the polling goes on while
    // the caller is stuck. The parent qApp lets the timer outlive this function.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto* deadline = new QElapsedTimer;
    deadline->start();
    // Both the timer and the clock are captured as pointers because the lambda runs long after
    // this function has returned. The lambda is also their owner: the round that ends the polling
    // disposes of both.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, act] {
        // The cast gives null when no modal widget is up and also when the modal widget is of
        // another type, so some other dialog in front counts as "not yet open".
        auto* sheet = qobject_cast<options::CPSOption*>(QApplication::activeModalWidget());
        // A null sheet before the deadline means another try in 10 ms. After 5000 ms the code
        // falls through with the sheet still null, cleans up and leaves `act` uncalled.
        if (sheet == nullptr && deadline->elapsed() < 5000) return;
        // The timer repeats, so it is stopped before `act` gets control; a further timeout would
        // read the deleted clock and run `act` a second time. The timer itself goes by deleteLater
        // because it is still emitting the signal that brought us here.
        timer->stop();
        timer->deleteLater();
        delete deadline;
        if (sheet != nullptr) act(*sheet);
    });
    timer->start();
}

// Looks a control up by its number and casts it to the wanted class. The result is null if the
// control is of another class, and the callers use it unchecked, so a wrong number or type shows
// up as a crash of the test rather than as a failed check.
template <typename Control>
Control* Find(QWidget* window, int number) {
    return qobject_cast<Control*>(gui::FindControl(window, number));
}

// Turns to a page as a click on its tab would and lets the pending events run, so that the page is
// shown and laid out before the caller reads geometry or clicks on it.
void ShowPage(options::CPSOption& sheet, int page) {
    sheet.Tabs().setCurrentIndex(page);
    QApplication::processEvents();
}

}  // namespace

// Each test starts from a fresh configuration, search folder and main form, opens the sheet
// through withSheet() and then compares the configuration, or an open result window, with what the
// buttons should have done. QTest finds the tests as private slots, so a new one must be declared
// there, and a slot named with _data at the end feeds the rows of the test it is named after. The
// class lives in a .cpp file, hence the .moc include at the end.
class OptionsSheetTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before every test function and again before every data row, so no row sees
    // settings stored by the row before it. The language is set first because the form and the
    // sheets take their texts from it; the checks compare English captions.
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        config_->SetLanguage(app::English);
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("a.c", "int needle;\n");
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
        config_->SetResult({10, 10, 700, 500});
    }
    // Runs after each test or row, also after a failed one. The form goes first since it works on
    // the configuration and on a search in the tree. The language is global to the process, so it
    // is put back for the row that switches to German.
    void cleanup() {
        form_.reset();
        tree_.reset();
        config_.reset();
        app::SetLanguage(app::English);
    }

    void everyOpenerShowsItsPageAndSlot_data();
    void everyOpenerShowsItsPageAndSlot();
    void okStoresOnlyThePageOnView();
    void theGeneralPageShowsAndStoresEverySetting();
    void theEncodingComboAndTheFormatRadiosFollowEachOther_data();
    void theEncodingComboAndTheFormatRadiosFollowEachOther();
    void theEncodingComboSpeaksTheTablesLanguage_data();
    void theEncodingComboSpeaksTheTablesLanguage();
    void saveCountReadBack_data();
    void saveCountReadBack();
    void anyChangeOnTheGeneralPageEnablesApply_data();
    void anyChangeOnTheGeneralPageEnablesApply();
    void applyStoresEveryShownPageAndTheSheetStays();
    void theColoursPageUsesTheWholeTab();
    void cancelStoresNothingMore();
    void applyWhileASearchRunsLetsItGoOn();
    void applyRepaintsTheRowsOfAnOpenWindow();
    void aNewLanguageChangesOnlyTwoTabCaptions();
    void helpAndF1AskForTheTopicOfThePageAndControl();

private:
    // Runs a search to its end and returns its result window, or null if it did not start or did
    // not finish in time. The tree holds a.c with one "needle", so there is a hit for the lists
    // and the viewer. Callers must check for null. A test that needs a search still running cannot
    // use this and calls StartSearch() itself.
    results::CResultDialog* search() {
        FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window == nullptr || !WaitForSearchEnd(*window)) return nullptr;
        return window;
    }

    // Opens the sheet with `open`, runs `act` on it and closes it with `close`
    // (a button number) unless `act` closed it.
    void withSheet(const std::function<void()>& open,
                   const std::function<void(options::CPSOption&)>& act,
                   int close = options::CancelButton) {
        // Set once `act` has been reached. Without it, a command that opens nothing would return
        // at once and a test whose checks all sit in `act` would pass without having checked
        // anything.
        bool seen = false;
        OnSheet([&](options::CPSOption& sheet) {
            seen = true;
            act(sheet);
            // A failed QVERIFY or QCOMPARE inside `act` returns from `act` alone, so this click is
            // still reached and ends the modal loop; otherwise one failed check would leave `open`
            // blocked. For the same reason the test function goes on after withSheet() even when a
            // check inside has failed.
            if (sheet.isVisible()) QTest::mouseClick(&sheet.Button(close), Qt::LeftButton);
        });
        open();
        QVERIFY2(seen, "the options sheet did not open");
    }

    // Declared in the order they are built. Members are destroyed in reverse, so the form would go
    // before the tree and the configuration even without cleanup().
    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<app::CQsDialog> form_;
};

// One row for each way in: the button and the Alt+E key of the main form, Alt+E in a result
// window, and the Change Color commands of the file list, the hit list and the viewer. The first
// three lead to the General page, the others to the Colours page, where the hit list preselects
// slot 3, the viewer slot 5 and the file list none.
void OptionsSheetTest::everyOpenerShowsItsPageAndSlot_data() {
    QTest::addColumn<Opener>("open");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("slot");  // selected on the Colours page; -1 none
    // Sends a key the way the keyboard would, to whatever control has the focus, so the shortcut
    // has to be picked up by the window and not by a chosen widget. The window must be active
    // first, as Qt otherwise has no focus widget in it and does not trigger its shortcuts.
    const auto key = [](QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };
    QTest::newRow("main form: Options")
        << Opener([](app::CQsDialog& form, results::CResultDialog&) {
               QTest::mouseClick(gui::FindControl(&form, app::OptionsButton), Qt::LeftButton);
           })
        << options::GeneralPage << -1;
    QTest::newRow("main form: Alt+E")
        << Opener([key](app::CQsDialog& form, results::CResultDialog&) {
               key(&form, Qt::Key_E, Qt::AltModifier);
           })
        << options::GeneralPage << -1;
    QTest::newRow("result window: Alt+E (command 138)")
        << Opener([key](app::CQsDialog&, results::CResultDialog& window) {
               key(&window, Qt::Key_E, Qt::AltModifier);
           })
        << options::GeneralPage << -1;
    QTest::newRow("file list: Change Color")
        << Opener([](app::CQsDialog&, results::CResultDialog& window) {
               // The signal is emitted directly in place of picking the entry from a popup menu,
               // which would run an event loop of its own. What is tested is the path from the
               // command to the sheet.
               emit window.FileList().menuCommand(results::ChangeFileListColors);
           })
        << options::ColoursPage << -1;
    QTest::newRow("hit list: Change Color")
        << Opener([](app::CQsDialog&, results::CResultDialog& window) {
               emit window.HitList().menuCommand(results::ChangeHitListColors);
           })
        << options::ColoursPage << 3;
    QTest::newRow("viewer: Change Color")
        << Opener([](app::CQsDialog&, results::CResultDialog& window) {
               window.Viewer().RunCommand(viewer::ChangeColorCommand);
           })
        << options::ColoursPage << 5;
}

// The slot is compared for the General rows too: there the Colours page has not been asked for
// anything and must report -1. Apply must be disabled in all rows, which shows that preselecting a
// page or a slot does not count as a change.
void OptionsSheetTest::everyOpenerShowsItsPageAndSlot() {
    QFETCH(Opener, open);
    QFETCH(int, page);
    QFETCH(int, slot);
    results::CResultDialog* window = search();
    QVERIFY(window != nullptr);
    withSheet([&] { open(*form_, *window); },
              [&](options::CPSOption& sheet) {
                  QCOMPARE(sheet.Tabs().currentIndex(), page);
                  // Its title bar stays on the screen, also over the form at the top.
                  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                  QVERIFY(area.contains(sheet.frameGeometry().topLeft()));
                  QCOMPARE(sheet.windowTitle(), QStringLiteral("Options"));
                  QCOMPARE(sheet.Tabs().tabText(0), QStringLiteral("General"));
                  QCOMPARE(sheet.Tabs().tabText(1), QStringLiteral("Colors"));
                  QCOMPARE(sheet.Tabs().tabText(2), QStringLiteral("Fonts"));
                  QVERIFY(sheet.PageOnView().IsInitialised());
                  QCOMPARE(sheet.Colours().SelectedSlot(), slot);
                  QVERIFY(!sheet.Button(options::ApplyButton).isEnabled());
              });
}

// OK and Apply differ on purpose in this sheet: OK stores the page on view, while Apply stores all
// pages that have been shown (see applyStoresEveryShownPageAndTheSheetStays). The first half edits
// General and leaves it, so UseFocus stays 0; the second half makes the same edit without leaving,
// so it becomes 1.
void OptionsSheetTest::okStoresOnlyThePageOnView() {
    // Edits on the General page are dropped when OK is pressed on another page.
    config_->SetUseFocus(0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  Find<QCheckBox>(&sheet, options::UseFocusBox)->setChecked(true);
                  ShowPage(sheet, options::FontsPage);
              },
              options::OkButton);
    QCOMPARE(config_->UseFocus(), 0);

    // On view, they are stored.
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  Find<QCheckBox>(&sheet, options::UseFocusBox)->setChecked(true);
              },
              options::OkButton);
    QCOMPARE(config_->UseFocus(), 1);
}

// Three visits to the sheet on one configuration, each starting from what the last one left: the
// first changes the settings and stores them with OK, the second goes back from DOS to ANSI, the
// third makes a choice and cancels it. The order matters, since the second visit expects the DOS
// setting of the first.
void OptionsSheetTest::theGeneralPageShowsAndStoresEverySetting() {
    config_->SetSaveActDir(0);
    config_->SetSaveCount(25);
    config_->SetPriority(2);
    config_->SetSearchASCII(0);
    config_->SetShowASCII(0);
    config_->SetUseHilighting(1);
    config_->SetUseFocus(0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  // The number is shown right-aligned in five places, so 25 comes with three
                  // blanks in front. Whoever compares this text must allow for the padding.
                  QCOMPARE(Find<QLineEdit>(&sheet, options::SaveCountEdit)->text(),
                           QStringLiteral("   25"));
                  QCOMPARE(Find<QSlider>(&sheet, options::PriorityBar)->value(), 2);
                  QCOMPARE(Find<QSlider>(&sheet, options::PriorityBar)->maximum(), 4);
                  QVERIFY(Find<QRadioButton>(&sheet, options::AnsiRadio)->isChecked());
                  QVERIFY(Find<QRadioButton>(&sheet, options::EnglishRadio)->isChecked());
                  QVERIFY(Find<QCheckBox>(&sheet, options::HilightingBox)->isChecked());
                  QCOMPARE(Find<QLabel>(&sheet, 256)->text(),
                           QStringLiteral("Number of Filepatterns to Save"));
                  QComboBox* encoding = Find<QComboBox>(&sheet, options::EncodingCombo);
                  QCOMPARE(encoding->currentText(), QStringLiteral("Automatic"));
                  QCOMPARE(Find<QLabel>(&sheet, 264)->text(), QStringLiteral("Text encoding"));
                  Find<QCheckBox>(&sheet, options::SaveActDirBox)->setChecked(true);
                  // This one radio stands for three stored values: after OK both SearchASCII and
                  // ShowASCII are 1 and the text encoding is Dos.
                  Find<QRadioButton>(&sheet, options::AsciiRadio)->setChecked(true);
                  Find<QSlider>(&sheet, options::PriorityBar)->setValue(0);
                  Find<QCheckBox>(&sheet, options::HilightingBox)->setChecked(false);
                  Find<QCheckBox>(&sheet, options::UseFocusBox)->setChecked(true);
                  QSpinBox* threads = Find<QSpinBox>(&sheet, options::ThreadsSpin);
                  // The thread count of a fresh configuration is shown as a word, not as a number.
                  // Setting 3 replaces it and is stored as the plain number 3.
                  QCOMPARE(threads->text(), QStringLiteral("Automatic"));
                  threads->setValue(3);
                  QVERIFY(sheet.Button(options::ApplyButton).isEnabled());
              },
              options::OkButton);
    QCOMPARE(config_->SaveActDir(), 1);
    QCOMPARE(config_->SearchASCII(), 1);
    QCOMPARE(config_->ShowASCII(), 1);
    QCOMPARE(config_->Priority(), 0);
    QCOMPARE(config_->UseHilighting(), 0);
    QCOMPARE(config_->UseFocus(), 1);
    QCOMPARE(config_->SearchThreads(), 3);
    QCOMPARE(config_->TextEncoding(), text::EncodingChoice::Dos);

    // ANSI clears both format flags again.
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  QVERIFY(Find<QRadioButton>(&sheet, options::AsciiRadio)->isChecked());
                  QCOMPARE(Find<QComboBox>(&sheet, options::EncodingCombo)->currentText(),
                           QStringLiteral("DOS"));
                  Find<QRadioButton>(&sheet, options::AnsiRadio)->setChecked(true);
              },
              options::OkButton);
    QCOMPARE(config_->SearchASCII(), 0);
    QCOMPARE(config_->ShowASCII(), 0);
    // Going back to ANSI does not bring back the Automatic that was set before DOS was chosen; the
    // encoding becomes Windows-1252.
    QCOMPARE(config_->TextEncoding(), text::EncodingChoice::Windows1252);

    // A choice made and cancelled is not stored.
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  Find<QComboBox>(&sheet, options::EncodingCombo)
                      ->setCurrentIndex(static_cast<int>(text::EncodingChoice::Utf8));
              },
              options::CancelButton);
    QCOMPARE(config_->TextEncoding(), text::EncodingChoice::Windows1252);
}

// The rule behind the rows: the DOS radio is on exactly when the encoding is DOS. Picking another
// encoding moves the radio to ANSI. Clicking ANSI changes the encoding only if it was DOS, and
// then to Windows-1252; with UTF-8 stored, the same click leaves UTF-8.
void OptionsSheetTest::theEncodingComboAndTheFormatRadiosFollowEachOther_data() {
    using text::EncodingChoice;
    QTest::addColumn<EncodingChoice>("stored");
    QTest::addColumn<int>("picked");   // the combo entry chosen; -1 none
    QTest::addColumn<int>("clicked");  // the radio clicked; 0 none
    QTest::addColumn<EncodingChoice>("shown");
    QTest::addColumn<bool>("dosRadio");
    const int none = -1;
    // The combo lists its entries in the order of the enumeration, so a choice cast to int is its
    // index. A new encoding has to keep both in step.
    const auto entry = [](EncodingChoice choice) { return static_cast<int>(choice); };
    QTest::newRow("shown as stored")
        << EncodingChoice::Utf8 << none << 0 << EncodingChoice::Utf8 << false;
    QTest::newRow("stored DOS shows on both")
        << EncodingChoice::Dos << none << 0 << EncodingChoice::Dos << true;
    QTest::newRow("DOS in the combo selects the DOS radio")
        << EncodingChoice::Automatic << entry(EncodingChoice::Dos) << 0 << EncodingChoice::Dos
        << true;
    QTest::newRow("the DOS radio sets the combo to DOS")
        << EncodingChoice::Utf8 << none << options::AsciiRadio << EncodingChoice::Dos << true;
    QTest::newRow("the ANSI radio after DOS gives Windows-1252")
        << EncodingChoice::Dos << none << options::AnsiRadio << EncodingChoice::Windows1252
        << false;
    QTest::newRow("the ANSI radio keeps UTF-8")
        << EncodingChoice::Utf8 << none << options::AnsiRadio << EncodingChoice::Utf8 << false;
    QTest::newRow("Automatic after DOS selects ANSI")
        << EncodingChoice::Dos << entry(EncodingChoice::Automatic) << 0 << EncodingChoice::Automatic
        << false;
    QTest::newRow("UTF-8 after DOS selects ANSI")
        << EncodingChoice::Dos << entry(EncodingChoice::Utf8) << 0 << EncodingChoice::Utf8 << false;
    QTest::newRow("Windows-1252 after DOS selects ANSI")
        << EncodingChoice::Dos << entry(EncodingChoice::Windows1252) << 0
        << EncodingChoice::Windows1252 << false;
}

// Checks the pair twice, first on the controls while the sheet is open and then in the
// configuration after OK. For "the ANSI radio after DOS", the stored value is Dos, nothing is
// picked and ANSI is clicked; the combo must then show Windows-1252, and after OK both format
// flags must be 0.
void OptionsSheetTest::theEncodingComboAndTheFormatRadiosFollowEachOther() {
    QFETCH(text::EncodingChoice, stored);
    QFETCH(int, picked);
    QFETCH(int, clicked);
    QFETCH(text::EncodingChoice, shown);
    QFETCH(bool, dosRadio);
    config_->SetTextEncoding(stored);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  QComboBox* combo = Find<QComboBox>(&sheet, options::EncodingCombo);
                  QRadioButton* dos = Find<QRadioButton>(&sheet, options::AsciiRadio);
                  QRadioButton* ansi = Find<QRadioButton>(&sheet, options::AnsiRadio);
                  // At most one of the two actions applies in a row: -1 skips the combo and 0
                  // skips the click. If neither applies, the row tests that the page shows the
                  // stored value and that OK writes it back unchanged.
                  if (picked >= 0) combo->setCurrentIndex(picked);
                  if (clicked != 0)
                      QTest::mouseClick(Find<QRadioButton>(&sheet, clicked), Qt::LeftButton);
                  QCOMPARE(combo->currentIndex(), static_cast<int>(shown));
                  QCOMPARE(dos->isChecked(), dosRadio);
                  QCOMPARE(ansi->isChecked(), !dosRadio);
              },
              options::OkButton);
    QCOMPARE(config_->TextEncoding(), shown);
    QCOMPARE(config_->SearchASCII(), dosRadio ? 1 : 0);
    QCOMPARE(config_->ShowASCII(), dosRadio ? 1 : 0);
}

// The label and the word for Automatic are translated; the names of the three encodings are the
// same in both languages. The entries are listed in combo order, so the rows also pin that order.
void OptionsSheetTest::theEncodingComboSpeaksTheTablesLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("English") << app::English << QStringLiteral("Text encoding")
                             << QStringList{"Automatic", "UTF-8", "Windows-1252", "DOS"};
    QTest::newRow("German") << app::German << QStringLiteral("Textkodierung")
                            << QStringList{"Automatisch", "UTF-8", "Windows-1252", "DOS"};
}

// Builds the General page by itself, without the sheet, because only its texts matter here. The
// language has to be set before the page is made and filled by InitPage(); cleanup() sets it back
// to English.
void OptionsSheetTest::theEncodingComboSpeaksTheTablesLanguage() {
    QFETCH(int, language);
    QFETCH(QString, label);
    QFETCH(QStringList, entries);
    app::SetLanguage(language);
    options::CDlgOption page(*config_);
    page.InitPage();
    QCOMPARE(Find<QLabel>(&page, 264)->text(), label);
    QComboBox* combo = Find<QComboBox>(&page, options::EncodingCombo);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    QCOMPARE(shown, entries);
}

// The rows pin how the count is read back. Text that holds no number gives 0, not the old 25, and
// so does -3. Six typed nines come back as 99999, five digits. The limit applies to typing alone:
// a stored 2147483647 is shown in full with its ten digits, without padding, and survives OK.
void OptionsSheetTest::saveCountReadBack_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");  // a null text: left as shown
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("expected");
    QTest::newRow("typed number") << 25 << QStringLiteral("7") << QStringLiteral("   25") << 7;
    QTest::newRow("letters") << 25 << QStringLiteral("abc") << QStringLiteral("   25") << 0;
    QTest::newRow("blanks") << 25 << QStringLiteral("   ") << QStringLiteral("   25") << 0;
    QTest::newRow("nothing") << 25 << QStringLiteral("") << QStringLiteral("   25") << 0;
    QTest::newRow("zero") << 25 << QStringLiteral("0") << QStringLiteral("   25") << 0;
    QTest::newRow("five nines") << 25 << QStringLiteral("999999") << QStringLiteral("   25")
                                << 99999;
    QTest::newRow("minus") << 25 << QStringLiteral("-3") << QStringLiteral("   25") << 0;
    QTest::newRow("huge, untouched")
        << 2147483647 << QString() << QStringLiteral("2147483647") << 2147483647;
}

void OptionsSheetTest::saveCountReadBack() {
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, expected);
    config_->SetSaveCount(stored);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  QLineEdit* edit = Find<QLineEdit>(&sheet, options::SaveCountEdit);
                  QCOMPARE(edit->text(), shown);
                  // Leaves only this lambda: withSheet() still presses OK, so the untouched text
                  // is read back and compared below. A null text is not the same as an empty one,
                  // which goes on and clears the field.
                  if (typed.isNull()) return;
                  // As the user types: select everything and type over it.
                  edit->setFocus();
                  edit->selectAll();
                  // keyClicks() with an empty text sends no key at all, so the selected number
                  // would stay; Delete removes it. With any other text the first key replaces the
                  // selection.
                  if (typed.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
                  QTest::keyClicks(edit, typed);
              },
              options::OkButton);
    QCOMPARE(config_->SaveCount(), expected);
}

// Each row pairs one edit with a test of the stored setting. The test must be false for the start
// values that anyChangeOnTheGeneralPageEnablesApply() and init() set, and true once Apply has
// stored the edit; a new control on the page needs a row here and, if its default could already
// match, a start value there.
void OptionsSheetTest::anyChangeOnTheGeneralPageEnablesApply_data() {
    using Change = std::function<void(options::CPSOption&)>;
    using Stored = std::function<bool(const settings::CQsConfig&)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<Stored>("stored");
    const auto click = [](int control) {
        return Change([control](options::CPSOption& sheet) {
            QAbstractButton* button = Find<QAbstractButton>(&sheet, control);
            // Clicks near the left edge, where the mark of a check box or radio button is. These
            // buttons react only on their mark and text, so a click in the middle of a wide one
            // with a short text would miss.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        });
    };
    // Changes a control by one key press, counted from the start values of the test: Down moves
    // the combo from Automatic to UTF-8, Right moves the priority from 2 to 3, Up moves the
    // threads from 0 to 1.
    const auto key = [](int control, Qt::Key key) {
        return Change([control, key](options::CPSOption& sheet) {
            QWidget* widget = gui::FindControl(&sheet, control);
            widget->setFocus();
            QTest::keyClick(widget, key);
        });
    };
    QTest::newRow("save to the current folder")
        << click(options::SaveActDirBox)
        << Stored([](const settings::CQsConfig& c) { return c.SaveActDir() == 1; });
    QTest::newRow("number to save") << Change([](options::CPSOption& sheet) {
        QLineEdit* edit = Find<QLineEdit>(&sheet, options::SaveCountEdit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("7"));
    }) << Stored([](const settings::CQsConfig& c) { return c.SaveCount() == 7; });
    QTest::newRow("DOS format") << click(options::AsciiRadio)
                                << Stored([](const settings::CQsConfig& c) {
                                       return c.SearchASCII() == 1 && c.ShowASCII() == 1;
                                   });
    QTest::newRow("text encoding")
        << key(options::EncodingCombo, Qt::Key_Down) << Stored([](const settings::CQsConfig& c) {
               return c.TextEncoding() == text::EncodingChoice::Utf8;
           });
    QTest::newRow("priority") << key(options::PriorityBar, Qt::Key_Right)
                              << Stored([](const settings::CQsConfig& c) {
                                     return c.Priority() == 3;
                                 });
    QTest::newRow("language") << click(options::GermanRadio)
                              << Stored([](const settings::CQsConfig& c) {
                                     // Choosing German is stored as 0. init() has set the
                                     // configuration to English, so the test is false before
                                     // Apply.
                                     return c.Language() == 0;
                                 });
    QTest::newRow("search threads")
        << key(options::ThreadsSpin, Qt::Key_Up)
        << Stored([](const settings::CQsConfig& c) { return c.SearchThreads() == 1; });
    QTest::newRow("syntax colouring")
        << click(options::HilightingBox)
        << Stored([](const settings::CQsConfig& c) { return c.UseHilighting() == 0; });
    QTest::newRow("focus colour") << click(options::UseFocusBox)
                                  << Stored([](const settings::CQsConfig& c) {
                                         return c.UseFocus() == 1;
                                     });
}

// Follows one edit through the whole life of the Apply button: disabled after filling, enabled by
// the edit with nothing stored yet, then stored by Apply and disabled again. The sheet is closed
// by withSheet()'s default, Cancel, which must not undo what Apply has stored.
void OptionsSheetTest::anyChangeOnTheGeneralPageEnablesApply() {
    using Change = std::function<void(options::CPSOption&)>;
    using Stored = std::function<bool(const settings::CQsConfig&)>;
    QFETCH(Change, change);
    QFETCH(Stored, stored);
    // Fixed start values, so that each edit of the data rows is a real change; UseFocus at 0, for
    // example, lets one click make it 1.
    config_->SetSaveActDir(0);
    config_->SetSaveCount(20);
    config_->SetSearchASCII(0);
    config_->SetTextEncoding(text::EncodingChoice::Automatic);
    config_->SetPriority(2);
    config_->SetSearchThreads(0);
    config_->SetUseHilighting(1);
    config_->SetUseFocus(0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  // Filling the page is no change.
                  QVERIFY(!sheet.Button(options::ApplyButton).isEnabled());
                  change(sheet);
                  QVERIFY(sheet.Button(options::ApplyButton).isEnabled());
                  QVERIFY(!stored(*config_));
                  QTest::mouseClick(&sheet.Button(options::ApplyButton), Qt::LeftButton);
                  QVERIFY(stored(*config_));
                  QVERIFY(!sheet.Button(options::ApplyButton).isEnabled());
              });
    // Cancel afterwards keeps what Apply stored.
    QVERIFY(stored(*config_));
}

// Edits two pages and presses Apply once, with the Fonts page on view. The edit on the General
// page must be stored as well, and the result window opened beforehand must take the new fonts
// while the sheet is still up.
void OptionsSheetTest::applyStoresEveryShownPageAndTheSheetStays() {
    results::CResultDialog* window = search();
    QVERIFY(window != nullptr);
    const settings::LogFont oldViewer = config_->Font();
    config_->SetUseFocus(0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  // An edit on the General page waits for Apply.
                  Find<QCheckBox>(&sheet, options::UseFocusBox)->setChecked(true);
                  ShowPage(sheet, options::FontsPage);
                  options::CPPFont& fonts = sheet.Fonts();
                  // Stands in for the font dialog, which would be modal and block the test. Its
                  // return value plays the part of the dialog's button: true for OK, false for
                  // Cancel. It also switches underlining on, to show further down that this is not
                  // taken over.
                  fonts.SetFontChooser([](QWidget*, QFont& font) {
                      font.setPixelSize(23);
                      font.setUnderline(true);
                      return true;
                  });
                  QTest::mouseClick(Find<QPushButton>(&sheet, 214), Qt::LeftButton);
                  QTest::mouseClick(Find<QPushButton>(&sheet, 215), Qt::LeftButton);
                  QCOMPARE(fonts.Sample(options::PageFont::HitList).font().pixelSize(), 23);
                  QVERIFY(sheet.Button(options::ApplyButton).isEnabled());
                  // Still 0 although the sample already shows the new font: the pages work on
                  // their own values until Apply.
                  QCOMPARE(config_->UseFocus(), 0);

                  QTest::mouseClick(&sheet.Button(options::ApplyButton), Qt::LeftButton);
                  QVERIFY(sheet.isVisible());
                  QVERIFY(!sheet.Button(options::ApplyButton).isEnabled());
                  QCOMPARE(config_->UseFocus(), 1);
                  // The height is stored negative, as in a Windows LOGFONT, where a negative value
                  // means the character height in pixels; 23 pixels therefore become -23. The
                  // underline set by the chooser is dropped.
                  QCOMPARE(config_->FoundFont().height, -23);
                  QCOMPARE(config_->FoundFont().underline, 0);
                  QVERIFY(!(config_->Font() == oldViewer));
                  // The open window has taken the fonts while the sheet is open.
                  QCOMPARE(QFontInfo(window->HitList().font()).pixelSize(), 23);
                  QCOMPARE(QFontInfo(window->Viewer().font()).pixelSize(), 23);
              });
    // Cancel afterwards keeps what Apply stored.
    QCOMPARE(config_->FoundFont().height, -23);
    QCOMPARE(config_->UseFocus(), 1);
}

// Guards the layout: the tab area is as high as its tallest page needs, and the Colours page has
// to fill it instead of keeping its own smaller size. The first check makes sure that there is
// spare room at all, as the others would prove little without it.
void OptionsSheetTest::theColoursPageUsesTheWholeTab() {
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  ShowPage(sheet, options::ColoursPage);
                  options::CPPDeltroColor& page = sheet.Colours();
                  // The General page needs more room than the colours page
                  // alone; the colours page takes the tab as it is.
                  const QWidget* stack = page.parentWidget();
                  QVERIFY(stack->height() > page.sizeHint().height());
                  QCOMPARE(page.size(), stack->size());
                  // The room goes to the list, the colour buttons keep to the bottom.
                  const QWidget* list = gui::FindControl(&page, options::CPPColor::SlotList);
                  QVERIFY(list->height() > page.sizeHint().height() / 2);
                  const QRect choose =
                      gui::FindControl(&page, options::CPPColor::ChooseGroup)->geometry();
                  // QRect::bottom() is the last row inside the rectangle, so the last row of the
                  // page is height() - 1. For a page 400 high and a group ending at row 397 the
                  // gap is 2; up to 4 are allowed. The geometry is relative to the group's parent,
                  // so this holds while the group sits directly on the page.
                  QVERIFY(page.height() - 1 - choose.bottom() <= 4);
              });
}

// Changes a check box and a font on two pages, then cancels; neither may reach the configuration.
// Along the way a cancelled font dialog is tested as well: the working font of the hit list must
// still equal the stored one.
void OptionsSheetTest::cancelStoresNothingMore() {
    const settings::LogFont oldFiles = config_->DateiFont();
    config_->SetUseFocus(0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  Find<QCheckBox>(&sheet, options::UseFocusBox)->setChecked(true);
                  ShowPage(sheet, options::FontsPage);
                  sheet.Fonts().SetFontChooser([](QWidget*, QFont& font) {
                      font.setPixelSize(31);
                      return true;
                  });
                  sheet.Fonts().ChangeFont(options::PageFont::FileList);
                  // A font dialog that is cancelled changes nothing.
                  sheet.Fonts().SetFontChooser([](QWidget*, QFont&) { return false; });
                  sheet.Fonts().ChangeFont(options::PageFont::HitList);
                  QCOMPARE(sheet.Fonts().WorkingFont(options::PageFont::HitList),
                           config_->FoundFont());
              },
              options::CancelButton);
    QCOMPARE(config_->UseFocus(), 0);
    QVERIFY(config_->DateiFont() == oldFiles);
}

// Applies a font in the middle of a search. The list must take the font without the search being
// stopped or its rows being lost, so the row count is taken before the sheet opens and compared
// after it has closed.
void OptionsSheetTest::applyWhileASearchRunsLetsItGoOn() {
    // a.c is found first; z.c is so large that the search is still reading it.
    MakeSlowFile(tree_->path("z.c"));
    FillForm(*form_, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form_->StartSearch();
    QVERIFY(window != nullptr);
    // The status bar names the file being read. Once it ends with z.c, the search is done with a.c
    // and busy with the slow file, so the row count stands still and can be compared later.
    QTRY_VERIFY(window->StatusBar().PaneText(0).endsWith(QStringLiteral("z.c")));
    const int rows = window->FileModel().rowCount();
    // The folder heading and a.c.
    QVERIFY(rows >= 2);
    withSheet([&] { window->RunCommand(results::OptionsCommand); },
              [&](options::CPSOption& sheet) {
                  ShowPage(sheet, options::FontsPage);
                  sheet.Fonts().SetFontChooser([](QWidget*, QFont& font) {
                      font.setPixelSize(19);
                      return true;
                  });
                  sheet.Fonts().ChangeFont(options::PageFont::FileList);
                  QTest::mouseClick(&sheet.Button(options::ApplyButton), Qt::LeftButton);
                  QCOMPARE(QFontInfo(window->FileList().font()).pixelSize(), 19);
                  // Checked here and again after the sheet has closed, so that neither Apply nor
                  // the closing may end the search. Both checks depend on z.c being slow enough to
                  // outlast the steps in between.
                  QVERIFY(window->SearchRunning());
              });
    QVERIFY(window->SearchRunning());
    QCOMPARE(window->FileModel().rowCount(), rows);
    window->CancelSearch();
    QVERIFY(WaitForSearchEnd(*window));
    QCOMPARE(window->StatusBar().PaneText(0), QStringLiteral("Search aborted !"));
    // The abort may still add rows for what was found in z.c, but it must not remove any.
    QVERIFY(window->FileModel().rowCount() >= rows);
}

// Follows a colour from the Colours page to the pixels of an open list: the probe point must keep
// its colour until Apply and be red right after it.
void OptionsSheetTest::applyRepaintsTheRowsOfAnOpenWindow() {
    results::CResultDialog* window = search();
    QVERIFY(window != nullptr);
    results::FileListView& list = window->FileList();
    // Row 0 is the folder heading, painted in the folders' slot; a point at
    // the row's right end shows its background.
    const QRect heading = list.visualRect(window->FileModel().index(0, 0));
    const QPoint probe(list.viewport()->width() - 3, heading.center().y());
    const QColor before = list.viewport()->grab().toImage().pixelColor(probe);
    // The colour table holds palette indexes, not RGB values, so red is looked up first. The index
    // serves twice: as the offset of the colour button to click and as the background value
    // expected in the table.
    const int red = config_->Palette().FindColor(settings::Rgb(255, 0, 0));
    QVERIFY(red >= 0);
    // If the heading were red from the start, the check after Apply would prove nothing.
    QVERIFY(before != QColor(255, 0, 0));
    withSheet([&] { emit list.menuCommand(results::ChangeFileListColors); },
              [&](options::CPSOption& sheet) {
                  options::CPPDeltroColor& page = sheet.Colours();
                  // The file list opens the page with no slot selected, so one has to be chosen
                  // first. The steps then go in the order of the page: the slot, its background
                  // rather than its text, the colour, and the button that assigns the colour to
                  // the slot.
                  Find<QListWidget>(&page, options::CPPColor::SlotList)
                      ->setCurrentRow(settings::FolderRowSlot);
                  QTest::mouseClick(Find<QRadioButton>(&page, options::CPPColor::BackgroundRadio),
                                    Qt::LeftButton);
                  QTest::mouseClick(
                      gui::FindControl(&page, options::CPPColor::FirstColorButton + red),
                      Qt::LeftButton);
                  QTest::mouseClick(Find<QPushButton>(&page, options::CPPColor::UseColorButton),
                                    Qt::LeftButton);
                  QVERIFY(sheet.Button(options::ApplyButton).isEnabled());
                  // Nothing reaches the window before Apply.
                  QCOMPARE(list.viewport()->grab().toImage().pixelColor(probe), before);
                  QTest::mouseClick(&sheet.Button(options::ApplyButton), Qt::LeftButton);
                  QCOMPARE(config_->ColorTable()[settings::FolderRowSlot].background, red);
                  QCOMPARE(list.viewport()->grab().toImage().pixelColor(probe), QColor(255, 0, 0));
              });
}

// Two visits: the first stores German with OK, the second looks at the result. The captions of the
// first two tabs follow the stored language, whereas the title, the buttons and the page texts
// follow the language of the process, which OK must leave at English.
void OptionsSheetTest::aNewLanguageChangesOnlyTwoTabCaptions() {
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  Find<QRadioButton>(&sheet, options::GermanRadio)->setChecked(true);
              },
              options::OkButton);
    QCOMPARE(config_->Language(), 0);
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  QCOMPARE(sheet.Tabs().tabText(0), QStringLiteral("Allgemein"));
                  QCOMPARE(sheet.Tabs().tabText(1), QStringLiteral("Farben"));
                  QCOMPARE(sheet.Tabs().tabText(2), QStringLiteral("Fonts"));
                  // Every other text stays in the language of this run.
                  QCOMPARE(sheet.windowTitle(), QStringLiteral("Options"));
                  QCOMPARE(sheet.Button(options::CancelButton).text(), QStringLiteral("Cancel"));
                  QCOMPARE(Find<QRadioButton>(&sheet, options::GermanRadio)->text(),
                           QStringLiteral("German"));
              });
    QCOMPARE(app::Language(), app::English);
}

// Collects the object names of the widgets for which help is asked. The Help button asks for the
// page on view and F1 for the control with the focus, so doing both on two pages gives four names
// in a fixed order.
void OptionsSheetTest::helpAndF1AskForTheTopicOfThePageAndControl() {
    QStringList asked;
    gui::SetContextHelpHandler([&asked](QWidget* widget) {
        asked << (widget != nullptr ? widget->objectName() : QString());
    });
    withSheet([&] { form_->RunCommand(app::OptionsButton); },
              [&](options::CPSOption& sheet) {
                  // F1 is a shortcut of the sheet's window, which takes keys
                  // only once it is active; on a busy machine that comes late.
                  sheet.activateWindow();
                  QVERIFY(QTest::qWaitForWindowActive(&sheet));
                  QCOMPARE(sheet.Button(options::HelpButton).text(), QStringLiteral("Help"));
                  QCOMPARE(sheet.Button(options::ApplyButton).text(), QStringLiteral("Apply"));
                  QTest::mouseClick(&sheet.Button(options::HelpButton), Qt::LeftButton);
                  QWidget* encoding = gui::FindControl(&sheet, options::EncodingCombo);
                  encoding->setFocus();
                  QTest::keyClick(encoding, Qt::Key_F1);
                  ShowPage(sheet, options::FontsPage);
                  QTest::mouseClick(&sheet.Button(options::HelpButton), Qt::LeftButton);
                  QWidget* button = gui::FindControl(&sheet, 213);
                  button->setFocus();
                  QTest::keyClick(button, Qt::Key_F1);
              });
    // The handler is global and refers to the local list, so it has to be taken out before this
    // function returns. No check between setting and removing it may return from this function;
    // those inside the lambda leave only the lambda.
    gui::SetContextHelpHandler({});
    // In order: Help on the General page, F1 on the encoding combo, Help on the Fonts page, F1 on
    // its button 213. The number in each name is that of the page or control.
    QCOMPARE(asked, (QStringList{"dlg_125", "ctl_265", "dlg_225", "ctl_213"}));
}

// The class is visible in this file alone, so the test runner gets its object through this
// function as a plain QObject, which is all that QTest needs to find the slots. The caller owns
// it.
std::unique_ptr<QObject> MakeOptionsSheetTest() {
    return std::make_unique<OptionsSheetTest>();
}

}  // namespace gui_tests

#include "options_sheet_test.moc"
