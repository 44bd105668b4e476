// Saving and printing the results of a result window: the output dialog's
// defaults and rules, the question before a file is overwritten, the text
// file as the result text writer writes it, failures, and printed pages
// (to PDF, looked at as images and read back as text), their columns fitted
// to the page.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/base/text_table.h"
#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/icon_button.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/dlg_print.h"
#include "gui/results/file_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_output.h"
#include "gui/results/result_printer.h"
#include "gui/viewer/painted_line.h"
#include "gui/window_fixtures.h"
#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

// Calls `handle` once with the next modal window of type T, when it shows.
template <typename T>
void OnNextModal(std::function<void(T*)> handle) {
    // The calls that open a dialog block in their own event loop, so the handler must be armed
    // before such a call and runs from inside it. Handlers may capture locals of the test by
    // reference only because the dialog shows and closes before those locals go out of scope.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        // Another window type on top, or none, gives null here and the timer simply tries again 10
        // ms later.
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget == nullptr || !widget->isVisible()) return;
        // The timer is stopped before `handle` runs: `handle` may open a message box with an event
        // loop of its own, and a timer still running would call it a second time. deleteLater is
        // needed because the lambda, and the `handle` it holds, belong to the timer whose signal
        // is being served.
        timer->stop();
        timer->deleteLater();
        handle(widget);
    });
    timer->start();
}

// Calls `handle` with the modal window of type T on every tick while one
// shows: a file dialog may take a selection only once its folder is read.
template <typename T>
void WhileModal(std::function<void(T*)> handle) {
    // Unlike OnNextModal this timer keeps running during `handle`, so an accept the dialog ignored
    // is repeated on the next tick. It looks through the top-level windows by type and visibility,
    // and the last match is the one handled.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // Tells "not shown yet" from "already closed": without it the first tick before the dialog
    // opens would end the timer. It is shared because a lambda that is not mutable cannot change
    // its own copy.
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, seen] {
        T* widget = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<T*>(top); candidate != nullptr && top->isVisible())
                widget = candidate;
        if (widget != nullptr) {
            *seen = true;
            handle(widget);
        } else if (*seen) {
            // Seen once and now gone: the dialog has closed, so the timer ends and leaves later
            // dialogs of this type alone.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Finds a control by its number and casts it. A control of another class gives null, and the
// callers dereference the result at once, so T must match the control's real class.
template <typename T>
T* Control(QWidget* dialog, int number) {
    return qobject_cast<T*>(gui::FindControl(dialog, number));
}

// A click on the control's indicator or the start of its text, where a wide
// radio button or check box takes it.
void Click(QWidget* dialog, int number) {
    QWidget* control = gui::FindControl(dialog, number);
    // The click lands 8 pixels in, or in the middle of a control narrower than 16: a width of 200
    // gives x = 8, a width of 10 gives x = 5. The centre of a stretched radio button can lie
    // beyond its text, where Qt does not count a click as a hit.
    QTest::mouseClick(control, Qt::LeftButton, {},
                      QPoint(std::min(8, control->width() / 2), control->height() / 2));
}

// Answers the next message box with `button` and keeps its text.
void AnswerNext(QMessageBox::StandardButton button, QString* text) {
    // `text` is written when the box shows, after AnswerNext has returned, so it must point to a
    // string that lives until then. Pass null when the wording does not matter.
    OnNextModal<QMessageBox>([button, text](QMessageBox* box) {
        // The text is taken before the click, since the click closes the box.
        if (text != nullptr) *text = box->text();
        box->button(button)->click();
    });
}

std::string ReadBytes(const QString& path) {
    std::string bytes;
    platform::ReadWholeFile(path.toStdString(), bytes);
    return bytes;
}

// The controls whose enabling the rules set, in this order.
constexpr int RuledControls[] = {
    results::SampleText,  results::ChangeFontButton, results::ChangePrinterButton,
    results::PrinterName, results::ChangeFileButton, results::FileName,
    results::RowBox,      results::ColumnBox,        results::LineBox,
    results::MarkGrayBox,
};

// '1' for each enabled control of RuledControls, '0' for each disabled one.
QString Enabled(QWidget* dialog) {
    // Each position in the string stands for one entry of RuledControls, so reordering or
    // extending that array changes what every expected string in the tests means.
    QString states;
    for (const int control : RuledControls)
        states += gui::FindControl(dialog, control)->isEnabled() ? '1' : '0';
    return states;
}

// Runs a command-line tool and returns what it wrote to standard output, read as UTF-8. A tool
// that does not start or takes longer than 20 seconds gives an empty string, on which the callers'
// searches for expected text then fail.
QString RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Each test gets a fresh configuration, a small source tree and an empty temporary folder. Dialogs
// opened by a result window block, so tests arm OnNextModal, WhileModal or AnswerNext first and
// then trigger the command; dialogs made by dialog() are only shown, so the test body clicks in
// them directly. As the class is defined in a .cpp file, its Qt meta-object code has to be
// included at the end of it.
class OutputDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and before every data row. A search for "main"
    // in *.c finds src/main.c and src/util.c but not doc/readme.c.
    void init() {
        app::SetLanguage(app::English);
        config_ = MakeWindowConfig();
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("src/main.c", "int main(void)\r\n{\r\n\treturn main_loop();\r\n}\r\n");
        tree_->file("src/util.c", "// main helpers\nstatic int x;\n");
        tree_->file("doc/readme.c", "nothing here\n");
        folder_ = std::make_unique<QTemporaryDir>();
        // The choices of an accepted dialog outlive that dialog, so without this a test would open
        // on whatever an earlier one had confirmed, and each expectation of default choices would
        // depend on the order of the tests.
        results::ForgetOutputChoices();
    }
    void cleanup() {
        // The form was built on *config_, so it has to go before the configuration does.
        form_.reset();
        // The language is a setting of the whole program, not of the form; a German row would
        // otherwise carry over into whatever runs next.
        app::SetLanguage(app::English);
        tree_.reset();
        config_.reset();
        folder_.reset();
    }

    void theDialogOpensOnTheButtonsChoiceWithEveryOptionOn_data();
    void theDialogOpensOnTheButtonsChoiceWithEveryOptionOn();
    void destinationAndContentSwitchTheControls();
    void anExistingFileIsReplacedOnlyAfterYes();
    void theChangeButtonsTakeWhatTheirDialogsChoose();
    void theFileAndContentChoicesOfAnOkAreKeptForTheRun();
    void savedFilesHoldWhatTheWriterWritesForTheListsRows_data();
    void savedFilesHoldWhatTheWriterWritesForTheListsRows();
    void aFailedSaveSaysWhyAndAFolderKeepsTheDialogOpen();
    void aListOfThreePagesPrintsThreePagesWithHeadsAndGreyMarks();
    void aLongRowPrintsEveryChosenColumnInsideThePage_data();
    void aLongRowPrintsEveryChosenColumnInsideThePage();
    void aHitLineShortenedToItsWidthKeepsItsHit_data();
    void aHitLineShortenedToItsWidthKeepsItsHit();
    void thePrintButtonPrintsTheWindowsListToPdf();
    void aCancelledPrintLeavesTheOldPdfAsItWas();

private:
    // Runs a complete search through the main form and returns its result window, or null when no
    // window opened or the search did not end in time. Callers must check for null and must not
    // delete the window.
    results::CResultDialog* search(const QString& text, int language) {
        // Set before the form and the result window are made, so that both are built in the row's
        // language.
        app::SetLanguage(language);
        // Kept in a member because the window is used long after this function returns.
        form_ = std::make_unique<app::CQsDialog>(*config_);
        ShowForm(*form_);
        FillForm(*form_, "*.c", text, QString::fromStdString(tree_->root()));
        results::CResultDialog* window = form_->StartSearch();
        if (window == nullptr || !WaitForSearchEnd(*window)) return nullptr;
        return window;
    }
    std::unique_ptr<results::CDlgPrint> dialog(bool toPrinter) {
        // The folder passed last is where the default file names land, which keeps unchanged
        // defaults such as deltro.pdf inside the temporary folder.
        auto dialog = std::make_unique<results::CDlgPrint>(*config_, toPrinter,
                                                           folder_->path().toStdString());
        // show() returns at once, unlike exec(), so the caller can click and read the controls
        // without a timer.
        dialog->show();
        return dialog;
    }
    QString path(const QString& name) const { return folder_->path() + "/" + name; }

    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<QTemporaryDir> folder_;
    // Null unless the test called search(). Declared after config_, so even plain member
    // destruction takes the form down first.
    std::unique_ptr<app::CQsDialog> form_;
};

