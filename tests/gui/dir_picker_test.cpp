// The directory picker over fixture trees, driven as a user drives it: the
// chain it opens on, Open and double click, Add at the caret, New Selection,
// OK and Cancel, a drive change, folders with awkward names, and Browse from
// the main form in both languages.
#include <fcntl.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/app/help_file.h"
#include "core/base/text_table.h"
#include "gui/app/dlg_dir.h"
#include "gui/app/drive_combo.h"
#include "gui/app/folder_list.h"
#include "gui/app/qs_app.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/file_name_text.h"
#include "gui/base/icons.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_model.h"
#include "gui/results/result_dialog.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

// Drives app::CDlgDir over two temporary folder trees that stand for a fixed and a removable
// drive. Tests find rows by the text shown, act through the picker's methods or through simulated
// mouse and keys, then compare the row names, the path and the field. Most of them show the picker
// without a modal loop; the Browse tests open it from the search form and need a handler scheduled
// beforehand, because the click or key that opens it blocks. Language and default locale are
// global state, so they are set before each test and put back after it.
QString Text(const std::string& bytes) {
    return gui::FileNameFieldText(bytes);
}

// The names of the list's rows, in order.
QStringList RowNames(app::CDlgDir& picker) {
    QStringList names;
    app::FolderListModel& model = picker.FolderList().Model();
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row)).toString();
    return names;
}

// Gives -1 when no row has exactly this text; the comparison is case-sensitive. The row must be
// looked up again after the list changes, as opening a folder rebuilds the chain.
int RowOf(app::CDlgDir& picker, const QString& name) {
    return static_cast<int>(RowNames(picker).indexOf(name));
}

void SelectRow(app::CDlgDir& picker, const QString& name) {
    const int row = RowOf(picker, name);
    // A failed check returns only from this helper, so the calling test still runs its next lines.
    QVERIFY2(row >= 0, qPrintable(name));
    picker.FolderList().selectNode(picker.FolderList().Model().node(row));
}

void DoubleClickRow(app::CDlgDir& picker, const QString& name) {
    app::CLBDir& list = picker.FolderList();
    const QModelIndex index = list.Model().index(RowOf(picker, name));
    // visualRect is in viewport coordinates, so the mouse events have to go to the viewport and
    // not to the list itself.
    const QPoint centre = list.visualRect(index).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

// Runs `handle` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> handle) {
    // A modal dialog blocks the code that opens it, but its own event loop still runs timers. The
    // handler must therefore be scheduled before the click or key that opens the dialog.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        // Stopped before the handler runs: if the handler enters an event loop of its own, another
        // tick would call it a second time.
        timer->stop();
        // The timer is still emitting its signal here, so it may only be deleted once control is
        // back in the event loop.
        timer->deleteLater();
        handle(modal);
    });
    timer->start();
}

}  // namespace

class DirPickerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and cleanup() after it, so no test sees folders
    // that another one added or removed.
    void init() {
        app::SetLanguage(app::English);
        // Names sort in the order of the user's locale; the tests pin one.
        savedLocale_ = QLocale();
        // The old default has to be saved before this call, since a default-constructed QLocale is
        // a copy of whatever default is set at that moment.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->folder("docs/a/deep");
        tree_->folder("docs/B");
        tree_->folder("docs/c");
        tree_->folder("zeta");
        tree_->file("docs/readme.txt", "x");
        other_ = std::make_unique<testing_support::TestTree>();
        other_->folder("stick");
    }
    void cleanup() {
        other_.reset();
        tree_.reset();
        app::SetLanguage(app::English);
        QLocale::setDefault(savedLocale_);
    }

    void itOpensOnTheChainDownToTheStartFolder();
    void openGoesDownAndBackUpTheChain();
    void doubleClickOpensOtherRowsAndAddsTheCurrentFolder();
    void addInsertsAtTheCaretReplacingTheSelection();
    void newSelectionEmptiesTheField();
    void okGivesTheFieldTheSelectedRowOrTheCurrentFolder();
    void aDriveChangeForgetsTheOpenedFolders();
    void aFolderWithACommaIsRefusedWithAMessage();
    void aFolderThatVanishedOpensEmpty();
    void browseFillsTheFolderFieldAndAnOddNameIsSearched();
    void altDOpensThePickerInGerman();
    void rowsAreIndentedByLevelWithTheirPicturesAndSelectionColours();
    void everyControlHasHelpInBothLanguages();

