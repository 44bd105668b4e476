// The program's pictures: every button's and every folder and drive picture
// exists at 16 x 16 with transparent parts, disabled forms are grey, and the
// pictures tell their uses apart.
#include "gui/base/icons.h"

#include <QImage>
#include <QTest>
#include <vector>

#include "gui/gui_tests.h"

namespace {

// Puts the pictures of the buttons, folders and drives through pixel checks. AllButtons builds the
// table, the first three slots each walk a fresh copy of it, and ImageOf turns an icon number into
// pixels that HasTransparentAndOpaquePixels and IsGrey judge or that are compared outright. A
// picture added to the table is therefore checked for existence, size, transparency, colour and
// uniqueness without further code. The last slot takes the opposite side and asks for numbers that
// have no picture. The slots share no state, so their order does not matter.
struct ButtonIcons {
    // A bare pointer, so the text must outlive the table; string literals do.
    const char* name;
    int normal;
    int disabled;  // 0: none
};

std::vector<ButtonIcons> AllButtons() {
    std::vector<ButtonIcons> buttons{
        {"save", gui::IconSave, gui::IconSaveDisabled},
        {"print", gui::IconPrint, gui::IconPrintDisabled},
        {"mark all", gui::IconMarkAll, gui::IconMarkAllDisabled},
        {"copy", gui::IconCopy, gui::IconCopyDisabled},
        {"maximize", gui::IconMaximize, 0},
        {"abort", gui::IconAbort, gui::IconAbortDisabled},
    };
    static const char* const windows[] = {"window 1", "window 2", "window 3",
                                          "window 4", "window 5", "window 6",
                                          "window 7", "window 8", "window 9"};
    // Window numbers start at 1 and the array at 0: k = 1 takes windows[0], "window 1".
    for (int k = 1; k <= 9; ++k) {
        buttons.push_back(
            {windows[k - 1], gui::WindowButtonIcon(k), gui::WindowButtonDisabledIcon(k)});
    }
    // The directory picker's folders and drives, drawn on its rows.
    buttons.insert(buttons.end(), {{"open folder", gui::IconOpenFolder, 0},
                                   {"closed folder", gui::IconClosedFolder, 0},
                                   {"removable drive", gui::IconRemovableDrive, 0},
                                   {"fixed drive", gui::IconFixedDrive, 0},
                                   {"network drive", gui::IconNetworkDrive, 0},
                                   {"CD-ROM drive", gui::IconCdRomDrive, 0}});
    return buttons;
}

// One common pixel format for all pictures lets two images be compared by their pixels, whatever
// form they were stored in.
QImage ImageOf(int number) {
    return gui::IconPixmap(number).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Half-transparent pixels count for neither side: alpha 128 leaves both flags alone. An image
// without pixels gives false.
bool HasTransparentAndOpaquePixels(const QImage& image) {
    bool transparent = false;
    bool opaque = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            transparent = transparent || alpha == 0;
            opaque = opaque || alpha == 255;
        }
    }
    return transparent && opaque;
}

// Wholly transparent pixels are passed over because their colour never shows. One visible pixel
// such as (90, 90, 91) is enough for false; an image with no visible pixel counts as grey.
bool IsGrey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 0 &&
                (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void everyButtonHasItsPictures() {
        for (const ButtonIcons& button : AllButtons()) {
            for (int number : {button.normal, button.disabled}) {
                // Number 0 yields a null pixmap, so without this skip buttons lacking a disabled
                // form would fail below.
                if (number == 0) continue;
                const QPixmap pixmap = gui::IconPixmap(number);
                QVERIFY2(!pixmap.isNull(), button.name);
                QCOMPARE(pixmap.size(), QSize(gui::IconSize, gui::IconSize));
                QVERIFY2(HasTransparentAndOpaquePixels(ImageOf(number)), button.name);
            }
        }
    }

    void disabledFormsAreGreyAndNormalFormsAreNot() {
        for (const ButtonIcons& button : AllButtons()) {
            QVERIFY2(!IsGrey(ImageOf(button.normal)), button.name);
            if (button.disabled == 0) continue;
            QVERIFY2(IsGrey(ImageOf(button.disabled)), button.name);
            QVERIFY2(ImageOf(button.disabled) != ImageOf(button.normal), button.name);
        }
    }

    void picturesTellTheButtonsApart() {
        const std::vector<ButtonIcons> buttons = AllButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // Starting at i + 1 compares each pair once and no picture with itself: 21 entries
            // make 210 pairs.
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                QVERIFY2(ImageOf(buttons[i].normal) != ImageOf(buttons[j].normal),
                         qPrintable(QStringLiteral("%1 / %2").arg(QLatin1String(buttons[i].name),
                                                                  QLatin1String(buttons[j].name))));
            }
        }
    }

    void numbersWithoutAnIconGiveNothing() {
        // 1177 and 1180 are commands, 1179 would be the maximise button's
        // disabled icon, which it has none of, and 1190 lies between the rows.
        for (int number : {0, 1177, 1179, 1180, 1190, 1200, -1}) {
            QVERIFY(gui::IconPath(number).isEmpty());
            // An unknown number must give a null pixmap, not a blank one of the right size.
            QVERIFY(gui::IconPixmap(number).isNull());
        }
    }
};

std::unique_ptr<QObject> gui_tests::MakeIconsTest() {
    return std::make_unique<IconsTest>();
}

#include "icons_test.moc"