// The button pressed decides the destination, so the save row expects the file radio button and
// the print row the printer one. The second row also covers the German texts.
void OutputDialogTest::theDialogOpensOnTheButtonsChoiceWithEveryOptionOn_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("save, English")
        << results::SaveCommand << app::English << "Print / Write Search Hits";
    QTest::newRow("print, German")
        << results::PrintCommand << app::German << "Ausgabe der Suchergebnisse";
}

void OutputDialogTest::theDialogOpensOnTheButtonsChoiceWithEveryOptionOn() {
    QFETCH(int, command);
    QFETCH(int, language);
    QFETCH(QString, caption);
    results::CResultDialog* window = search("main", language);
    QVERIFY(window != nullptr);
    const bool toPrinter = command == results::PrintCommand;
    // Set by the handler. If the dialog never opened, none of the checks inside the handler would
    // run, and only this flag makes the test fail.
    bool seen = false;
    OnNextModal<results::CDlgPrint>([&](results::CDlgPrint* dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(Control<QRadioButton>(dialog, results::PrinterRadio)->isChecked(), toPrinter);
        QCOMPARE(Control<QRadioButton>(dialog, results::FileRadio)->isChecked(), !toPrinter);
        QVERIFY(Control<QRadioButton>(dialog, results::NamesAndHitsRadio)->isChecked());
        for (const int box :
             {results::WithPathBox, results::HitCountBox, results::SizeBox, results::LastWriteBox,
              results::CreationBox, results::RowBox, results::ColumnBox, results::LineBox,
              results::MarkGrayBox, results::WithHeadBox})
            QVERIFY(Control<QCheckBox>(dialog, box)->isChecked());
        // The result window proposes the program's current folder, not the folder searched.
        // cleanPath matters when that folder is the root: "/" + "/deltro.fnd" would otherwise hold
        // a double slash.
        const QString current = QString::fromStdString(platform::CurrentFolder());
        QCOMPARE(Control<QLineEdit>(dialog, results::FileName)->text(),
                 QDir::cleanPath(current + "/deltro.fnd"));
        // With a printer installed the field depends on the machine, so it is compared only when
        // the PDF file stands in for one.
        if (!results::PrintersInstalled()) {
            const QString label = language == app::German ? "PDF-Datei: " : "PDF file: ";
            QCOMPARE(Control<QLineEdit>(dialog, results::PrinterName)->text(),
                     label + QDir::cleanPath(current + "/deltro.pdf"));
        }
        QCOMPARE(Control<QPushButton>(dialog, results::PrintCancelButton)->text(),
                 language == app::German ? "Abbrechen" : "Cancel");
        QCOMPARE(dialog->printFont().faceName, config_->DateiFont().faceName);
        // Rejecting ends the dialog's event loop, which lets the click that opened it return, and
        // nothing is printed or saved.
        dialog->reject();
    });
    QTest::mouseClick(&window->ToolButton(command), Qt::LeftButton);
    QVERIFY(seen);
}

