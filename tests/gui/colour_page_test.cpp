// The colours page driven as a user drives it, offscreen: the preselected
// slot, choosing fixed and free colours, typing and dragging components,
// Use Color, storing on OK and leaving the settings alone without it.
#include "gui/settings/colour_page.h"

#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <memory>

#include "core/base/text_table.h"
#include "core/settings/colour_page_model.h"
#include "gui/base/colour_glue.h"
#include "gui/gui_tests.h"
#include "gui/settings/colour_controls.h"
#include "settings/settings_test_support.h"

using options::CPPColor;
using options::CPPDeltroColor;
using settings::Rgb;

namespace {

// Palette indices, which are also button indices: the tests treat 9 and 15 as fixed colours and
// 16, 17 and 31 as free ones, so FreeBlue is the first index after the fixed 0 to 15.
constexpr int FreeBlue = 16;   // a free colour the settings hold: (10, 20, 30)
constexpr int FreeEmpty = 17;  // a free colour still black

// Default settings with one free colour set, and the page shown in a plain host.
struct ShownPage {
    // Declared before the host, so it is destroyed after it: members go in reverse order, and the
    // page, which was given a reference to these settings, dies with the host first.
    std::unique_ptr<settings::CQsConfig> config = testing_support::MakeConfig();
    QWidget host;
    // Owned by the host as its Qt parent. A test may delete it early, because a QObject takes
    // itself off its parent's child list, but must not use the pointer afterwards.
    CPPDeltroColor* page = nullptr;

    // The default slot 0 opens the page without a selected row, so a test that needs one passes a
    // slot from 1 to 14 or sets the current row itself.
    explicit ShownPage(int initialSlot = 0) {
        // Set before the page is built, so that the page's working palette starts out with (10,
        // 20, 30) for this index, just like the settings.
        config->Palette().SetFreeColor(FreeBlue, Rgb(10, 20, 30));
        config->RebuildBrushes();
        page = new CPPDeltroColor(*config, initialSlot, &host);
        host.resize(page->size());
        host.show();
        // Qt gives a widget the keyboard focus only in an active window. The tests that type,
        // leave an edit or look at the focus frame depend on this and on the waits below.
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(QTest::qWaitForWindowActive(&host));
    }

