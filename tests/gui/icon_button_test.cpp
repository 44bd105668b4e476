// The icon buttons: the bevel frame in the system colours, raised and pressed
// (by the mouse and by the pressed flag), the icon centred and unmoved, the
// disabled icon, clicks, and the tool tips of the buttons.
#include "gui/base/icon_button.h"

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <memory>

#include "gui/base/icons.h"
#include "gui/gui_tests.h"

using gui::CIconButton;
using gui::CMyToolTipCtrl;

namespace {

// The checks compare exact pixel colours, so these must all differ from one another; two alike
// would hide a swapped frame line or a misplaced icon.
const QColor Highlight(250, 250, 200);  // button highlight (Light)
const QColor Shadow(90, 60, 60);        // button shadow (Dark)
const QColor Face(170, 190, 210);       // button face (Button)
const QColor Back(30, 140, 40);         // the window behind the button
const QColor Black(0, 0, 0);
const QColor IconBody(200, 30, 30);
const QColor IconMark(20, 20, 220);  // the icon's top-left pixel
const QColor DisabledBody(120, 120, 120);

// Every role a neutral colour of its own, so that a frame drawn from a wrong
// role shows; the disabled and inactive groups differ from the active one.
QPalette TestPalette() {
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The inactive and disabled groups get slightly lighter frame colours, by a factor of 107
        // instead of 100. CheckFrame expects the active ones in every test, so a frame that took
        // its colours from another group would fail, for a disabled button too.
        const int shift = group == QPalette::Active ? 0 : 7;
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            palette.setColor(group, static_cast<QPalette::ColorRole>(role),
                             QColor(60 + shift, 61, 62));
        }
        palette.setColor(group, QPalette::Light, Highlight.lighter(100 + shift));
        palette.setColor(group, QPalette::Dark, Shadow.lighter(100 + shift));
        palette.setColor(group, QPalette::Button, Face.lighter(100 + shift));
        // The same in every group, because CheckIcon expects this colour around the icon whether
        // the button is enabled or not.
        palette.setColor(group, QPalette::Window, Back);
        // Near black but not black: the frame's dark line is expected as pure black, so drawing it
        // from this role would show up.
        palette.setColor(group, QPalette::Shadow, QColor(5, 5, 5 + shift));
        palette.setColor(group, QPalette::Midlight, QColor(222, 222, 222));
        palette.setColor(group, QPalette::Mid, QColor(111, 111, 111));
    }
    return palette;
}

// A 16 x 16 icon of one colour with a marked top-left pixel.
QPixmap TestIcon(const QColor& body) {
    QImage image(gui::IconSize, gui::IconSize, QImage::Format_ARGB32);
    image.fill(body);
    // The mark makes the position testable. In an icon of one colour, a shift by a pixel would be
    // visible only at its edges.
    image.setPixelColor(0, 0, IconMark);
    return QPixmap::fromImage(image);
}

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// A shown window holding one button at (5, 2), as the result window has them.
struct Fixture {
    // Owns the button as well, since Qt deletes child widgets with their parent. The plain pointer
    // below is valid only as long as the window lives.
    std::unique_ptr<QWidget> window;
    CIconButton* button = nullptr;

    Fixture() : window(std::make_unique<QWidget>()) {
        window->setPalette(TestPalette());
        window->setAutoFillBackground(true);
        window->resize(60, 40);
        // Created before the window is shown, so it appears along with it; a child added later
        // needs its own show().
        button = new CIconButton(window.get());
        button->move(5, 2);
        button->SetIcons(TestIcon(IconBody), TestIcon(DisabledBody));
        window->show();
        // Only a warning: the test goes on and its own checks decide the result.
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    }