void OutputDialogTest::destinationAndContentSwitchTheControls() {
    auto shown = dialog(true);
    QWidget* d = shown.get();
    // Sample, font, printer, printer name, file button, file name, row, column, line, grey.
    QCOMPARE(Enabled(d), QString("1111001111"));
    // Two rules meet in these strings. The destination switches the first six controls, the
    // content switches row, column and line, and grey marking needs both the printer and hit
    // lines: it is '1' only in the strings for the printer with names and hits.
    Click(d, results::FileRadio);
    QCOMPARE(Enabled(d), QString("0000111110"));
    Click(d, results::NamesOnlyRadio);
    QCOMPARE(Enabled(d), QString("0000110000"));
    Click(d, results::PrinterRadio);
    // Marking hits has no hit lines to mark.
    QCOMPARE(Enabled(d), QString("1111000000"));
    Click(d, results::NamesAndHitsRadio);
    QCOMPARE(Enabled(d), QString("1111001111"));
    // A disabled box keeps its state and is read like any other.
    Click(d, results::MarkGrayBox);
    // The grey box was cleared while it was still enabled; switching to the file now disables it.
    // Its cleared state must survive that and reach options() below.
    Click(d, results::FileRadio);
    // No answer is armed for this OK: the default file does not exist in the fresh folder, so no
    // question about overwriting comes up.
    Click(d, results::PrintOkButton);
    QCOMPARE(shown->result(), int(QDialog::Accepted));
    QVERIFY(!shown->toPrinter());
    QVERIFY(!shown->options().markGray);
    QVERIFY(shown->options().showRow);
}

void OutputDialogTest::anExistingFileIsReplacedOnlyAfterYes() {
    const QString existing = path("old.fnd");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    auto shown = dialog(false);
    shown->SetOutputPath(existing.toStdString());
    // Clears a box that starts ticked, so that after No the kept choice can be told from a dialog
    // that went back to its defaults.
    Click(shown.get(), results::LastWriteBox);
    QString question;
    // Must be armed before the click on OK, as that click does not return until the question is
    // answered.
    AnswerNext(QMessageBox::No, &question);
    Click(shown.get(), results::PrintOkButton);
    QCOMPARE(question, "The file " + existing + " will be overwritten !! Continue ?");
    // No keeps the dialog open with its choices.
    QVERIFY(shown->isVisible());
    QVERIFY(!Control<QCheckBox>(shown.get(), results::LastWriteBox)->isChecked());
    QCOMPARE(shown->outputPath(), existing.toStdString());
    // Asking the question and answering No must not have touched the file.
    QCOMPARE(ReadBytes(existing), std::string("keep me"));
    AnswerNext(QMessageBox::Yes, nullptr);
    Click(shown.get(), results::PrintOkButton);
    QCOMPARE(shown->result(), int(QDialog::Accepted));
    QVERIFY(!shown->options().showLastWrite);
    // Still ticked, so clearing the last write box did not affect its neighbour.
    QVERIFY(shown->options().showCreation);
}

