// Texts from the table on dialogs and pages, the base classes' initialisation,
// and the language dialog of the first start driven as a user would.
#include "gui/base/language_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/text_table.h"
#include "gui/app/qs_app.h"
#include "gui/gui_tests.h"
#include "gui/window_fixtures.h"

namespace {

// Checks how texts from the table reach dialogs and pages, from a plain ApplyTexts call up to a
// running program object. Controls are tied to their entries by the object name that
// gui::ControlName makes from a number, and the fixtures start with the text "before", so a
// control that was filled can be told from one left alone. The current language is shared by the
// whole process, which is why init and cleanup set it back to English around each slot. Ask blocks
// while its dialog is up, so a slot that drives it must queue its actions with WhenModal first.
constexpr int PickerGroup = 139;  // the directory picker's texts
constexpr int GeneralPageGroup = 125;

// The expected German texts hold their umlauts as UTF-8 bytes in plain literals; decoding them
// here gives the QString to compare with.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Fits widget types whose constructor takes a text and a parent. The parent owns the new control,
// so callers keep the pointer only for looking at it.
template <typename Widget>
Widget* AddControl(QWidget* parent, int number, const QString& text) {
    auto* control = new Widget(text, parent);
    control->setObjectName(gui::ControlName(number));
    return control;
}

// A small dialog laid out like the directory picker: labels, buttons, a group
// box holding a button, an unnamed label and a named control the group lacks.
struct PickerLike {
    // The controls are children of this member and are deleted with it, so the pointers below stay
    // valid as long as the struct does.
    QDialog dialog;
    QLabel* folder;
    QLabel* volume;
    QGroupBox* selected;
    QPushButton* cancel;
    QPushButton* open;
    QPushButton* add;
    QPushButton* nested;
    QLabel* unnamed;
    QLabel* notInTable;
    QLineEdit* edit;

    PickerLike() {
        folder = AddControl<QLabel>(&dialog, 204, QStringLiteral("before"));
        volume = AddControl<QLabel>(&dialog, 205, QStringLiteral("before"));
        selected = AddControl<QGroupBox>(&dialog, 207, QStringLiteral("before"));
        cancel = AddControl<QPushButton>(&dialog, 2, QStringLiteral("before"));
        open = AddControl<QPushButton>(&dialog, 144, QStringLiteral("before"));
        add = AddControl<QPushButton>(&dialog, 145, QStringLiteral("before"));
        // The parent is the group box and not the dialog, so texts applied to the dialog's direct
        // children alone would miss this button.
        nested = AddControl<QPushButton>(selected, 148, QStringLiteral("before"));
        // Without an object name there is nothing to look up, so the text has to stay.
        unnamed = new QLabel(QStringLiteral("unnamed"), &dialog);
        notInTable = AddControl<QLabel>(&dialog, 4711, QStringLiteral("not in the table"));
        // The text of an edit field is the user's input and not a caption, so it must survive
        // although the field is named like the other controls.
        edit = new QLineEdit(QStringLiteral("typed"), &dialog);
        edit->setObjectName(gui::ControlName(1202));
        dialog.setWindowTitle(QStringLiteral("before"));
    }
};

class PickerDialog : public gui::CDlgLanguage {
public:
    explicit PickerDialog(int group) : CDlgLanguage(group) {
        // Made in the derived constructor, after the base class's constructor has finished; the
        // base can only find the button later, when the dialog initialises.
        open = new QPushButton(QStringLiteral("before"), this);
        open->setObjectName(gui::ControlName(144));
    }
    QPushButton* open;
    int initCalls = 0;
    QString openTextAtInit;

protected:
    // Notes the button's text at the moment of the call, which shows whether the table's texts
    // were in place before this hook ran. The counter shows whether it ran again.
    void OnInitDialog() override {
        ++initCalls;
        openTextAtInit = open->text();
    }
};

class GeneralPage : public gui::CPPLanguage {
public:
    GeneralPage() : CPPLanguage(GeneralPageGroup, 3125) {
        language = new QGroupBox(QStringLiteral("before"), this);
        language->setObjectName(gui::ControlName(261));
        // Nested in the group box, so the page's texts must reach below its direct children too.
        english = new QRadioButton(QStringLiteral("before"), language);
        english->setObjectName(gui::ControlName(209));
    }
    QGroupBox* language;
    QRadioButton* english;
    // Starts as true because the test expects false: a hook that never ran would be noticed.
    bool markedDuringInit = true;
    QString titleAtInit;

protected:
    // Looks at the page from inside its own initialisation: the texts are already there, but the
    // page does not yet count as initialised.
    void OnInitPage() override {
        markedDuringInit = IsInitialised();
        titleAtInit = language->title();
    }
};

// The caption's width in the title-bar font, bold as window managers draw it,
// plus the least room the frame's icon and close button take.
int CaptionRoom(const QString& caption) {
    // Asks for the font registered for this widget class; Qt falls back to the application's font
    // when there is none.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // A caption 130 pixels wide asks for 230.
    return QFontMetrics(font).horizontalAdvance(caption) + 100;
}

// A dialog frame: a title and a close button, neither minimise nor maximise.
void VerifyDialogFrame(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    // windowType leaves out the hint flags, so it can be compared for equality while the hints are
    // tested one by one. A failed check here returns from this helper only, and the calling slot
    // goes on.
    QCOMPARE(window.windowType(), Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// A program whose settings live in `folder` and that answers the language
// question of the first start with `language`.
app::CQsApp::Environment ProgramIn(const QString& folder, int language) {
    app::CQsApp::Environment environment;
    const std::string root = folder.toStdString();
    // All three places are the one test folder, each with a closing slash, so settings left by an
    // earlier run elsewhere do not decide the outcome.
    environment.settingsLocations = settings::SettingsLocations{root + "/", root + "/", root + "/"};
    environment.hilightPath = gui_tests::HilightFile();
    environment.report = [](const std::string&) {};
    // Answers at once where a modal dialog would hold up the test. The number is captured by value
    // because the function outlives this call.
    environment.askLanguage = [language] { return language; };
    return environment;
}

QString CancelText() {
    // A new box is built on each call, so its button takes the text from the translations
    // installed at that moment. It need not be shown for that.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
}

// Clicks a radio button on its label, where a user would.
void ClickRadio(QWidget* radio) {
    QVERIFY(radio != nullptr);
    // A radio button reacts to clicks on its indicator and label, not on the empty space beside
    // them. Half the height from the left edge is on it even when a layout has stretched the
    // control: with a height of 20 the click lands at (10, 10).
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
}

// Runs `handle` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> handle) {
    // A timer of 0 ms fires once an event loop runs, which here is the loop inside the blocking
    // dialog call that follows. The function is copied into the lambda because the parameter is
    // gone by then; what it captures by reference must live until the dialog call returns.
    QTimer::singleShot(0, [handle] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        handle(modal);
    });
}

}  // namespace

class LanguageDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { app::SetLanguage(app::English); }
    void cleanup() { app::SetLanguage(app::English); }

    void applyTextsFillsCaptionAndNamedControls() {
        PickerLike picker;
        gui::ApplyTexts(&picker.dialog, PickerGroup);
        QCOMPARE(picker.dialog.windowTitle(), QStringLiteral("Select Directories"));
        QCOMPARE(picker.folder->text(), QStringLiteral("Directory:"));
        QCOMPARE(picker.volume->text(), QStringLiteral("Volume:"));
        // A group box has a title instead of a text, so ApplyTexts must handle it apart from
        // labels and buttons.
        QCOMPARE(picker.selected->title(), QStringLiteral("Selected Directories:"));
        QCOMPARE(picker.cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(picker.open->text(), QStringLiteral("Open"));
        QCOMPARE(picker.add->text(), QStringLiteral("Add Directory"));
        QCOMPARE(picker.nested->text(), QStringLiteral("New Selection"));
    }

    void applyTextsSpeaksTheCurrentLanguage() {
        // Set before ApplyTexts, since the texts are taken in the language current at that call.
        app::SetLanguage(app::German);
        PickerLike picker;
        gui::ApplyTexts(&picker.dialog, PickerGroup);
        QCOMPARE(picker.dialog.windowTitle(), Utf8("Verzeichnis auswählen"));
        QCOMPARE(picker.folder->text(), Utf8("Ordner:"));
        QCOMPARE(picker.selected->title(), Utf8("Ausgewählte Verzeichnisse:"));
        QCOMPARE(picker.add->text(), Utf8("Hinzufügen"));
        QCOMPARE(picker.nested->text(), Utf8("Neue Auswahl"));
    }

    void applyTextsLeavesOtherControlsAlone() {
        PickerLike picker;
        // Declared after the picker and so destroyed first, which takes it out of its parent's
        // children. In the other order the parent would try to delete an object on the stack.
        QDialog opened(&picker.dialog);  // another window, parented to this one
        // Carries the same number 144 as the picker's own button, so only the border between the
        // two windows can protect its text.
        QPushButton* foreign = AddControl<QPushButton>(&opened, 144, QStringLiteral("foreign"));
        gui::ApplyTexts(&picker.dialog, PickerGroup);
        QCOMPARE(foreign->text(), QStringLiteral("foreign"));
        QCOMPARE(picker.unnamed->text(), QStringLiteral("unnamed"));
        QCOMPARE(picker.notInTable->text(), QStringLiteral("not in the table"));
        QCOMPARE(picker.edit->text(), QStringLiteral("typed"));
    }

    void applyTextsOfAnotherGroupTouchesOnlyItsControls() {
        PickerLike picker;
        // Group 125 names controls 209 and 210, which this dialog lacks, and
        // has no caption entry.
        gui::ApplyTexts(&picker.dialog, GeneralPageGroup);
        QCOMPARE(picker.dialog.windowTitle(), QStringLiteral("before"));
        QCOMPARE(picker.open->text(), QStringLiteral("before"));
        gui::ApplyTexts(&picker.dialog, 99999);  // no such group
        // An unknown group must leave the old texts standing and not blank them.
        QCOMPARE(picker.folder->text(), QStringLiteral("before"));
    }

    void dialogAppliesItsGroupWhenItInitialises() {
        app::SetLanguage(app::German);
        PickerDialog dialog(PickerGroup);
        QCOMPARE(dialog.Group(), PickerGroup);
        QVERIFY(!dialog.IsInitialised());
        // Construction alone fills in nothing; the table's texts wait for the first show.
        QCOMPARE(dialog.open->text(), QStringLiteral("before"));
        dialog.show();
        // Checked straight after show, with no event loop in between: the dialog initialises
        // inside that call.
        QVERIFY(dialog.IsInitialised());
        QCOMPARE(dialog.windowTitle(), Utf8("Verzeichnis auswählen"));
        QCOMPARE(dialog.openTextAtInit, Utf8("Öffnen"));
        dialog.hide();
        dialog.show();
        // Neither a second show nor a direct call may initialise again. A repeat would overwrite
        // whatever a dialog had set since, and the count would exceed 1.
        dialog.InitDialog();
        QCOMPARE(dialog.initCalls, 1);
    }

    void pageAppliesItsGroupAndMarksItself() {
        GeneralPage page;
        QCOMPARE(page.Group(), GeneralPageGroup);
        QCOMPARE(page.CaptionNumber(), 3125);
        QVERIFY(!page.IsInitialised());
        page.show();
        QVERIFY(page.IsInitialised());
        // The mark is set only after OnInitPage has returned, so a page can tell its own
        // initialisation from later changes.
        QVERIFY(!page.markedDuringInit);
        QCOMPARE(page.titleAtInit, QStringLiteral("Language"));
        QCOMPARE(page.english->text(), QStringLiteral("English"));
    }

    void languageDialogHasFixedTexts() {
        app::SetLanguage(app::German);  // the table's language does not matter
        gui::CDlgSelLanguage dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Deltrove"));
        auto* english = qobject_cast<QRadioButton*>(gui::FindControl(&dialog, 209));
        auto* german = qobject_cast<QRadioButton*>(gui::FindControl(&dialog, 210));
        auto* ok = qobject_cast<QPushButton*>(gui::FindControl(&dialog, 1));
        // The casts give null for a missing control and for one of another class, so this line
        // covers both before the pointers are used.
        QVERIFY(english && german && ok);
        QCOMPARE(english->text(), QStringLiteral("English"));
        QCOMPARE(german->text(), QStringLiteral("Deutsch"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        bool labelFound = false;
        // The label is looked for by its text among all labels of the dialog.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            labelFound = labelFound || label->text() == QStringLiteral("Select Language");
        }
        QVERIFY(labelFound);
    }

    void languageDialogHasAFixedDialogFrameWideEnoughForItsCaption() {
        gui::CDlgSelLanguage dialog;
        VerifyDialogFrame(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Equal least and greatest sizes are what makes the dialog fixed. The check comes after
        // show because showing is what may widen it.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY2(dialog.width() >= CaptionRoom(dialog.windowTitle()),
                 qPrintable(QStringLiteral("width %1").arg(dialog.width())));
        // The controls keep the room they need inside the widened dialog.
        for (QWidget* control : {gui::FindControl(&dialog, 209), gui::FindControl(&dialog, 1)}) {
            QVERIFY(control->width() >= control->sizeHint().width());
            // A control's geometry is given in its parent's coordinates, so it can be held against
            // the dialog's own rectangle.
            QVERIFY(dialog.rect().contains(control->geometry()));
        }
    }

    void aFixedDialogIsWidenedToItsGermanCaption() {
        app::SetLanguage(app::German);
        PickerDialog narrow(PickerGroup);
        // 60 pixels is less than the 100 that CaptionRoom adds to the text, so this dialog has to
        // be widened whatever the font.
        narrow.setFixedSize(60, 40);
        VerifyDialogFrame(narrow);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        QCOMPARE(narrow.windowTitle(), Utf8("Verzeichnis auswählen"));
        QVERIFY2(narrow.width() >= CaptionRoom(narrow.windowTitle()),
                 qPrintable(QStringLiteral("width %1").arg(narrow.width())));
        // Both limits must move together; raising only the least width would leave the dialog no
        // longer fixed. The height stays as it was set.
        QCOMPARE(narrow.minimumWidth(), narrow.maximumWidth());
        QCOMPARE(narrow.height(), 40);

        // A dialog already wide enough keeps its size; one that may grow gets
        // the caption's width as its least width.
        PickerDialog wide(PickerGroup);
        wide.setFixedSize(900, 40);
        wide.show();
        QCOMPARE(wide.size(), QSize(900, 40));
        PickerDialog growing(PickerGroup);
        // resize sets no limits, unlike setFixedSize, so this dialog stands for those the user may
        // enlarge.
        growing.resize(60, 40);
        growing.show();
        QVERIFY(growing.minimumWidth() >= CaptionRoom(growing.windowTitle()));
        QVERIFY(growing.width() >= growing.minimumWidth());
        // Qt's value for "no upper limit": widening must not turn a growing dialog into a fixed
        // one.
        QCOMPARE(growing.maximumWidth(), QWIDGETSIZE_MAX);
    }

    void qtsOwnDialogsSpeakTheProgramsLanguage() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without Qt's own translation file the button text would stay English whatever the
        // program does, so the slot is skipped and not failed.
        if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translations (Debian: qt6-translations-l10n) are not installed");
        QTemporaryDir settingsFolder;
        QVERIFY(settingsFolder.isValid());
        {
            // The folder is new and empty, so this is a first start and the German answer counts.
            // The enclosing block ends the program object before the texts are checked again.
            app::CQsApp program(ProgramIn(settingsFolder.path(), app::German));
            QVERIFY(program.InitInstance());
            QCOMPARE(CancelText(), QStringLiteral("Abbrechen"));
            QFontDialog fonts;
            // A platform's own font dialog would not show the title from Qt's translations.
            fonts.setOption(QFontDialog::DontUseNativeDialog);
            QCOMPARE(fonts.windowTitle(), Utf8("Schriftart auswählen"));
            program.ExitInstance();
        }
        // Qt's texts are the program's while it runs, not the process's.
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        // A folder of its own makes the second program a first start again, untouched by the
        // German choice made above. The temporary folder has no such subfolder yet, so it is
        // created here.
        QVERIFY(QDir().mkpath(settingsFolder.path() + QStringLiteral("/en")));
        app::CQsApp english(ProgramIn(settingsFolder.path() + QStringLiteral("/en"), app::English));
        QVERIFY(english.InitInstance());
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        english.ExitInstance();
    }

    void okWithEnglishPreselectedGivesEnglish() {
        bool englishWasChecked = false;
        WhenModal([&](QWidget* modal) {
            auto* english = qobject_cast<QRadioButton*>(gui::FindControl(modal, 209));
            // Read before the click on OK, since the dialog may be gone once Ask returns. A
            // missing button leaves the flag false.
            englishWasChecked = english && english->isChecked();
            // This click ends the modal loop and lets Ask return.
            QTest::mouseClick(gui::FindControl(modal, 1), Qt::LeftButton);
        });
        QCOMPARE(gui::CDlgSelLanguage::Ask(), app::English);
        QVERIFY(englishWasChecked);
    }

    void okWithDeutschGivesGerman() {
        WhenModal([](QWidget* modal) {
            ClickRadio(gui::FindControl(modal, 210));
            auto* german = qobject_cast<QRadioButton*>(gui::FindControl(modal, 210));
            // Confirms that the click took effect before OK is pressed, so a failure points at the
            // radio button and not at Ask's result.
            QVERIFY(german && german->isChecked());
            QTest::mouseClick(gui::FindControl(modal, 1), Qt::LeftButton);
        });
        QCOMPARE(gui::CDlgSelLanguage::Ask(), app::German);
    }

    void closingWithoutOkGivesEnglish() {
        WhenModal([](QWidget* modal) {
            ClickRadio(gui::FindControl(modal, 210));
            // Needed for the slot to prove anything: if the click had missed, English would still
            // be selected and the result below would be right for the wrong reason.
            QVERIFY(qobject_cast<QRadioButton*>(gui::FindControl(modal, 210))->isChecked());
            modal->close();
        });
        QCOMPARE(gui::CDlgSelLanguage::Ask(), app::English);
        WhenModal([](QWidget* modal) {
            ClickRadio(gui::FindControl(modal, 210));
            QVERIFY(qobject_cast<QRadioButton*>(gui::FindControl(modal, 210))->isChecked());
            // The second way out without OK. Qt's dialogs take Escape as a rejection, and the
            // German selection must be dropped here as well.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QCOMPARE(gui::CDlgSelLanguage::Ask(), app::English);
    }
};

std::unique_ptr<QObject> gui_tests::MakeLanguageDialogsTest() {
    return std::make_unique<LanguageDialogsTest>();
}

#include "language_dialogs_test.moc"