private:
    // A picker over the two fixture drives, opened on `start`.
    std::unique_ptr<app::CDlgDir> makePicker(const std::string& start) {
        // Drives and start folder are both set before the picker is shown. show() returns at once,
        // unlike exec(), so a test can go on to act on the picker and call accept() or reject()
        // itself.
        auto picker = std::make_unique<app::CDlgDir>();
        picker->SetDrives({{tree_->root(), platform::DriveType::fixed},
                           {other_->root(), platform::DriveType::removable}});
        picker->SetStartFolder(start);
        picker->show();
        return picker;
    }

    std::unique_ptr<testing_support::TestTree> tree_;
    std::unique_ptr<testing_support::TestTree> other_;
    QLocale savedLocale_;
};

void DirPickerTest::itOpensOnTheChainDownToTheStartFolder() {
    auto picker = makePicker(tree_->path("docs/a/"));
    // Only the folders on the way down and the subfolders of the last one are listed. B and c,
    // which lie beside a, do not appear, and neither does the file readme.txt.
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "a", "deep"}));
    QCOMPARE(picker->PathText(), Text(tree_->path("docs/a/")));
    QCOMPARE(picker->DriveCombo().currentIndex(), picker->DriveCombo().IndexOf(tree_->root()));
    QCOMPARE(picker->Root()->picture, app::PictureFixed);
    QVERIFY(picker->FolderList().SelectedNode() == nullptr);
    auto* ok = qobject_cast<QPushButton*>(gui::FindControl(picker.get(), app::DirOkButton));
    QVERIFY(ok->isDefault());
    QCOMPARE(picker->windowTitle(), QStringLiteral("Select Directories"));
}

void DirPickerTest::openGoesDownAndBackUpTheChain() {
    auto picker = makePicker(tree_->root());
    // Subfolders follow the chain sorted by name, whatever their case.
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "zeta"}));
    SelectRow(*picker, "docs");
    picker->Open();
    // Plain byte order would put B before a; the pinned English locale gives a, B, c.
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "a", "B", "c"}));
    SelectRow(*picker, "a");
    // Goes through the button this time, so its connection to Open is covered as well as the
    // method.
    QTest::mouseClick(
        qobject_cast<QPushButton*>(gui::FindControl(picker.get(), app::DirOpenButton)),
        Qt::LeftButton);
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "a", "deep"}));
    QCOMPARE(picker->PathText(), Text(tree_->path("docs/a/")));
    // Open on the root collapses the chain; the folders below are forgotten.
    SelectRow(*picker, Text(tree_->root()));
    picker->Open();
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "zeta"}));
    QCOMPARE(picker->PathText(), Text(tree_->root()));
    // Open without a selected row does nothing.
    picker->Open();
    QCOMPARE(RowNames(*picker).size(), 3);
}

void DirPickerTest::doubleClickOpensOtherRowsAndAddsTheCurrentFolder() {
    auto picker = makePicker(tree_->root());
    // docs is not the current folder yet, so the double click opens it and leaves the field empty.
    // That makes docs the end of the chain, and the same gesture on the same row then adds it,
    // without moving the path.
    DoubleClickRow(*picker, "docs");
    QCOMPARE(picker->PathText(), Text(tree_->path("docs/")));
    QVERIFY(picker->SelectedField().text().isEmpty());
    DoubleClickRow(*picker, "docs");  // now the current folder: added
    QCOMPARE(picker->SelectedField().text(), Text(tree_->path("docs")));
    QCOMPARE(picker->PathText(), Text(tree_->path("docs/")));
}