void OutputDialogTest::theChangeButtonsTakeWhatTheirDialogsChoose() {
    auto shown = dialog(false);
    const QString chosen = path("chosen.fnd");
    // The name is typed and accepted again on every tick until the file dialog closes, because an
    // accept that comes too early is ignored. "fileNameEdit" is the object name of the name field
    // in Qt's own file dialog.
    WhileModal<QFileDialog>([chosen](QFileDialog* files) {
        // Typed into the name field, as a user gives a name.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(chosen);
        // QFileDialog makes accept() protected, while QDialog has it public. The cast only gets
        // past the access check; the call is virtual and still runs the file dialog's version.
        static_cast<QDialog*>(files)->accept();
    });
    Click(shown.get(), results::ChangeFileButton);
    QCOMPARE(shown->outputPath(), chosen.toStdString());
    QCOMPARE(Control<QLineEdit>(shown.get(), results::FileName)->text(), chosen);

    // The font button is disabled while the file is the destination, and a disabled button ignores
    // clicks.
    Click(shown.get(), results::PrinterRadio);
    OnNextModal<QFontDialog>([](QFontDialog* fonts) {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setBold(true);
        fonts->setCurrentFont(font);
        fonts->accept();
    });
    Click(shown.get(), results::ChangeFontButton);
    QCOMPARE(QString::fromStdString(shown->printFont().faceName), QStringLiteral("DejaVu Serif"));
    // Bold is 700 on the usual weight scale; the limit of 600 also accepts a semi-bold weight.
    QVERIFY(shown->printFont().weight >= 600);
    // The sample shows the face and style that will print, at the size it prints in.
    const QFont sample = Control<QLabel>(shown.get(), results::SampleText)->font();
    QCOMPARE(sample.family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(sample.bold());
    QCOMPARE(sample.pointSize(), 10);

    if (results::PrintersInstalled()) return;
    // Without a printer the print dialog offers the PDF file, and its OK keeps it.
    OnNextModal<QPrintDialog>([](QPrintDialog* print) { print->accept(); });
    Click(shown.get(), results::ChangePrinterButton);
    QCOMPARE(shown->printer().outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(shown->printer().outputFileName(), path("deltro.pdf"));
    QCOMPARE(Control<QLineEdit>(shown.get(), results::PrinterName)->text(),
             "PDF file: " + path("deltro.pdf"));
}

void OutputDialogTest::theFileAndContentChoicesOfAnOkAreKeptForTheRun() {
    const QString chosen = path("kept.fnd");
    {
        // The inner block destroys this dialog before the next ones are made, so what they show
        // cannot come from a dialog still alive.
        auto shown = dialog(false);
        shown->SetOutputPath(chosen.toStdString());
        Click(shown.get(), results::SizeBox);
        Click(shown.get(), results::WithHeadBox);
        Click(shown.get(), results::NamesOnlyRadio);
        Click(shown.get(), results::PrintOkButton);
        QCOMPARE(shown->result(), int(QDialog::Accepted));
    }
    // The next dialog, of any window, opens on them; the printer too.
    for (const bool toPrinter : {false, true}) {
        // Given another folder than the first dialog on purpose: the kept path must win over a
        // default built from this folder.
        results::CDlgPrint next(*config_, toPrinter, tree_->root());
        next.show();
        QCOMPARE(Control<QLineEdit>(&next, results::FileName)->text(), chosen);
        QVERIFY(!Control<QCheckBox>(&next, results::SizeBox)->isChecked());
        QVERIFY(!Control<QCheckBox>(&next, results::WithHeadBox)->isChecked());
        // Was not clicked, so it must still be ticked: the boxes are kept one by one, not reset as
        // a group.
        QVERIFY(Control<QCheckBox>(&next, results::LastWriteBox)->isChecked());
        QVERIFY(Control<QRadioButton>(&next, results::NamesOnlyRadio)->isChecked());
        // The rules still hold for what it opens on.
        QVERIFY(!gui::FindControl(&next, results::RowBox)->isEnabled());
        QVERIFY(!gui::FindControl(&next, results::MarkGrayBox)->isEnabled());
        Click(&next, results::PrintCancelButton);
    }
    // A dialog cancelled keeps nothing of its own.
    {
        auto shown = dialog(false);
        // The kept state is cleared, so this click ticks the box. The checks after the block would
        // find it ticked if Cancel kept anything.
        Click(shown.get(), results::SizeBox);
        shown->SetOutputPath(path("dropped.fnd").toStdString());
        Click(shown.get(), results::PrintCancelButton);
    }
    auto last = dialog(false);
    QCOMPARE(last->outputPath(), chosen.toStdString());
    QVERIFY(!Control<QCheckBox>(last.get(), results::SizeBox)->isChecked());
    // This OK must pass without a question, which holds only as long as no kept.fnd exists:
    // accepting a dialog made by dialog() must not create the file.
    Click(last.get(), results::PrintOkButton);
    QVERIFY(!last->options().showSize);
    QVERIFY(last->options().namesOnly);
}

// Each number in `cleared` is clicked once, in order, starting from the defaults with every box
// ticked. A click on a box therefore turns it off, while a click on a radio button turns that
// choice on, which is why the option checks in the test negate the boxes but not the radio button.
void OutputDialogTest::savedFilesHoldWhatTheWriterWritesForTheListsRows_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("cleared");  ///< boxes and radio buttons clicked
    QTest::newRow("English, every option") << app::English << "MaIn" << QList<int>{};
    QTest::newRow("German, names only without path")
        << app::German << "main" << QList<int>{results::NamesOnlyRadio, results::WithPathBox};
    QTest::newRow("English, no dates, no head, no line")
        << app::English << "main"
        << QList<int>{results::LastWriteBox, results::CreationBox, results::WithHeadBox,
                      results::LineBox};
    // The placeholder row is a folder row: it shows without paths.
    QTest::newRow("German, nothing found")
        << app::German << "zzzzz" << QList<int>{results::WithPathBox};
}

void OutputDialogTest::savedFilesHoldWhatTheWriterWritesForTheListsRows() {
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QList<int>, cleared);
    results::CResultDialog* window = search(text, language);
    QVERIFY(window != nullptr);
    // The rows in the list's current order, not in the order found.
    window->FileModel().SortBy(results::SortByName);
    const QString target = path("out.fnd");
    // Filled by the handler while the dialog still exists, so the expected text can be made with
    // exactly the options that were confirmed.
    results::OutputOptions options;
    OnNextModal<results::CDlgPrint>([&](results::CDlgPrint* dialog) {
        dialog->SetOutputPath(target.toStdString());
        for (const int control : cleared) Click(dialog, control);
        Click(dialog, results::PrintOkButton);
        options = dialog->options();
    });
    // Returns after the dialog has closed and the file is written, so the file can be read
    // straight away.
    window->RunCommand(results::SaveCommand);
    // Checks that the clicks reached the options. Without it a missed click would go unnoticed, as
    // the expected text is made from the same options as the file.
    QCOMPARE(options.namesOnly, cleared.contains(results::NamesOnlyRadio));
    QCOMPARE(options.withPath, !cleared.contains(results::WithPathBox));
    QCOMPARE(options.withHead, !cleared.contains(results::WithHeadBox));

    // The expected bytes come from the same writer functions, applied to the model's rows in their
    // present order. So the test covers how the window hands over job, rows, order and options,
    // and not the format itself.
    std::string expected;
    if (options.withHead) results::AppendHead(expected, window->Job());
    const results::FileListModel& model = window->FileModel();
    for (int row = 0; row < model.rowCount(); ++row)
        results::AppendRow(expected, *model.RecordAt(row), options);
    const std::string written = ReadBytes(target);
    QVERIFY(!written.empty());
    // The whole file must match byte for byte; on a mismatch the message shows what was written.
    QVERIFY2(written == expected, written.c_str());
    if (text == "zzzzz") {
        // Looked up in the language that search() set, so the German row looks for the German
        // text.
        const std::string placeholder(app::Text(app::MessageGroup, 1241));
        QVERIFY(written.find(placeholder) != std::string::npos);
    }
}