    // Paints the button anew on each call, so a change of state needs no repaint request before it
    // is checked. The format without alpha makes each pixel opaque, as the expected colours are.
    QImage Grab() const { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

// Most tests bring the button into a state, grab it and hand the picture to CheckFrame and
// CheckIcon. A QCOMPARE that fails in these helpers returns only from the helper; the test is
// marked as failed but its later lines still run.
class IconButtonTest : public QObject {
    Q_OBJECT

    // The frame of a raised (pressed = false) or pressed button, checked at
    // the corners every reading of the lines shares and along each line.
    static void CheckFrame(const QImage& image, bool pressed) {
        const int w = image.width();
        const int h = image.height();
        // The frame is two lines thick. From outside in, a raised button has highlight and face at
        // the top left, black and shadow at the bottom right; a pressed one has black and shadow
        // at the top left, highlight and face at the bottom right.
        const QColor outerTopLeft = pressed ? Black : Highlight;
        const QColor innerTopLeft = pressed ? Shadow : Face;
        const QColor outerBottomRight = pressed ? Highlight : Black;
        const QColor innerBottomRight = pressed ? Face : Shadow;

        QCOMPARE(At(image, 0, 0), outerTopLeft);
        QCOMPARE(At(image, 1, 1), innerTopLeft);
        QCOMPARE(At(image, w - 1, h - 1), outerBottomRight);
        QCOMPARE(At(image, w - 2, h - 2), innerBottomRight);
        // The two pixels at either end are left out, because there the colour depends on which of
        // the meeting lines is drawn last. At a width of 23, x runs from 2 to 20.
        for (int x = 2; x <= w - 3; ++x) {
            QCOMPARE(At(image, x, 0), outerTopLeft);
            QCOMPARE(At(image, x, 1), innerTopLeft);
            QCOMPARE(At(image, x, h - 1), outerBottomRight);
            QCOMPARE(At(image, x, h - 2), innerBottomRight);
        }
        for (int y = 2; y <= h - 3; ++y) {
            QCOMPARE(At(image, 0, y), outerTopLeft);
            QCOMPARE(At(image, 1, y), innerTopLeft);
            QCOMPARE(At(image, w - 1, y), outerBottomRight);
            QCOMPARE(At(image, w - 2, y), innerBottomRight);
        }
    }

    // The icon's 16 x 16 square lies at ((w - 16) / 2, (h - 16) / 2) = (3, 4)
    // and the rest of the inside is left as the window behind it.
    static void CheckIcon(const QImage& image, const QColor& body) {
        // With a size of 23 x 24 the icon covers x 3 to 18 and y 4 to 19; the odd pixel of the
        // width is left over on the right. The mark and the opposite corner fix the place and the
        // size, and the pixels just outside must show the window.
        QCOMPARE(At(image, 3, 4), IconMark);
        QCOMPARE(At(image, 4, 4), body);
        QCOMPARE(At(image, 3, 5), body);
        QCOMPARE(At(image, 18, 19), body);
        QCOMPARE(At(image, 2, 4), Back);
        QCOMPARE(At(image, 3, 3), Back);
        QCOMPARE(At(image, 19, 19), Back);
        QCOMPARE(At(image, 18, 20), Back);
        // The first and the last pixel inside the frame: the button must not fill its inside with
        // the face colour.
        QCOMPARE(At(image, 2, 2), Back);
        QCOMPARE(At(image, 20, 21), Back);
    }

private slots:
    void hasTheFixedSizeOfTheResultWindowsButtons() {
        CIconButton button;
        QCOMPARE(button.size(), QSize(23, 24));
        QCOMPARE(button.sizeHint(), QSize(23, 24));
        // A resize must have no effect, as the icon and frame positions checked in this class rest
        // on the size of 23 x 24.
        button.resize(40, 40);
        QCOMPARE(button.size(), QSize(23, 24));
        QCOMPARE(button.grab().size(), QSize(23, 24));
    }

    void loadsItsIconsByNumber() {
        CIconButton withDisabled(gui::IconSave, gui::IconSaveDisabled);
        QCOMPARE(withDisabled.NormalIcon().toImage(), gui::IconPixmap(gui::IconSave).toImage());
        QCOMPARE(withDisabled.DisabledIcon().toImage(),
                 gui::IconPixmap(gui::IconSaveDisabled).toImage());
        // The number 0 means that there is no disabled icon, which leaves a null pixmap rather
        // than a copy of the normal one.
        CIconButton withoutDisabled(gui::IconMaximize, 0);
        QCOMPARE(withoutDisabled.NormalIcon().toImage(),
                 gui::IconPixmap(gui::IconMaximize).toImage());
        QVERIFY(withoutDisabled.DisabledIcon().isNull());
    }

    void raisedButtonShowsHighlightAndFaceTopLeftBlackAndShadowBottomRight() {
        Fixture fixture;
        const QImage image = fixture.Grab();
        // The picture is only for looking at. The result of save() is not used, so the test does
        // not depend on the directory being there.
        image.save(QStringLiteral("/tmp/ib/raised.png"));
        QVERIFY(!fixture.button->LooksPressed());
        CheckFrame(image, false);
        CheckIcon(image, IconBody);
    }

    void mouseHeldDownLooksPressedWithTheIconInPlace() {
        Fixture fixture;
        // A press without a release keeps the button down while it is grabbed. The point is about
        // the middle of the 23 x 24 pixels.
        QTest::mousePress(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        QVERIFY(fixture.button->isDown());
        QVERIFY(fixture.button->LooksPressed());
        const QImage image = fixture.Grab();
        image.save(QStringLiteral("/tmp/ib/mouse_down.png"));
        CheckFrame(image, true);
        // The same positions as for the raised button, so an icon that moves by a pixel when
        // pressed fails here.
        CheckIcon(image, IconBody);
        QTest::mouseRelease(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        QVERIFY(!fixture.button->LooksPressed());
        CheckFrame(fixture.Grab(), false);
    }

    void pressedFlagFollowsTheIntKeptElsewhere() {
        Fixture fixture;
        int flag = 0;
        // The button keeps the address, not the value: the assignments to the int below change its
        // look without another call. The int therefore has to live as long as the button may read
        // it.
        fixture.button->SetPressedFlag(&flag);
        QCOMPARE(fixture.button->PressedFlag(), &flag);
        CheckFrame(fixture.Grab(), false);

        // A value other than 1, to show that the flag is not compared with 1.
        flag = 2;
        const QImage image = fixture.Grab();
        image.save(QStringLiteral("/tmp/ib/flag_set.png"));
        QVERIFY(fixture.button->LooksPressed());
        CheckFrame(image, true);
        CheckIcon(image, IconBody);

        // Held down and flagged is still pressed, not toggled back.
        QTest::mousePress(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        CheckFrame(fixture.Grab(), true);
        QTest::mouseRelease(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));

        flag = 0;
        QVERIFY(!fixture.button->LooksPressed());
        CheckFrame(fixture.Grab(), false);

        // The int is nonzero when its address is taken away. With 0 in it, the raised look checked
        // below would prove nothing.
        flag = -1;
        fixture.button->SetPressedFlag(nullptr);
        QVERIFY(!fixture.button->LooksPressed());
        CheckFrame(fixture.Grab(), false);
    }

    void disabledButtonShowsItsDisabledIconInTheSameFrame() {
        Fixture fixture;
        fixture.button->setEnabled(false);
        const QImage image = fixture.Grab();
        image.save(QStringLiteral("/tmp/ib/disabled.png"));
        // The frame keeps the active colours; the palette's disabled group would give lighter ones
        // and fail the comparison.
        CheckFrame(image, false);
        CheckIcon(image, DisabledBody);

        // Being disabled does not switch the flag off: the frame turns to pressed while the icon
        // stays the disabled one.
        int flag = 1;
        fixture.button->SetPressedFlag(&flag);
        const QImage flagged = fixture.Grab();
        CheckFrame(flagged, true);
        CheckIcon(flagged, DisabledBody);
    }

    void disabledButtonWithoutDisabledIconShowsItsNormalIcon() {
        Fixture fixture;
        // A null pixmap as the disabled icon makes the button fall back to the normal one. It must
        // be drawn unchanged, since CheckIcon wants the exact body colour and so leaves no room
        // for greying.
        fixture.button->SetIcons(TestIcon(IconBody), QPixmap());
        fixture.button->setEnabled(false);
        const QImage image = fixture.Grab();
        image.save(QStringLiteral("/tmp/ib/disabled_no_icon.png"));
        CheckFrame(image, false);
        CheckIcon(image, IconBody);
    }

    void realIconsAreDrawnCentred() {
        Fixture fixture;
        const QPixmap normal = gui::IconPixmap(gui::IconAbort);
        const QPixmap disabled = gui::IconPixmap(gui::IconAbortDisabled);
        fixture.button->SetIcons(normal, disabled);
        // What each icon looks like over the window behind the button.
        auto over = [](const QPixmap& icon) {
            // Same format as the picture from Grab(), so the two can be compared as whole images.
            // The background shows wherever the icon is transparent.
            QImage expected(gui::IconSize, gui::IconSize, QImage::Format_RGB32);
            expected.fill(Back);
            QPainter painter(&expected);
            painter.drawPixmap(0, 0, icon);
            return expected;
        };
        // The place of the icon worked out at CheckIcon; only this square is compared, without the
        // frame.
        const QRect square(3, 4, gui::IconSize, gui::IconSize);
        const QImage enabledImage = fixture.Grab();
        enabledImage.save(QStringLiteral("/tmp/ib/abort.png"));
        QCOMPARE(enabledImage.copy(square), over(normal));
        fixture.button->setEnabled(false);
        const QImage disabledImage = fixture.Grab();
        disabledImage.save(QStringLiteral("/tmp/ib/abort_disabled.png"));
        QCOMPARE(disabledImage.copy(square), over(disabled));
    }

    void clickEmitsClickedOnlyWhenEnabled() {
        Fixture fixture;
        // The spy counts only signals sent after it is made, and it is not cleared between the
        // clicks, so the counts below add up.
        QSignalSpy clicked(fixture.button, &QAbstractButton::clicked);
        QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        QCOMPARE(clicked.count(), 1);
        fixture.button->setEnabled(false);
        QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        QCOMPARE(clicked.count(), 1);
        // The click while disabled must be dropped, not saved up: enabling the button and clicking
        // once more gives 2, not 3.
        fixture.button->setEnabled(true);
        QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(11, 12));
        QCOMPARE(clicked.count(), 2);
    }

    void toolTipsGiveEachButtonItsText() {
        Fixture fixture;
        auto* second = new CIconButton(fixture.window.get());
        // The first button covers x 5 to 27, so this one stands beside it with a gap of one pixel.
        second->move(29, 2);
        second->show();
        // Never handed to the tool tip control, and given a tip of its own so that a wrong
        // overwrite can be seen.
        auto* stranger = new CIconButton(fixture.window.get());
        stranger->setToolTip(QStringLiteral("own"));

        // Declared after the fixture, so it is destroyed before the window it was given.
        CMyToolTipCtrl tips(fixture.window.get());
        tips.AddTool(fixture.button, QStringLiteral("Save Search Hits"));
        // An empty text still registers the button; HasTool() and TipText() have to keep the two
        // apart.
        tips.AddTool(second, QString());
        QVERIFY(tips.HasTool(fixture.button));
        QVERIFY(tips.HasTool(second));
        QVERIFY(!tips.HasTool(stranger));
        QCOMPARE(fixture.button->toolTip(), QStringLiteral("Save Search Hits"));
        QCOMPARE(tips.TipText(fixture.button), QStringLiteral("Save Search Hits"));
        QCOMPARE(tips.TipText(second), QString());

        tips.UpdateTipText(second, QStringLiteral(" needle | /home/ | *.txt"));
        QCOMPARE(second->toolTip(), QStringLiteral(" needle | /home/ | *.txt"));
        QCOMPARE(fixture.button->toolTip(), QStringLiteral("Save Search Hits"));
        // Updating a button that was not added must do nothing: its own tip stays and it does not
        // become a tool.
        tips.UpdateTipText(stranger, QStringLiteral("not a tool"));
        QCOMPARE(stranger->toolTip(), QStringLiteral("own"));
        QCOMPARE(tips.TipText(stranger), QString());

        // Adding a button a second time replaces its text.
        tips.AddTool(fixture.button, QStringLiteral("Print Search Hits"));
        QCOMPARE(tips.TipText(fixture.button), QStringLiteral("Print Search Hits"));

        // Hovering shows the tip of the button under the mouse.
        QHelpEvent help(QEvent::ToolTip, QPoint(11, 12),
                        fixture.button->mapToGlobal(QPoint(11, 12)));
        // Sending the event directly spares the wait for the hover delay.
        QApplication::sendEvent(fixture.button, &help);
        // Polls for a while, since the tip need not be visible as soon as the event returns.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Print Search Hits"));
        QToolTip::hideText();

        // Deleting the button also takes it out of the window's children, so the fixture does not
        // delete it again. The control must forget it by then, and HasTool() may use the old
        // pointer only as a key, without reading through it.
        delete second;
        QVERIFY(!tips.HasTool(second));
    }
};

// The test program also compares the class name in the meta object with the name this factory is
// registered under, so renaming the class means renaming both.
std::unique_ptr<QObject> gui_tests::MakeIconButtonTest() {
    return std::make_unique<IconButtonTest>();
}

#include "icon_button_test.moc"