void DirPickerTest::addInsertsAtTheCaretReplacingTheSelection() {
    auto picker = makePicker(tree_->path("docs/"));
    QLineEdit& field = picker->SelectedField();
    // No row selected: the current path, with its '/'; then the docs row,
    // without one, after a comma.
    picker->Add();
    QCOMPARE(field.text(), Text(tree_->path("docs/")));
    SelectRow(*picker, "docs");
    QTest::mouseClick(qobject_cast<QPushButton*>(gui::FindControl(picker.get(), app::DirAddButton)),
                      Qt::LeftButton);
    // The same folder now stands in the field twice, in two spellings: the current path ends in
    // '/', a selected row's path does not.
    QCOMPARE(field.text(), Text(tree_->path("docs/") + "," + tree_->path("docs")));
    // Selected text in the field is replaced by the comma and the path.
    field.setText(QStringLiteral("/one,/two,/three"));
    // "/one" takes positions 0 to 3, so five characters from 4 cover the comma and "/two". The
    // insertion brings its own leading comma, and ",/three" already starts with one, so no
    // separator is doubled or lost.
    field.setSelection(4, 5);  // ",/two"
    SelectRow(*picker, "c");
    picker->Add();
    QCOMPARE(field.text(), "/one," + Text(tree_->path("docs/c")) + ",/three");
    // At the caret in the middle.
    field.setText(QStringLiteral("/x,/y"));
    // Position 2 is just after "/x". Row c is still selected from the step before, so its path
    // goes in there with a comma in front, and the old comma stays before "/y".
    field.setCursorPosition(2);
    picker->Add();
    QCOMPARE(field.text(), "/x," + Text(tree_->path("docs/c")) + ",/y");
}

void DirPickerTest::newSelectionEmptiesTheField() {
    auto picker = makePicker(tree_->root());
    picker->SelectedField().setText(QStringLiteral("/a,/b"));
    QTest::mouseClick(
        qobject_cast<QPushButton*>(gui::FindControl(picker.get(), app::DirNewSelectionButton)),
        Qt::LeftButton);
    QVERIFY(picker->SelectedField().text().isEmpty());
}

// Typed text wins over a selected row, and a selected row wins over the current folder. Each block
// has its own picker so that no selection or text carries over. Cancel leaves Result() empty even
// when the field holds text.
void DirPickerTest::okGivesTheFieldTheSelectedRowOrTheCurrentFolder() {
    {
        auto picker = makePicker(tree_->path("docs/"));
        picker->accept();
        // result() is QDialog's accepted or rejected code; Result() is the picker's folder text.
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(picker->Result(), Text(tree_->path("docs/")));
    }
    {
        auto picker = makePicker(tree_->path("docs/"));
        SelectRow(*picker, "B");
        picker->accept();
        QCOMPARE(picker->Result(), Text(tree_->path("docs/B")));
    }
    {
        auto picker = makePicker(tree_->path("docs/"));
        SelectRow(*picker, "B");
        picker->SelectedField().setText(QStringLiteral("/typed,/list"));
        picker->accept();
        QCOMPARE(picker->Result(), QStringLiteral("/typed,/list"));
    }
    {
        auto picker = makePicker(tree_->path("docs/"));
        picker->SelectedField().setText(QStringLiteral("/typed"));
        picker->reject();
        QCOMPARE(picker->result(), int(QDialog::Rejected));
        QVERIFY(picker->Result().isEmpty());
    }
}

void DirPickerTest::aDriveChangeForgetsTheOpenedFolders() {
    auto picker = makePicker(tree_->path("docs/a/"));
    app::CCBDevice& drives = picker->DriveCombo();
    // The drive shown, chosen again, keeps its open folders.
    picker->DriveChanged(drives.currentIndex());
    // The four rows are the root, docs, a and deep: choosing the drive already shown must not
    // reset the chain.
    QCOMPARE(RowNames(*picker).size(), 4);
    const int stick = drives.IndexOf(other_->root());
    QVERIFY(stick >= 0);
    QCOMPARE(drives.Picture(stick), app::PictureRemovable);
    // Chosen with the keyboard, as the closed box takes the arrow keys.
    drives.setFocus();
    // The roots are temporary folders, so the test does not assume which drive comes first in the
    // box. With two entries, one key press in the right direction reaches the other.
    QTest::keyClick(&drives, stick > drives.currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(drives.currentIndex(), stick);
    QCOMPARE(RowNames(*picker), (QStringList{Text(other_->root()), "stick"}));
    QCOMPARE(picker->Root()->picture, app::PictureRemovable);
    QCOMPARE(picker->PathText(), Text(other_->root()));
    // Back on the first drive only its mount point is open.
    picker->DriveChanged(drives.IndexOf(tree_->root()));
    // docs/a was open on this drive before the change, and the chain does not come back to it.
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "docs", "zeta"}));
}