void OutputDialogTest::aFailedSaveSaysWhyAndAFolderKeepsTheDialogOpen() {
    results::CResultDialog* window = search("main", app::English);
    QVERIFY(window != nullptr);
    QString folderMessage;
    QString fullMessage;
    // The results are noted in locals and checked after the command: a failing QVERIFY inside the
    // handler would only leave the handler.
    bool stayedOpen = false;
    OnNextModal<results::CDlgPrint>([&](results::CDlgPrint* dialog) {
        dialog->SetOutputPath(folder_->path().toStdString());
        AnswerNextMessageBox(&folderMessage);
        Click(dialog, results::PrintOkButton);
        stayedOpen = dialog->isVisible();
        // A Linux device that can be opened for writing but fails every write as if the disk were
        // full, which gives a real write error without filling a disk.
        dialog->SetOutputPath("/dev/full");
        // /dev/full exists, so the question comes first.
        AnswerNext(QMessageBox::Yes, nullptr);
        Click(dialog, results::PrintOkButton);
        // Armed only after the question has been answered. The failure is reported once this
        // handler has returned and the saving starts; armed earlier, this would compete with
        // AnswerNext for the question box.
        AnswerNextMessageBox(&fullMessage);
    });
    window->RunCommand(results::SaveCommand);
    QVERIFY(stayedOpen);
    QCOMPARE(folderMessage, folder_->path() + " is a folder. Please choose a file name.");
    // Handles events while it waits, in case the message is answered a little after RunCommand
    // returns.
    QTRY_VERIFY(!fullMessage.isEmpty());
    QCOMPARE(fullMessage, QString("The disk is full: /dev/full could not be written. An "
                                  "existing file keeps its contents."));
}

void OutputDialogTest::aListOfThreePagesPrintsThreePagesWithHeadsAndGreyMarks() {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
    const QString pdf = path("three.pdf");
    std::unique_ptr<QPrinter> printer = results::MakeDefaultPrinter(pdf.toStdString());
    // MakeDefaultPrinter may return a real printer where one is installed, so format and file name
    // are set here in every case.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setResolution(300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);

    // As many hit lines as make two and a half pages at the printer's line pitch.
    const QFont font = results::PrintOutputFont(config_->DateiFont(), 300);
    // Measured on the printer, not the screen, since the line pitch in printer pixels decides how
    // many lines fit.
    const int tm = QFontMetrics(font, printer.get()).height();
    // Lines are tm + 2 apart and the head takes 3 * tm + 16. With a printable height of 3358 and a
    // tm of 50, for instance, this is (3358 - 50 - 2 - 166 + 50 + 1) / 52 = 3191 / 52 = 61 lines.
    const int perPage = (printer->height() - tm - 2 - (3 * tm + 16) + tm + 1) / (tm + 2);
    // With 61 lines to a page this gives 122 + 30 = 152 hits. The half page leaves room for the
    // folder and file lines too, so small differences in the layout do not change the count of
    // three pages.
    const int hits = 2 * perPage + perPage / 2;
    std::vector<std::unique_ptr<search::FileResult>> owned;
    owned.emplace_back(search::FileResult::NewHeading("/demo/src"));
    owned.emplace_back(search::FileResult::NewFile("/demo/src", "main.c"));
    owned.back()->setDirectoryData(876713040, 0, 854791200, 1234);
    // Tabs, a zero byte and a byte the font may lack stay on their line.
    const std::string line("\tif (count == 0) return main_loop(\0\x81);", 38);
    // Every tenth line is as long as a kept line gets.
    const std::string longLine = line + std::string(300 - line.size(), 'x');
    for (int i = 0; i < hits; ++i)
        owned.back()->addHit(i % 10 == 0 ? longLine : line, i * 40, 24, 28, i + 1);
    owned.back()->makeHitCountText();
    // The rows only point into `owned`, which has to stay alive and unchanged until printing is
    // done.
    std::vector<const search::FileResult*> rows{owned[0].get(), owned[1].get()};
    search::JobRequest request;
    request.folderText = "/demo/src";
    request.patternText = "*.c";
    request.searchText = "main";
    const search::SearchJob job(request);

    const results::PrintOutcome outcome = results::PrintResults(
        nullptr, *printer, *config_, job, rows, results::OutputOptions{}, config_->DateiFont());
    QCOMPARE(outcome, results::PrintOutcome::printed);
    QVERIFY(ReadBytes(pdf).starts_with("%PDF"));

    const QString stem = path("page");
    // At 50 dots per inch an A4 page is about 413 by 585 pixels: small enough to scan pixel by
    // pixel, yet fine enough to show the bar and the marks.
    QProcess::execute(pdftoppm, {"-png", "-r", "50", pdf, stem});
    QStringList images = QDir(folder_->path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), 3);
    for (const QString& name : images) {
        const QImage page(folder_->path() + "/" + name);
        QVERIFY(!page.isNull());
        // The head's black bar runs across the page near its top.
        bool bar = false;
        // Only the top eighth is searched, about 73 rows. A row counts as the bar when more than
        // 80% of it is dark, about 330 of 413 pixels; the page margins take some 25 pixels of the
        // width, so a full 100% could not be reached.
        for (int y = 0; y < page.height() / 8 && !bar; ++y) {
            int dark = 0;
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 160;
            bar = dark > page.width() * 8 / 10;
        }
        QVERIFY2(bar, qPrintable(name));
        // Under each hit a grey mark: pixels of the mark's own grey, below the
        // head, beginning at the same x on every line, whatever the bytes before it.
        int grey = 0;
        // Start values for a minimum and a maximum. If no mark were found, the difference below
        // would be negative and pass, so the check on `grey` has to come first.
        int firstLeft = page.width();
        int lastLeft = 0;
        for (int y = page.height() / 8; y < page.height(); ++y) {
            // The mark is a solid run; the edges of letters give single grey pixels.
            int left = -1;
            int run = 0;
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                const bool markGrey =
                    qRed(pixel) == 210 && qGreen(pixel) == 210 && qBlue(pixel) == 210;
                run = markGrey ? run + 1 : 0;
                if (run < 4) continue;
                ++grey;
                // Reached first on the fourth grey pixel of a run, so the run began three pixels
                // earlier: a run from x = 100 is recognised at 103 and noted as 100.
                if (left < 0) left = x - 3;
            }
            if (left < 0) continue;
            firstLeft = std::min(firstLeft, left);
            lastLeft = std::max(lastLeft, left);
        }
        QVERIFY2(grey > 50, qPrintable(name));
        // One image pixel is six printer pixels here (300 / 50), so a difference of one is allowed
        // for rounding.
        QVERIFY2(lastLeft - firstLeft <= 1, qPrintable(name));
    }
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) return;
    // -layout keeps text that stands side by side on one output line, and "-" sends it to standard
    // output, where RunTool reads it.
    const QString text = RunTool(pdftotext, {"-layout", pdf, "-"});
    for (const char* page : {"Page 1", "Page 2", "Page 3"}) QVERIFY(text.contains(page));
    QCOMPARE(text.count("Deltrove results"), 3);
    QCOMPARE(text.count("main.c"), 1);  // the file line is not repeated on the next pages
}

