// Colours: COLORREF and draw colours to QColor, slot brushes, and the system
// colours taken from a QPalette.
#include "gui/base/colour_glue.h"

#include <QTest>
#include <utility>

#include "gui/gui_tests.h"
#include "settings/settings_test_support.h"

using settings::CColorPalette;
using settings::DrawColor;
using settings::Rgb;
using settings::SlotPart;

namespace {

// A palette whose every colour is a fixed palette colour, with the roles the
// system colours read set to colours of their own.
QPalette ClassicQPalette() {
    // The result is built in layers: grey 192 for every role in all three groups, then the named
    // roles on top. The blanket fill has to come first, since it would overwrite them. No role is
    // left at a shade QPalette derives by itself, so the system colours read from here do not
    // depend on the desktop's style.
    QPalette palette(QColor(192, 192, 192));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            palette.setColor(group, static_cast<QPalette::ColorRole>(role), QColor(192, 192, 192));
        }
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        palette.setColor(group, QPalette::Mid, QColor(128, 128, 128));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    // The loop has just made Text black in all groups; only the disabled one turns grey here,
    // because the grey-text system colour is read from Disabled Text. Placed before the loop, this
    // line would be lost.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return palette;
}

}  // namespace

// QtTest runs the private slots as separate tests; a slot whose name ends in _data runs first and
// supplies the rows for the slot it is named after. A failed QCOMPARE or QVERIFY returns from the
// function it stands in, so the checks after it are not reached.
class ColourGlueTest : public QObject {
    Q_OBJECT

private slots:
    void colorRefHasRedInTheLowByte() {
        // 0x00332211 holds red 0x11 in the lowest byte, green 0x22 above it and blue 0x33 above
        // that, the reverse of how a #rrggbb value reads. Three different bytes make a swap of red
        // and blue show.
        QCOMPARE(gui::ToQColor(settings::ColorRef{0x00332211}), QColor(0x11, 0x22, 0x33));
        QCOMPARE(gui::FromQColor(QColor(0x11, 0x22, 0x33)), settings::ColorRef{0x00332211});
        // The alpha of 40 has no place in the result, which equals the plain Rgb(10, 20, 30).
        QCOMPARE(gui::FromQColor(QColor(10, 20, 30, 40)), Rgb(10, 20, 30));
        // A colour held as HSV is converted, not read component by component: hue 0 at full
        // saturation and value is pure red.
        QCOMPARE(gui::FromQColor(QColor::fromHsv(0, 255, 255)), Rgb(255, 0, 0));
    }

    // A draw colour is resolved against the palette passed in. Index 9 is the fixed red, index 18
    // a free entry set just before, and a direct colour carries its own components.
    void drawColoursResolveThroughThePalette() {
        CColorPalette palette;
        palette.SetFreeColor(18, Rgb(10, 200, 30));
        QCOMPARE(gui::ToQColor(palette.GetDrawColor(9), palette), QColor(255, 0, 0));
        QCOMPARE(gui::ToQColor(palette.GetDrawColor(18), palette), QColor(10, 200, 30));
        QCOMPARE(gui::ToQColor(DrawColor::Direct(Rgb(1, 2, 3)), palette), QColor(1, 2, 3));
    }

    // A draw colour for a free index refers to the entry and does not copy its value. The colour
    // and the brush are made while entry 20 holds (200, 100, 50) and are not made again, yet both
    // give (5, 6, 7) after the edit, because the lookup happens in the conversion call.
    void editedFreeColourShowsAtOnce() {
        CColorPalette palette;
        palette.SetFreeColor(20, Rgb(200, 100, 50));
        const DrawColor color = palette.GetDrawColor(20);
        const settings::SolidBrush brush{color};
        QCOMPARE(gui::ToQColor(color, palette), QColor(200, 100, 50));
        palette.SetFreeColor(20, Rgb(5, 6, 7));
        QCOMPARE(gui::ToQColor(color, palette), QColor(5, 6, 7));
        QCOMPARE(gui::ToQBrush(brush, palette).color(), QColor(5, 6, 7));
    }