void DirPickerTest::aFolderWithACommaIsRefusedWithAMessage() {
    // The field separates folders with commas, so this name would be read there as two folders,
    // "a" and "b". The folder is made before the picker lists the root.
    tree_->folder("a,b");
    auto picker = makePicker(tree_->root());
    SelectRow(*picker, "a,b");
    QString message;
    // Set up before Add, because the message box blocks until it is answered.
    AnswerNextMessageBox(&message);
    picker->Add();
    QTRY_VERIFY(!message.isEmpty());
    QVERIFY(message.startsWith(gui::TableText(app::MessageGroup, 1260)));
    QVERIFY(message.endsWith(Text(tree_->path("a,b"))));
    QVERIFY(picker->SelectedField().text().isEmpty());
    // OK with that row and an empty field would search two wrong folders.
    message.clear();
    AnswerNextMessageBox(&message);
    picker->accept();
    QTRY_VERIFY(!message.isEmpty());
    // The refusal keeps the dialog open with no result, so the user can choose again.
    QVERIFY(picker->isVisible());
    QVERIFY(picker->Result().isEmpty());
}

void DirPickerTest::aFolderThatVanishedOpensEmpty() {
    auto picker = makePicker(tree_->root());
    // Removed only after the picker has listed the root, so that its row still exists and can be
    // opened. Opening it is no error: zeta joins the chain with nothing below it.
    QVERIFY(testing_support::RemoveFolderAt(AT_FDCWD, tree_->path("zeta")));
    SelectRow(*picker, "zeta");
    picker->Open();
    QCOMPARE(RowNames(*picker), (QStringList{Text(tree_->root()), "zeta"}));
    QCOMPARE(picker->PathText(), Text(tree_->path("zeta/")));
}

void DirPickerTest::browseFillsTheFolderFieldAndAnOddNameIsSearched() {
    // A name that is not UTF-8, one with a newline and one of 255 bytes.
    const std::string odd = "caf\xE9";
    const std::string newline = "two\nlines";
    const std::string longest(255, 'n');
    for (const std::string& name : {odd, newline, longest})
        tree_->file("docs/" + name + "/hit.c", "needle\n");
    auto config = MakeWindowConfig();
    app::CQsDialog form(*config);
    ShowForm(form);
    // Two folders are given on purpose: the picker opens on the first, and its result replaces the
    // whole field, so "/elsewhere" is gone at the end.
    FillForm(form, "*.c", "needle", Text(tree_->path("docs")) + ",/elsewhere");
    QStringList shown;
    QString openedOn;
    // Capturing by reference is sound because the click below returns only after the picker has
    // closed, while these locals are still alive.
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<app::CDlgDir*>(modal);
        QVERIFY(picker != nullptr);
        shown = RowNames(*picker);
        openedOn = picker->PathText();
        for (const std::string& name : {odd, newline, longest}) {
            // Rows are matched by their display text, which differs from the text Add puts into
            // the field.
            SelectRow(*picker, gui::FileNameDisplayText(name));
            picker->Add();
        }
        picker->accept();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(gui::FindControl(&form, app::BrowseButton)),
                      Qt::LeftButton);
    // Opened on the field's first folder; odd names show readably on one line.
    QCOMPARE(openedOn, Text(tree_->path("docs/")));
    QVERIFY(shown.contains(QString::fromUtf8("caf\xC3\xA9")));
    QVERIFY(shown.contains(QString::fromUtf8("two\xE2\x90\x8Alines")));
    const std::string expected = tree_->path("docs/") + odd + "," + tree_->path("docs/") + newline +
                                 "," + tree_->path("docs/") + longest;
    // Turning the field text back into bytes must give the exact names, including the invalid byte
    // and the newline.
    QCOMPARE(gui::FieldTextFileName(form.Combo(app::FolderCombo).currentText()), expected);

    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    results::FileListModel& files = window->FileModel();
    int hits = 0;
    for (int row = 0; row < files.rowCount(); ++row)
        if (files.data(files.index(row, 0)).toString() == QStringLiteral("hit.c")) ++hits;
    // One hit.c for each of the three folders; a name altered on its way through the field would
    // lose its file.
    QCOMPARE(hits, 3);
}