// `landscape` is the expected result, not a setting: the test always asks for portrait, and only
// the narrow A6 page with every column should come out turned.
void OutputDialogTest::aLongRowPrintsEveryChosenColumnInsideThePage_data() {
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("withPath");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4, every column") << int(QPageSize::A4) << true << app::English << false;
    QTest::newRow("A6, turned to landscape") << int(QPageSize::A6) << true << app::English << true;
    QTest::newRow("Letter, names without path, German")
        << int(QPageSize::Letter) << false << app::German << false;
}

void OutputDialogTest::aLongRowPrintsEveryChosenColumnInsideThePage() {
    QFETCH(int, pageSize);
    QFETCH(bool, withPath);
    QFETCH(int, language);
    QFETCH(bool, landscape);
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    app::SetLanguage(language);
    const QString pdf = path("long.pdf");
    std::unique_ptr<QPrinter> printer = results::MakeDefaultPrinter(pdf.toStdString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setResolution(300);
    printer->setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(pageSize)));
    // Set explicitly, so that a page wider than high can only be the work of PrintResults.
    printer->setPageOrientation(QPageLayout::Portrait);
    constexpr qreal Margin = 18;  // points: a quarter inch
    // Given in points because the word boxes read back further down are in points as well and can
    // be compared without conversion.
    printer->setPageMargins(QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Point);

    const std::string folder =
        "/demo/a_folder_whose_name_goes_on_and_on/into_sub_folders_of_its_own/and_deeper_"
        "still/where_the_headers_live/include";
    const std::string name = "a_name_much_longer_than_thirty_characters_of_a_header_tail.h";
    std::vector<std::unique_ptr<search::FileResult>> owned;
    owned.emplace_back(search::FileResult::NewHeading(folder));
    owned.emplace_back(search::FileResult::NewFile(folder, name));
    search::FileResult& file = *owned.back();
    file.setDirectoryData(876713040, 0, 854791200, 123456789);
    // A hit at a short line's start, one far right in a long line, one in
    // the middle of a line as long as a kept line gets, and an error hit.
    file.addHit("needle_start(x);", 0, 0, 12, 7);
    // 200 letters and a space put the hit at 201, and its 16 characters end at 217. It is expected
    // on the page as row 4321, column 202.
    file.addHit(std::string(200, 'x') + " needle_far_right(" + std::string(40, 'y') + ");", 0, 201,
                217, 4321);
    // 140 letters and a space put the hit at 141, and its 13 characters end at 154, so it is
    // looked for as "123456 142". With as much text after it as before, the line has to be cut on
    // both sides.
    file.addHit(std::string(140, 'a') + " needle_middle " + std::string(140, 'b'), 0, 141, 154,
                123456);
    file.addErrorHit();
    file.makeHitCountText();
    const std::vector<const search::FileResult*> rows{owned[0].get(), owned[1].get()};
    search::JobRequest request;
    request.folderText = folder;
    request.patternText = "*.h";
    request.searchText = "needle";
    const search::SearchJob job(request);
    results::OutputOptions options;
    options.withPath = withPath;
    QCOMPARE(results::PrintResults(nullptr, *printer, *config_, job, rows, options,
                                   config_->DateiFont()),
             results::PrintOutcome::printed);

    const QString text = RunTool(pdftotext, {"-layout", pdf, "-"});
    const auto table = [](int item) {
        return QString::fromUtf8(app::Text(app::MessageGroup, item).data());
    };
    for (const int heading : {1216, 1217, 1218, 1219})
        QVERIFY2(text.contains(table(heading)), qPrintable(table(heading)));
    QVERIFY(text.contains(" # "));
    // The file line holds every column, and the name shortened in its middle
    // still shows how it begins and ends.
    const QString lastWrite = QString::fromLatin1(file.lastWriteText.str());
    const QStringList lines = text.split('\n');
    const auto lineWith = [&lines](const QString& part) {
        for (const QString& line : lines)
            if (line.contains(part)) return line;
        return QString();
    };
    const QString fileLine = lineWith(lastWrite);
    QVERIFY2(!fileLine.isEmpty(), qPrintable(text));
    // All three values have to stand on the same line as the date: a column that was dropped or
    // moved to another line fails here.
    for (const std::string& value :
         {file.hitCountText.str(), file.sizeText.str(), file.creationText.str()})
        QVERIFY2(fileLine.contains(QString::fromStdString(value)), qPrintable(fileLine));
    QVERIFY2(fileLine.startsWith(withPath ? "/demo/" : "a_name_much"), qPrintable(fileLine));
    QVERIFY2(fileLine.contains(QChar(0x2026)), qPrintable(fileLine));
    QVERIFY2(fileLine.contains("tail.h"), qPrintable(fileLine));
    // Without paths in the file line the folder has a line of its own, which is shortened in its
    // middle too and must still end in "/include".
    if (!withPath) {
        const QString folderLine = lineWith("/demo/a_folder");
        QVERIFY2(folderLine.contains(QChar(0x2026)) && folderLine.contains("/include"),
                 qPrintable(folderLine));
    }
    // Each hit line shows its numbers and its hit.
    for (const char* hit : {"7 1 needle_start", "4321 202 ", "123456 142 "})
        QVERIFY2(text.simplified().contains(hit), hit);
    for (const char* hit : {"needle_far_right(", " needle_middle "})
        QVERIFY2(text.contains(hit), hit);
    // The error hit's message is Windows-1252 text, as the records keep it.
    const std::string_view error = file.hits.at(4)->lineText();
    // Latin-1 and Windows-1252 agree except for the bytes 0x80 to 0x9F, so this comparison suits a
    // message that uses none of those.
    QVERIFY(text.contains(QString::fromLatin1(error.data(), static_cast<qsizetype>(error.size()))));

    // Every word lies inside the printable area, on a page turned only when
    // the columns need it.
    const QString boxes = RunTool(pdftotext, {"-bbox", pdf, "-"});
    // Matches the first page only; its size is then used for the words of every page.
    const QRegularExpressionMatch page =
        QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)")re").match(boxes);
    QVERIFY(page.hasMatch());
    const qreal width = page.captured(1).toDouble();
    const qreal height = page.captured(2).toDouble();
    QCOMPARE(width > height, landscape);
    // Allows for rounding in the reported boxes, well below the width of a letter.
    constexpr qreal Slack = 0.5;  // points
    int words = 0;
    QRegularExpressionMatchIterator word =
        QRegularExpression(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re")
            .globalMatch(boxes);
    while (word.hasNext()) {
        const QRegularExpressionMatch box = word.next();
        ++words;
        const QString what = box.captured(5);
        QVERIFY2(box.captured(1).toDouble() >= Margin - Slack, qPrintable(what));
        QVERIFY2(box.captured(3).toDouble() <= width - Margin + Slack, qPrintable(what));
        QVERIFY2(box.captured(4).toDouble() <= height - Margin + Slack, qPrintable(what));
    }
    // Guards the loop above: if the pattern matched nothing, no box would have been checked and
    // the test would pass on an empty list.
    QVERIFY(words > 20);
}