    void slotBrushesAreSolidAndFollowTheFreeColours() {
        auto config = testing_support::MakeConfig();
        config->Palette().SetFreeColor(21, Rgb(90, 80, 70));
        config->ColorTable()[5].background = 21;
        config->ColorTable()[5].foreground = 12;
        // The table was edited in place, so the brushes are rebuilt before one is read.
        config->RebuildBrushes();
        QBrush brush = gui::SlotQBrush(*config, 5, false);
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), QColor(90, 80, 70));
        QCOMPARE(gui::SlotQColor(*config, 5, SlotPart::foreground), QColor(0, 0, 255));
        // No rebuild: the brush refers to the free entry, so the edit shows.
        config->Palette().SetFreeColor(21, Rgb(1, 99, 1));
        QCOMPARE(gui::SlotQBrush(*config, 5, false).color(), QColor(1, 99, 1));
        QCOMPARE(gui::SlotQColor(*config, 5, SlotPart::background), QColor(1, 99, 1));
    }

    // With the focus flag set, slot 0 takes its background from ActiveBackgroundSlot, here yellow
    // (index 11); without it, the slot keeps its own white. Both calls name the same slot, so only
    // the flag can make the difference.
    void focusedSlotPaintsWithTheActiveBackground() {
        auto config = testing_support::MakeConfig();
        config->ColorTable()[settings::ActiveBackgroundSlot].background = 11;
        config->RebuildBrushes();
        QCOMPARE(gui::SlotQBrush(*config, 0, true).color(), QColor(255, 255, 0));
        QCOMPARE(gui::SlotQBrush(*config, 0, false).color(), QColor(255, 255, 255));
    }

    // Each role set here gets a colour of its own, so a system colour read from the wrong role or
    // group fails its comparison. The roles go into the Active group, except grey text, which
    // comes from Disabled Text. Menu text is taken from WindowText and window text from Text,
    // which the names alone might not suggest.
    void systemColoursComeFromTheirRoles() {
        QPalette palette = ClassicQPalette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(250, 240, 230));
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
        palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(10, 11, 12));
        palette.setColor(QPalette::Active, QPalette::Button, QColor(13, 14, 15));
        palette.setColor(QPalette::Active, QPalette::Dark, QColor(16, 17, 18));
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(19, 20, 21));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(22, 23, 24));
        const settings::SystemColors colors = gui::SystemColorsFrom(palette);
        QCOMPARE(colors[settings::COLOR_WINDOW], Rgb(250, 240, 230));
        QCOMPARE(colors[settings::COLOR_MENUTEXT], Rgb(1, 2, 3));
        QCOMPARE(colors[settings::COLOR_WINDOWTEXT], Rgb(4, 5, 6));
        QCOMPARE(colors[settings::COLOR_HIGHLIGHT], Rgb(7, 8, 9));
        QCOMPARE(colors[settings::COLOR_HIGHLIGHTTEXT], Rgb(10, 11, 12));
        QCOMPARE(colors[settings::COLOR_BTNFACE], Rgb(13, 14, 15));
        QCOMPARE(colors[settings::COLOR_BTNSHADOW], Rgb(16, 17, 18));
        QCOMPARE(colors[settings::COLOR_BTNTEXT], Rgb(19, 20, 21));
        QCOMPARE(colors[settings::COLOR_GRAYTEXT], Rgb(22, 23, 24));
    }

    void classicPaletteGivesTheClassicSlots() {
        const settings::SystemColors colors = gui::SystemColorsFrom(ClassicQPalette());
        auto config = testing_support::MakeConfig(colors);
        using settings::SlotColors;
        // The pairs are foreground index, then background index: {0, 15} is black on white.
        QCOMPARE(config->ColorTable()[0], (SlotColors{0, 15}));
        QCOMPARE(config->ColorTable()[2], (SlotColors{15, 4}));
        QCOMPARE(config->ColorTable()[6], (SlotColors{15, 8}));
        QCOMPARE(config->ColorTable()[14], (SlotColors{15, 5}));
        // Free entries that are still black show that no classic system colour had to be stored in
        // one. A window colour without a fixed match does take one, as
        // unusualWindowColourBecomesAFreeColour shows.
        for (int i = CColorPalette::FirstFree; i < CColorPalette::Size; ++i) {
            QCOMPARE(config->Palette().GetColor(i), Rgb(0, 0, 0));
        }
    }

    // White against black gives (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1.
    // The lighter colour goes on top whichever argument it is, so the order does not matter.
    // QCOMPARE on doubles allows a small relative tolerance, so rounding in the luminance does no
    // harm.
    void contrastRatioFollowsTheLuminanceFormula() {
        QCOMPARE(gui::ContrastRatio(Rgb(0, 0, 0), Rgb(255, 255, 255)), 21.0);
        QCOMPARE(gui::ContrastRatio(Rgb(255, 255, 255), Rgb(0, 0, 0)), 21.0);
        QCOMPARE(gui::ContrastRatio(Rgb(10, 20, 30), Rgb(10, 20, 30)), 1.0);
        // Grey 128 on white is the classic grey text: about 3.95.
        QVERIFY(qAbs(gui::ContrastRatio(Rgb(128, 128, 128), Rgb(255, 255, 255)) - 3.949) < 0.01);
        // Green weighs most, blue least.
        QVERIFY(gui::RelativeLuminance(Rgb(0, 255, 0)) > gui::RelativeLuminance(Rgb(255, 0, 0)));
        QVERIFY(gui::RelativeLuminance(Rgb(255, 0, 0)) > gui::RelativeLuminance(Rgb(0, 0, 255)));
    }

    // A row sets one role of the classic system colours to a value and names the role that must
    // then hold the expected colour. In these rows the two roles are the same, since the partner
    // colour still has its classic value and the altered one has to give way.
    void weakSystemPairsTakeTheClassicValues_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<settings::ColorRef>("value");
        QTest::addColumn<int>("changedRole");
        QTest::addColumn<settings::ColorRef>("expected");
        using settings::ColorRef;
        // A weak pair takes the classic value of the role that makes it readable.
        QTest::newRow("highlight text white on light-grey highlight")
            << int(settings::COLOR_HIGHLIGHT) << ColorRef(Rgb(200, 200, 200))
            << int(settings::COLOR_HIGHLIGHT) << ColorRef(Rgb(0, 0, 128));
        QTest::newRow("highlight text light grey on navy highlight")
            << int(settings::COLOR_HIGHLIGHTTEXT) << ColorRef(Rgb(40, 40, 90))
            << int(settings::COLOR_HIGHLIGHTTEXT) << ColorRef(Rgb(255, 255, 255));
        // Grey text serves as a background here: white highlight text on (230, 230, 230) reaches
        // only about 1.25, and the classic grey 128 lifts that to about 3.95.
        QTest::newRow("grey text nearly white under white highlight text")
            << int(settings::COLOR_GRAYTEXT) << ColorRef(Rgb(230, 230, 230))
            << int(settings::COLOR_GRAYTEXT) << ColorRef(Rgb(128, 128, 128));
        QTest::newRow("menu text light grey on white window")
            << int(settings::COLOR_MENUTEXT) << ColorRef(Rgb(200, 200, 200))
            << int(settings::COLOR_MENUTEXT) << ColorRef(Rgb(0, 0, 0));
        // This time the background gives way and not the text: black on (30, 30, 30) is about
        // 1.26, and the menu text already has its classic black.
        QTest::newRow("window nearly black under black menu text")
            << int(settings::COLOR_WINDOW) << ColorRef(Rgb(30, 30, 30))
            << int(settings::COLOR_WINDOW) << ColorRef(Rgb(255, 255, 255));
        // Strong pairs keep their colours.
        QTest::newRow("dark-red highlight kept")
            << int(settings::COLOR_HIGHLIGHT) << ColorRef(Rgb(150, 0, 0))
            << int(settings::COLOR_HIGHLIGHT) << ColorRef(Rgb(150, 0, 0));
        // Black on this cream is about 20, so being unusual is no reason for a colour to be
        // replaced.
        QTest::newRow("cream window kept")
            << int(settings::COLOR_WINDOW) << ColorRef(Rgb(255, 250, 235))
            << int(settings::COLOR_WINDOW) << ColorRef(Rgb(255, 250, 235));
        // White highlight text on (100, 100, 100) is about 5.9.
        QTest::newRow("dark grey text kept")
            << int(settings::COLOR_GRAYTEXT) << ColorRef(Rgb(100, 100, 100))
            << int(settings::COLOR_GRAYTEXT) << ColorRef(Rgb(100, 100, 100));
    }

    void weakSystemPairsTakeTheClassicValues() {
        QFETCH(int, role);
        QFETCH(settings::ColorRef, value);
        QFETCH(int, changedRole);
        QFETCH(settings::ColorRef, expected);
        // Starting from the classic colours leaves only the altered role to make a pair weak, so a
        // replacement can be traced to it.
        settings::SystemColors colors = settings::ClassicSystemColors();
        colors[static_cast<std::size_t>(role)] = value;
        const settings::SystemColors readable = gui::ReadableSystemColors(colors);
        QCOMPARE(readable[static_cast<std::size_t>(changedRole)], expected);
        // The other roles are compared with the input, so one that was moved as a side effect is
        // caught.
        for (int number = 0; number < settings::SystemColorCount; ++number) {
            if (number == changedRole) continue;
            QCOMPARE(readable[static_cast<std::size_t>(number)],
                     colors[static_cast<std::size_t>(number)]);
        }
    }

    void weakQtPaletteGivesReadablePairsAndAStrongOneIsKept() {
        // A desktop theme with white on light-grey selection and pale grey text.
        QPalette weak = ClassicQPalette();
        weak.setColor(QPalette::Active, QPalette::Highlight, QColor(205, 205, 210));
        weak.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
        weak.setColor(QPalette::Disabled, QPalette::Text, QColor(235, 235, 235));
        // One call converts the roles and mends the weak pairs. White on (205, 205, 210) is only
        // about 1.6, so the highlight turns navy while its text, already white, stays.
        const settings::SystemColors fixed = gui::ReadableSystemColorsFrom(weak);
        QCOMPARE(fixed[settings::COLOR_HIGHLIGHT], Rgb(0, 0, 128));
        QCOMPARE(fixed[settings::COLOR_HIGHLIGHTTEXT], Rgb(255, 255, 255));
        QCOMPARE(fixed[settings::COLOR_GRAYTEXT], Rgb(128, 128, 128));
        // The text role stands first, its background second. Highlight text appears twice because
        // it has to be readable on the highlight and on the grey-text colour alike.
        for (const auto& [text, back] :
             {std::pair{settings::COLOR_MENUTEXT, settings::COLOR_WINDOW},
              std::pair{settings::COLOR_HIGHLIGHTTEXT, settings::COLOR_HIGHLIGHT},
              std::pair{settings::COLOR_HIGHLIGHTTEXT, settings::COLOR_GRAYTEXT}}) {
            QVERIFY(gui::ContrastRatio(fixed[static_cast<std::size_t>(text)],
                                       fixed[static_cast<std::size_t>(back)]) >= 3.0);
        }

        // A dark theme whose pairs are all strong stays exactly as it is.
        QPalette dark = ClassicQPalette();
        // Contrast decides, not whether a theme is dark: (230, 230, 230) on (30, 30, 30) is about
        // 13, and white on (40, 90, 160) and on (90, 90, 90) about 6.9 each. With nothing to mend,
        // the result must equal the plain conversion in every role.
        dark.setColor(QPalette::Active, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Active, QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Active, QPalette::Highlight, QColor(40, 90, 160));
        dark.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(90, 90, 90));
        QCOMPARE(gui::ReadableSystemColorsFrom(dark), gui::SystemColorsFrom(dark));
    }

    // The cream window colour equals no fixed palette colour, so it is kept in a free entry and
    // slot 0 points there. The test leaves open which free entry that is.
    void unusualWindowColourBecomesAFreeColour() {
        QPalette palette = ClassicQPalette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(255, 250, 235));
        auto config = testing_support::MakeConfig(gui::SystemColorsFrom(palette));
        const int index = config->ColorTable()[0].background;
        QVERIFY(index >= CColorPalette::FirstFree);
        // The brush has to give the exact cream, not the nearby fixed white.
        QCOMPARE(gui::SlotQBrush(*config, 0, false).color(), QColor(255, 250, 235));
    }
};

// The caller owns the test object and sees it only as a QObject, which is enough for QtTest to run
// it.
std::unique_ptr<QObject> gui_tests::MakeColourGlueTest() {
    return std::make_unique<ColourGlueTest>();
}

#include "colour_glue_test.moc"