void DirPickerTest::altDOpensThePickerInGerman() {
    app::SetLanguage(app::German);
    auto config = MakeWindowConfig();
    app::CQsDialog form(*config);
    ShowForm(form);
    form.activateWindow();
    // Qt matches keyboard shortcuts only in the active window, so Alt+D would do nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    FillForm(form, "*.c", "needle", Text(tree_->path("docs/a")));
    QString caption;
    QString addText;
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<app::CDlgDir*>(modal);
        QVERIFY(picker != nullptr);
        caption = picker->windowTitle();
        addText = qobject_cast<QPushButton*>(gui::FindControl(picker, app::DirAddButton))->text();
        picker->reject();
    });
    // Returns once the handler has rejected the picker, so the caption and button text are filled
    // in by the next line.
    QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(caption, QString::fromUtf8("Verzeichnis auswählen"));
    QCOMPARE(addText, QString::fromUtf8("Hinzufügen"));
    // Cancel leaves the field as it was.
    QCOMPARE(form.Combo(app::FolderCombo).currentText(), Text(tree_->path("docs/a")));
}

void DirPickerTest::rowsAreIndentedByLevelWithTheirPicturesAndSelectionColours() {
    auto picker = makePicker(tree_->path("docs/"));
    app::CLBDir& list = picker->FolderList();
    SelectRow(*picker, "B");
    QApplication::processEvents();
    // RGB32 has no transparency, so pixels can be compared directly with the opaque palette
    // colours.
    const QImage image = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = list.palette().color(QPalette::Active, QPalette::Base);
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    struct Row {
        QString name;
        int level;
        int picture;
    };
    // The root (drive picture), docs of the chain, then subfolders B and a.
    const Row rows[] = {{Text(tree_->root()), 1, app::PictureFixed},
                        {"docs", 2, app::PictureOpenFolder},
                        {"a", 3, app::PictureClosedFolder},
                        {"B", 3, app::PictureClosedFolder}};
    for (const Row& row : rows) {
        const QRect rect = list.visualRect(list.Model().index(RowOf(*picker, row.name)));
        // Only B is selected, so the other three rows check that the highlight does not spread.
        const bool selected = row.name == "B";
        const QColor fill = selected ? highlight : base;
        // The row's background, at its right end.
        QCOMPARE(QColor(image.pixel(rect.right() - 3, rect.center().y())), fill);
        // The picture starts at 5 pixels a level: its first column that is
        // not transparent is the first one of the row that is not the fill.
        const QImage picture = gui::IconPixmap(row.picture).toImage();
        // Icons may have transparent columns at their left, so the first visible column is
        // measured from the icon and not assumed to be 0.
        int firstOpaque = -1;
        for (int x = 0; x < picture.width() && firstOpaque < 0; ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (qAlpha(picture.pixel(x, y)) == 255) {
                    firstOpaque = x;
                    break;
                }
        int firstDrawn = -1;
        // Inside the dotted focus frame of the selected row.
        for (int x = rect.left() + 1; x < rect.right() - 1 && firstDrawn < 0; ++x)
            for (int y = rect.top() + 1; y < rect.bottom(); ++y)
                if (QColor(image.pixel(x, y)) != fill) {
                    firstDrawn = x - rect.left();
                    break;
                }
        // For B at level 3 the picture starts at 15, so the first drawn column is 15 plus the
        // icon's own transparent margin; for docs at level 2 it is 10 plus that margin.
        QCOMPARE(firstDrawn, 5 * row.level + firstOpaque);
    }
}

void DirPickerTest::everyControlHasHelpInBothLanguages() {
    auto picker = makePicker(tree_->root());
    // Each control's number is also its help context, so one list serves to find the widget and to
    // look up its topic. A control added to the dialog needs an entry here and a topic in both
    // help files.
    const int controls[] = {204, 140, 141, 205, 147, 207, 143, 144, 145, 148, 1, 2};
    for (const char* file : {"/english.hlp", "/deltro.hlp"}) {
        QFile help(QStringLiteral(DELTROVE_DATA_DIR) + file);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const std::string html = help.readAll().toStdString();
        for (const int control : controls) {
            QWidget* widget = gui::FindControl(picker.get(), control);
            QVERIFY2(widget != nullptr, qPrintable(QString::number(control)));
            const int context = app::CQsApp::HelpContextOfWidget(widget);
            QCOMPARE(context, control);
            QVERIFY2(app::HelpHasContext(html, context), qPrintable(QString::number(control)));
        }
        // The dialog itself needs a topic too, under its resource number.
        QVERIFY(app::HelpHasContext(html, app::DirDialogResource));
    }
}

// The test class is defined in this source file, so the runner gets it through this function, as a
// QObject that it then owns.
std::unique_ptr<QObject> MakeDirPickerTest() {
    return std::make_unique<DirPickerTest>();
}

}  // namespace gui_tests

#include "dir_picker_test.moc"