void OutputDialogTest::aHitLineShortenedToItsWidthKeepsItsHit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("cutBefore");
    QTest::addColumn<bool>("cutAfter");
    // x and y together give 300 characters against the test's width of about 60 average ones, so
    // each row except the first has to be cut somewhere.
    const QByteArray x(150, 'x');
    const QByteArray y(150, 'y');
    QTest::newRow("fits") << QByteArray("short needle line") << 6 << 12 << false << false;
    QTest::newRow("hit at the start") << "needle" + x + y << 0 << 6 << false << true;
    // The hit covers 300 to 306 and only the semicolon follows it, so the end of the line must
    // stay and only the beginning is cut.
    QTest::newRow("hit near the end") << x + y + "needle;" << 300 << 306 << true << false;
    QTest::newRow("hit in the middle") << x + "needle" + y << 150 << 156 << true << true;
    // The hit runs from 1 to 301, over everything between the brackets. Only part of it can be
    // shown, and ellipses are expected at both ends.
    QTest::newRow("hit wider than the line's room")
        << "(" + x + y + ")" << 1 << 301 << true << true;
    // A start of -1 means there is no hit to keep in view, so the line is cut at its end only.
    QTest::newRow("error hit keeps the start") << x + y << -1 << -1 << false << true;
    // Characters beyond U+FFFF take two places of the text each.
    const QByteArray faces = QString(80, QChar(u'x')).replace("x", "\U0001F600").toUtf8();
    // The positions count characters, not bytes or QChars: 80 faces and a space put "needle" at
    // 81, although the faces before it take 320 bytes in UTF-8 and 160 QChars. A cut that mixed up
    // the two counts would miss the hit or split a face.
    QTest::newRow("wide characters before the hit")
        << faces + " needle " + faces << 81 << 87 << true << true;
}