    // Looks a control up by its number and casts it to the type asked for; the result is null when
    // the control is of another type. It is const, as are the helpers built on it, so most tests
    // can hold a const ShownPage and still drive the page.
    template <typename Widget = QWidget>
    Widget* control(int number) const {
        return qobject_cast<Widget*>(gui::FindControl(page, number));
    }
    // The colour buttons have consecutive numbers from FirstColorButton on, so index 31 is the
    // last of the 32.
    options::CColorButton* button(int index) const {
        return control<options::CColorButton>(CPPColor::FirstColorButton + index);
    }
    options::CLBPPColor* list() const { return control<options::CLBPPColor>(CPPColor::SlotList); }
    // Here and in edit(), k is 0 for red, 1 for green and 2 for blue. The array spares the tests
    // any assumption about how the control numbers follow each other.
    QSlider* bar(int k) const {
        const int bars[] = {CPPColor::RedBar, CPPColor::GreenBar, CPPColor::BlueBar};
        return control<QSlider>(bars[k]);
    }
    QLineEdit* edit(int k) const {
        const int edits[] = {CPPColor::RedEdit, CPPColor::GreenEdit, CPPColor::BlueEdit};
        return control<QLineEdit>(edits[k]);
    }
    // Sends a real press and release to the middle of the widget, so a click also moves the focus
    // where the widget takes it by mouse. The typing tests use that to enter and leave the edits.
    void click(QWidget* widget) const {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void choose(int index) const { click(button(index)); }
};

// The pixel in the middle of a widget as it paints now.
QColor Middle(QWidget* widget) {
    // grab() renders the widget afresh, so this shows what it would paint, not whether it asked
    // for a repaint; PaintCount is there for the latter. The middle is taken from the image, whose
    // size is in device pixels and may differ from the widget's.
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Counts the paint events a widget gets while it lives.
class PaintCount : public QObject {
public:
    // No removal is needed at the end: Qt drops an event filter when the filter object is
    // destroyed. The widget has to be alive when the count begins.
    explicit PaintCount(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) ++count_;
        // False passes the event on, so the widget still paints and the count does not disturb
        // what is being tested.
        return false;
    }

private:
    QWidget* widget_;
    int count_ = 0;
};

// The outermost pixel lies on the frame, which tells the current colour button (white) from the
// others (black), whatever colour fills the button.
QColor Corner(QWidget* widget) {
    return widget->grab().toImage().pixelColor(0, 0);
}

}  // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which comes first,
// cleanupTestCase, which comes last, and the slots ending in _data, which supply the rows for the
// test of the same name.
class ColourPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The language is global to the program. It is kept here and put back after the last test,
        // because the expected slot names below are the English ones.
        language_ = app::Language();
        app::SetLanguage(app::English);
    }
    void cleanupTestCase() { app::SetLanguage(language_); }

    void opensWithTheSlotsAndThePreselectedOne_data() {
        QTest::addColumn<int>("initialSlot");
        QTest::addColumn<QString>("selected");
        QTest::newRow("viewer") << 5 << QStringLiteral("Fileview : Text");
        QTest::newRow("hit list") << 3 << QStringLiteral("Search-Hit-List : Text");
        QTest::newRow("last slot") << 14 << QStringLiteral(" '' : Textmarkings");
        // Slot 0 has a row in the list, yet opening with it selects nothing, just as 15 and -1 do,
        // which lie outside the rows 0 to 14.
        QTest::newRow("file list") << 0 << QString();
        QTest::newRow("beyond the slots") << 15 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void opensWithTheSlotsAndThePreselectedOne() {
        QFETCH(int, initialSlot);
        QFETCH(QString, selected);
        const ShownPage shown(initialSlot);
        options::CLBPPColor* list = shown.list();
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), settings::ColorSlotCount);
        for (int slot = 0; slot < settings::ColorSlotCount; ++slot)
            QCOMPARE(list->item(slot)->text(), gui::TableText(app::ColorSlotGroup, slot));
        const QList<QListWidgetItem*> items = list->selectedItems();
        // first() must not be called on an empty list, so no selection is turned into an empty
        // string, which is what the rows without a preselection expect.
        QCOMPARE(items.isEmpty() ? QString() : items.first()->text(), selected);

        // Colour 0 is current, nothing can be edited yet, Foreground is chosen.
        QCOMPARE(shown.page->currentColor(), 0);
        QCOMPARE(Corner(shown.button(0)), QColor(Qt::white));
        QCOMPARE(Corner(shown.button(1)), QColor(Qt::black));
        for (int k = 0; k < 3; ++k) {
            QVERIFY(!shown.bar(k)->isEnabled());
            QVERIFY(shown.edit(k)->isReadOnly());
            // Three characters hold every value up to 255 but also let 300 through, so the range
            // has to be enforced when the edit is read.
            QCOMPARE(shown.edit(k)->maxLength(), 3);
            QCOMPARE(shown.bar(k)->maximum(), 255);
        }
        QVERIFY(shown.control<QRadioButton>(CPPColor::ForegroundRadio)->isChecked());
        QVERIFY(!shown.page->IsModified());
    }

    void rowsPaintInTheirSlotColoursBetweenSelectionStrips() {
        const ShownPage shown(settings::CurrentHitMarkSlot);  // black on red by default
        options::CLBPPColor* list = shown.list();
        // Item rectangles are relative to the viewport, so the image below is taken of the
        // viewport and not of the list, and the coordinates match without an offset.
        const QRect selectedRow = list->visualItemRect(list->item(settings::CurrentHitMarkSlot));
        const QRect otherRow = list->visualItemRect(list->item(settings::FileViewTextSlot));
        const QImage image = list->viewport()->grab().toImage();
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor window = list->palette().color(QPalette::Active, QPalette::Base);
        const int y = selectedRow.top() + selectedRow.height() / 2;
        // Three pixels in from either end is inside the strips, which are 15 pixels wide on each
        // side.
        QCOMPARE(image.pixelColor(selectedRow.left() + 3, y), highlight);
        QCOMPARE(image.pixelColor(selectedRow.right() - 3, y), highlight);
        // The first point past both the left strip and the upper frame line: 15 pixels in and
        // SelectionBand down. It is the row's own background, clear of the name's middle.
        const int band = options::CLBPPColor::SelectionBand;
        QCOMPARE(image.pixelColor(selectedRow.left() + 15, selectedRow.top() + band),
                 QColor(Qt::red));
        // The selected row is framed in the selection colour along its top and bottom, too.
        const int middle = selectedRow.center().x();
        QCOMPARE(image.pixelColor(middle, selectedRow.top()), highlight);
        QCOMPARE(image.pixelColor(middle, selectedRow.bottom()), highlight);
        // Its left strip points at it.
        QCOMPARE(image.pixelColor(selectedRow.left() + 6, y),
                 list->palette().color(QPalette::Active, QPalette::HighlightedText));
        // The same spot as the pointer in the selected row; here it has to show the plain list
        // background, so an unselected row has no pointer.
        QCOMPARE(image.pixelColor(otherRow.left() + 6, otherRow.center().y()), window);
        const int otherY = otherRow.top() + otherRow.height() / 2;
        QCOMPARE(image.pixelColor(otherRow.left() + 3, otherY), window);
        QCOMPARE(image.pixelColor(otherRow.right() - 3, otherY), window);
        // Taken just right of the strip. Finding this same colour on the top and bottom lines
        // shows that an unselected row has no frame.
        const QColor otherBackground = image.pixelColor(otherRow.left() + 15, otherY);
        QCOMPARE(image.pixelColor(otherRow.center().x(), otherRow.top()), otherBackground);
        QCOMPARE(image.pixelColor(otherRow.center().x(), otherRow.bottom()), otherBackground);
    }

    void choosingAColourShowsItAndAllowsEditingOnlyFreeOnes_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("editable");
        // Components are shown right-aligned in three characters, so 0 appears as two spaces and a
        // digit. The texts are compared with those spaces.
        QTest::newRow("red, fixed") << 9 << QStringList{"255", "  0", "  0"} << false;
        QTest::newRow("white, fixed") << 15 << QStringList{"255", "255", "255"} << false;
        QTest::newRow("free, set") << FreeBlue << QStringList{" 10", " 20", " 30"} << true;
        // 31 is the last index, so this row covers the upper end of the free colours as well as an
        // unset one.
        QTest::newRow("free, empty") << 31 << QStringList{"  0", "  0", "  0"} << true;
    }
    void choosingAColourShowsItAndAllowsEditingOnlyFreeOnes() {
        QFETCH(int, index);
        QFETCH(QStringList, shown);
        QFETCH(bool, editable);
        const ShownPage page;
        page.choose(index);
        QCOMPARE(page.page->currentColor(), index);
        // Read from the page's working palette, so the bars and the sample are checked against the
        // colour the page itself holds, while the texts are checked against the fixed strings of
        // the row.
        const settings::ColorRef color = page.page->workPalette().GetColor(index);
        const int parts[] = {settings::RedOf(color), settings::GreenOf(color),
                             settings::BlueOf(color)};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(page.bar(k)->value(), parts[k]);
            QCOMPARE(page.bar(k)->isEnabled(), editable);
            QCOMPARE(page.edit(k)->text(), shown[k]);
            QCOMPARE(page.edit(k)->isReadOnly(), !editable);
        }
        // The new button wears the white frame, the old one black; the sample follows.
        QCOMPARE(Corner(page.button(index)), QColor(Qt::white));
        QCOMPARE(Corner(page.button(0)), QColor(Qt::black));
        auto* sample = page.control<options::CColorSample>(CPPColor::Sample);
        QCOMPARE(sample->PaletteIndex(), index);
        QCOMPARE(Middle(sample), gui::ToQColor(color));
        QCOMPARE(Corner(sample), QColor(Qt::black));
        // Looking at colours is not a change: the page must not report itself modified until a
        // component or a slot is altered.
        QVERIFY(!page.page->IsModified());
    }

    void typingAComponentTakesItWhenTheEditIsLeft() {
        const ShownPage page;
        page.choose(FreeBlue);
        QLineEdit* red = page.edit(0);
        page.click(red);
        // The edit holds \" 10\", already its full three characters, so without a selection to
        // replace, the typed digits would be refused.
        red->selectAll();
        QTest::keyClicks(red, QStringLiteral("300"));
        QCOMPARE(page.page->workPalette().GetColor(FreeBlue),
                 Rgb(10, 20, 30));  // not before the edit is left
        page.click(page.edit(1));   // leaving the edit reads it

        QCOMPARE(red->text(), QStringLiteral("300"));
        // 300 is over the bar's maximum of 255, so the bar stops there and the colour takes the
        // bar's value: (10, 20, 30) becomes (255, 20, 30). The edit keeps the text as typed.
        QCOMPARE(page.bar(0)->value(), 255);
        QCOMPARE(page.page->workPalette().GetColor(FreeBlue), Rgb(255, 20, 30));
        QCOMPARE(Middle(page.button(FreeBlue)), QColor(255, 20, 30));
        QVERIFY(page.page->IsModified());
        QCOMPARE(page.config->Palette().GetColor(FreeBlue),
                 Rgb(10, 20, 30));  // the settings wait for OK
    }

    // Each time an edit loses the focus its text is a candidate for the colour. This covers the
    // two cases where that must have no effect: the text is the one the page put there, or the
    // colour is fixed.
    void leavingAnEditUnchangedOrOfAFixedColourChangesNothing() {
        const ShownPage page;
        page.choose(FreeBlue);
        page.click(page.edit(0));
        page.click(page.edit(2));  // left without typing
        page.choose(9);
        page.click(page.edit(0));
        QTest::keyClicks(page.edit(0), QStringLiteral("7"));  // read-only: ignored
        page.click(page.edit(1));
        QCOMPARE(page.edit(0)->text(), QStringLiteral("255"));
        // Compares the whole palettes, so a value that landed in some other colour would be
        // noticed too.
        QCOMPARE(page.page->workPalette(), page.config->Palette());
        QVERIFY(!page.page->IsModified());
    }

    void movingABarRepaintsTheColourWhereverItIsUsed() {
        const ShownPage page;
        // Slot 5's text shows in the empty free colour, which is then mixed.
        page.list()->setCurrentRow(settings::FileViewTextSlot);
        page.choose(FreeEmpty);
        // The foreground radio is chosen when the page opens, so this gives the slot's text the
        // free colour and leaves its background as it was.
        page.click(page.control(CPPColor::UseColorButton));
        // Use Color has just marked the page as modified. Clearing the mark makes the check
        // further down prove that moving a bar sets it.
        page.page->SetModified(false);
        QCOMPARE(Middle(page.button(FreeEmpty)), QColor(Qt::black));

        QTest::qWait(50);  // let pending paints pass
        const PaintCount buttonPaints(page.button(FreeEmpty));
        const PaintCount samplePaints(page.control(CPPColor::Sample));
        const PaintCount listPaints(page.list()->viewport());
        page.bar(0)->setFocus();
        QTest::keyClick(page.bar(0), Qt::Key_End);  // the red bar to 255
        page.bar(2)->setValue(128);                 // as a drag moves it
        // The counts are checked before any Middle() call, because grab() sends paint events of
        // its own and would make them rise without a repaint having been requested.
        QTRY_VERIFY(buttonPaints.count() > 0);
        QTRY_VERIFY(samplePaints.count() > 0);
        QTRY_VERIFY(listPaints.count() > 0);

        QCOMPARE(page.edit(0)->text(), QStringLiteral("255"));
        QCOMPARE(page.edit(2)->text(), QStringLiteral("128"));
        const QColor mixed(255, 0, 128);
        QCOMPARE(page.page->workPalette().GetColor(FreeEmpty), Rgb(255, 0, 128));
        QCOMPARE(Middle(page.button(FreeEmpty)), mixed);
        QCOMPARE(Middle(page.control(CPPColor::Sample)), mixed);
        QVERIFY(page.page->IsModified());

        // The slot's name is drawn in the new colour at its place in the row.
        options::CLBPPColor* list = page.list();
        const QRect row = list->visualItemRect(list->item(settings::FileViewTextSlot));
        const QImage image = list->viewport()->grab().toImage();
        bool found = false;
        // Searches the row between the two 15-pixel strips. Smoothed letter edges blend with the
        // background, so one pixel in exactly the mixed colour is enough.
        for (int y = row.top(); y <= row.bottom() && !found; ++y)
            for (int x = row.left() + 15; x < row.right() - 15 && !found; ++x)
                found = image.pixelColor(x, y) == mixed;
        QVERIFY2(found, "the name in the mixed colour");
        QCOMPARE(page.config->Palette().GetColor(FreeEmpty),
                 Rgb(0, 0, 0));  // the settings wait for OK
    }

    void useColorThenOkStoresIntoTheSettings() {
        // The slot starts as {0, 9}, text colour first, then background. Use Color with Background
        // chosen makes it {0, 16}, then with Foreground {12, 16}, and OK has to store both halves.
        const ShownPage page(settings::CurrentHitMarkSlot);
        page.choose(FreeBlue);
        page.click(page.control(CPPColor::BackgroundRadio));
        page.click(page.control(CPPColor::UseColorButton));
        QVERIFY(page.page->IsModified());
        page.choose(12);
        page.click(page.control(CPPColor::ForegroundRadio));
        page.click(page.control(CPPColor::UseColorButton));
        page.choose(FreeEmpty);
        // Changes the free colour without pressing Use Color: after OK the palette has (0, 200,
        // 0), but the slot keeps 12 as its text colour.
        page.bar(1)->setValue(200);
        QCOMPARE(page.config->ColorTable()[settings::CurrentHitMarkSlot],
                 (settings::SlotColors{0, 9}));

        page.page->OnOK();
        QCOMPARE(page.config->ColorTable()[settings::CurrentHitMarkSlot],
                 (settings::SlotColors{12, FreeBlue}));
        QCOMPARE(page.config->Palette().GetColor(FreeEmpty), Rgb(0, 200, 0));
        // A drawn free colour is counted from the first free one, so index 16 becomes palette
        // entry 0. This also shows that the slot's brush follows the stored background and not
        // just the table.
        QCOMPARE(page.config->SlotBrush(settings::CurrentHitMarkSlot, false).color,
                 settings::DrawColor::PaletteEntry(FreeBlue - 16));
    }

    void useColorWithoutASelectionDoesNothing() {
        const ShownPage page(0);
        // auto makes a copy, so the comparison after OK is against the table as it was before, not
        // against itself.
        const auto table = page.config->ColorTable();
        page.choose(9);
        page.click(page.control(CPPColor::UseColorButton));
        QVERIFY(!page.page->IsModified());
        page.page->OnOK();
        QCOMPARE(page.config->ColorTable(), table);
    }

    // No click leaves the edit here, so OnOK has to read the text itself: blue goes from 30 to 99,
    // while red and green stay at 10 and 20.
    void aValueStillBeingTypedCountsOnOk() {
        const ShownPage page;
        page.choose(FreeBlue);
        page.click(page.edit(2));
        page.edit(2)->selectAll();
        QTest::keyClicks(page.edit(2), QStringLiteral("99"));
        page.page->OnOK();
        QCOMPARE(page.config->Palette().GetColor(FreeBlue), Rgb(10, 20, 99));
    }

    void aPageDestroyedWithoutOkLeavesTheSettingsAlone() {
        ShownPage page(settings::FileViewTextSlot);
        // Both are copies taken before anything is touched, to compare with after the page has
        // gone.
        const settings::CColorPalette palette = page.config->Palette();
        const auto table = page.config->ColorTable();
        page.choose(FreeBlue);
        page.bar(0)->setValue(250);
        page.click(page.control(CPPColor::UseColorButton));
        QVERIFY(page.page->IsModified());
        page.click(page.edit(1));
        QTest::keyClicks(page.edit(1), QStringLiteral("9"));  // still being typed
        // The edit still has the focus and an unread digit when the page goes, so whatever losing
        // the focus sets off during destruction must not reach the settings. The host will not
        // delete the page again, since it is no longer its child.
        delete page.page;
        QCOMPARE(page.config->Palette(), palette);
        QCOMPARE(page.config->ColorTable(), table);
    }

    void theListShowsAFocusFrameWhileItHasTheFocus() {
        const ShownPage page;
        // The focus is first moved elsewhere, so that the first picture is certain to be the one
        // without a frame.
        page.control(CPPColor::UseColorButton)->setFocus();
        QTRY_VERIFY(!page.list()->hasFocus());
        const QRect list = page.list()->geometry();
        // One pixel line, 3 pixels above the list and reaching 3 pixels past it on both sides. It
        // lies outside the list, so the page is grabbed instead of the list.
        const QRect top(list.left() - 3, list.top() - 3, list.width() + 6, 1);
        const QImage before = page.page->grab(top).toImage();
        page.list()->setFocus();
        QTRY_VERIFY(page.list()->hasFocus());
        const QImage during = page.page->grab(top).toImage();
        QVERIFY2(before != during, "a frame 3 px outside the list");
        page.control(CPPColor::UseColorButton)->setFocus();
        QTRY_COMPARE(page.page->grab(top).toImage(), before);
    }

    void layoutHoldsEveryTextWholeAndNothingOverlaps_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("extra");  ///< beyond the page's smallest size
        QTest::newRow("English") << app::English << QSize(0, 0);
        QTest::newRow("German") << app::German << QSize(0, 0);
        QTest::newRow("English, larger") << app::English << QSize(40, 120);
        QTest::newRow("German, larger") << app::German << QSize(40, 120);
    }
    void layoutHoldsEveryTextWholeAndNothingOverlaps() {
        QFETCH(int, language);
        QFETCH(QSize, extra);
        // Set before the page is built, as the page lays itself out on construction and its
        // smallest size is read right afterwards.
        app::SetLanguage(language);
        const ShownPage page;
        const QSize smallest = page.page->size();
        QCOMPARE(page.page->sizeHint(), smallest);
        QCOMPARE(page.page->minimumSize(), smallest);
        const int listHeight = page.list()->height();
        page.page->resize(smallest + extra);
        // Put back before the long run of checks, because a failing check returns from the
        // function at once and would leave German on for the tests that follow.
        app::SetLanguage(app::English);
        const QRect area = page.page->rect();
        QList<QWidget*> controls;
        // Direct children share the page's coordinates, so their geometries can be compared with
        // each other. Going deeper would also bring in inner parts such as the list's viewport.
        for (QWidget* child : page.page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(area.contains(child->geometry()), qPrintable(child->objectName()));
            // Group boxes surround other controls that are their siblings, so they would count as
            // overlapping; they are checked for staying inside the page and left out of the rest.
            if (qobject_cast<QGroupBox*>(child) == nullptr) controls << child;
        }
        // List, radios, Use Color, three rows of label, bar and edit, two row
        // labels, the sample and 32 buttons.
        QCOMPARE(controls.size(), 1 + 2 + 1 + 3 * 3 + 2 + 1 + 32);
        for (int a = 0; a < controls.size(); ++a)
            for (int b = a + 1; b < controls.size(); ++b)
                QVERIFY2(!controls[a]->geometry().intersects(controls[b]->geometry()),
                         qPrintable(controls[a]->objectName() + " / " + controls[b]->objectName()));
        // Texts fit their controls.
        for (QWidget* control : controls) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
            // The colour buttons and other controls without a text have nothing to measure.
            if (text.isEmpty()) continue;
            QVERIFY2(control->sizeHint().width() <= control->width() ||
                         control->fontMetrics().horizontalAdvance(text) <= control->width(),
                     qPrintable(text));
        }
        // The title needs 20 pixels more than its bare text width, to leave room for the box's
        // frame beside it.
        for (QGroupBox* group : page.page->findChildren<QGroupBox*>())
            QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) + 20 <= group->width(),
                     qPrintable(group->title()));
        // Slot names fit between the strips.
        const options::CLBPPColor* list = page.list();
        for (int slot = 0; slot < settings::ColorSlotCount; ++slot)
            QVERIFY(15 + list->fontMetrics().horizontalAdvance(list->item(slot)->text()) <=
                    list->viewport()->width() - 15);
        // The colour buttons stand at their fixed places, below any extra
        // room, which goes to the slot list: whole rows, up to all of them.
        const int down = extra.height();
        // Two rows of 16 buttons, 25 pixels apart across and 30 down. Button 31 is column 15 of
        // the second row: x = 60 + 375 = 435 and y = 205. Extra height moves both rows down by the
        // same amount.
        QCOMPARE(page.button(0)->geometry(), QRect(60, 175 + down, 17, 17));
        QCOMPARE(page.button(31)->geometry(), QRect(60 + 25 * 15, 205 + down, 17, 17));
        const int rowHeight = list->visualItemRect(list->item(0)).height();
        // The list takes the extra height but shows whole rows, so it may fall short of the full
        // gain by less than one row. With 120 pixels extra it must grow by more than 120 minus a
        // row.
        QVERIFY(list->height() > listHeight + down - rowHeight);
        QCOMPARE((list->viewport()->height()) % rowHeight, 0);
        // The choose group keeps to the bottom, the groups span the width.
        const QRect choose = page.control(CPPColor::ChooseGroup)->geometry();
        // QRect::bottom() and right() name the last pixel inside the rectangle, so the page's own
        // last pixel is height - 1 or width - 1, and a difference of 4 means 4 free pixels.
        QCOMPARE(page.page->height() - 1 - choose.bottom(), 4);
        QCOMPARE(page.page->width() - 1 - choose.right(), 4);
        QCOMPARE(page.page->width() - 1 - page.control(CPPColor::AdjustGroup)->geometry().right(),
                 4);
    }

private:
    // The language found at the start, held from initTestCase to cleanupTestCase.
    int language_ = app::English;
};

// The test class is local to this source file, so the test runner gets it as a plain QObject, and
// the caller owns it.
std::unique_ptr<QObject> gui_tests::MakeColourPageTest() {
    return std::make_unique<ColourPageTest>();
}

#include "colour_page_test.moc"