void OutputDialogTest::aHitLineShortenedToItsWidthKeepsItsHit() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, cutBefore);
    QFETCH(bool, cutAfter);
    const viewer::PaintedLine line = viewer::PaintedLine::FromUtf8(bytes.toStdString());
    const QFontMetricsF metrics(results::PrintOutputFont(config_->DateiFont(), 300));
    // About 60 average characters: room for the 17 of the "fits" row, but not for the others.
    const qreal width = 60 * metrics.averageCharWidth();
    const results::FittedHitLine fitted = results::FitHitLine(line, start, end, width, metrics);
    const QString shown = fitted.line.Text();
    // The limit includes the ellipses, so they must be counted when the text is fitted.
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    const QString ellipsis(QChar(0x2026));
    QCOMPARE(shown.startsWith(ellipsis), cutBefore);
    QCOMPARE(shown.endsWith(ellipsis), cutAfter);
    if (start < 0) {
        QCOMPARE(fitted.start, -1);
        QVERIFY(shown.startsWith(line.Mid(0, 10)));
        return;
    }
    // The hit's characters in the shortened line are the hit's, or as much
    // of it as the width takes.
    const QString hit = fitted.line.Mid(fitted.start, fitted.end);
    QVERIFY(!hit.isEmpty());
    // Compared as a beginning because a hit too wide for the line loses its end, never its start.
    QVERIFY2(line.Mid(start, end).startsWith(hit), qPrintable(shown));
    // A hit of under 50 characters has room within 60 and must be complete. This leaves out only
    // the row with the 300 character hit.
    if (end - start < 50) QCOMPARE(hit, line.Mid(start, end));
    // Cut on both sides, the text before the hit keeps a third of the width at most.
    if (cutBefore && cutAfter && end - start < 50)
        QVERIFY(metrics.horizontalAdvance(fitted.line.Mid(0, fitted.start)) <= width / 3);
}

void OutputDialogTest::thePrintButtonPrintsTheWindowsListToPdf() {
    results::CResultDialog* window = search("main", app::German);
    QVERIFY(window != nullptr);
    const QString pdf = path("german.pdf");
    OnNextModal<results::CDlgPrint>([&](results::CDlgPrint* dialog) {
        // Replaces the dialog's printer with one that writes into the temporary folder, before OK
        // takes it over.
        dialog->SetPrinter(results::MakeDefaultPrinter(pdf.toStdString()));
        // Where a printer is installed the default may be that device; switching it to PDF keeps
        // the test from using real paper.
        if (dialog->printer().outputFormat() != QPrinter::PdfFormat) {
            dialog->printer().setOutputFormat(QPrinter::PdfFormat);
            dialog->printer().setOutputFileName(pdf);
        }
        Click(dialog, results::PrintOkButton);
    });
    // Blocks through the dialog and the printing, so the PDF is complete when the next line reads
    // it.
    QTest::mouseClick(&window->ToolButton(results::PrintCommand), Qt::LeftButton);
    QVERIFY(ReadBytes(pdf).starts_with("%PDF"));
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) return;
    const QString text = RunTool(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(text.contains("Deltrove Suchergebnisse"));
    QVERIFY(text.contains("Seite 1"));
    QVERIFY(text.contains("main.c"));
    QVERIFY(text.contains("return main_loop();"));
}

void OutputDialogTest::aCancelledPrintLeavesTheOldPdfAsItWas() {
    const QString pdf = path("old.pdf");
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    // Long enough for the progress dialog to show.
    std::vector<std::unique_ptr<search::FileResult>> owned;
    owned.emplace_back(search::FileResult::NewHeading("/demo"));
    owned.emplace_back(search::FileResult::NewFile("/demo", "big.c"));
    // Each hit is "main" at 4 to 8 of its line. The number of hits matters only for the time it
    // takes: with far fewer, printing could end before the progress dialog appears and nothing
    // would be cancelled.
    for (int i = 0; i < 40000; ++i) owned.back()->addHit("int main(void)", i, 4, 8, i + 1);
    owned.back()->makeHitCountText();
    const std::vector<const search::FileResult*> rows{owned[0].get(), owned[1].get()};
    search::JobRequest request;
    request.folderText = "/demo";
    request.patternText = "*.c";
    request.searchText = "main";
    const search::SearchJob job(request);
    std::unique_ptr<QPrinter> printer = results::MakeDefaultPrinter(pdf.toStdString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);

    bool cancelled = false;
    // Runs inside PrintResults, which has to handle events while it prints for this timer to fire
    // and for the cancel to be noticed.
    OnNextModal<QProgressDialog>([&cancelled](QProgressDialog* progress) {
        cancelled = true;
        progress->cancel();
    });
    const results::PrintOutcome outcome = results::PrintResults(
        nullptr, *printer, *config_, job, rows, results::OutputOptions{}, config_->DateiFont());
    // Checked first, because an outcome reached without the progress dialog would say nothing
    // about cancelling.
    QVERIFY(cancelled);
    QCOMPARE(outcome, results::PrintOutcome::cancelled);
    // Merely opening old.pdf for writing would have emptied it, so PrintResults may put a new file
    // in its place only after a complete print.
    QCOMPARE(ReadBytes(pdf), std::string("keep me"));
    // Nothing of the cancelled print is left beside it.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{"old.pdf"});
}

// Hands the test out as a plain QObject, which is all Qt Test needs to run its slots, so the class
// itself can stay inside this source file.
std::unique_ptr<QObject> MakeOutputDialogTest() {
    return std::make_unique<OutputDialogTest>();
}

}  // namespace gui_tests

#include "output_dialog_test.moc"
