// Colours: COLORREF and draw colours to QColor, slot brushes, and the system
// colours taken from a QPalette.
#include "gui/base/colour_glue.h"

#include <QTest>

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
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return palette;
}

}  // namespace

class ColourGlueTest : public QObject {
    Q_OBJECT

private slots:
    void colorRefHasRedInTheLowByte() {
        QCOMPARE(gui::ToQColor(settings::ColorRef{0x00332211}), QColor(0x11, 0x22, 0x33));
        QCOMPARE(gui::FromQColor(QColor(0x11, 0x22, 0x33)), settings::ColorRef{0x00332211});
        QCOMPARE(gui::FromQColor(QColor(10, 20, 30, 40)), Rgb(10, 20, 30));
        QCOMPARE(gui::FromQColor(QColor::fromHsv(0, 255, 255)), Rgb(255, 0, 0));
    }

    void drawColoursResolveThroughThePalette() {
        CColorPalette palette;
        palette.SetFreeColor(18, Rgb(10, 200, 30));
        QCOMPARE(gui::ToQColor(palette.GetDrawColor(9), palette), QColor(255, 0, 0));
        QCOMPARE(gui::ToQColor(palette.GetDrawColor(18), palette), QColor(10, 200, 30));
        QCOMPARE(gui::ToQColor(DrawColor::Direct(Rgb(1, 2, 3)), palette), QColor(1, 2, 3));
    }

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

    void focusedSlotPaintsWithTheActiveBackground() {
        auto config = testing_support::MakeConfig();
        config->ColorTable()[settings::ActiveBackgroundSlot].background = 11;
        config->RebuildBrushes();
        QCOMPARE(gui::SlotQBrush(*config, 0, true).color(), QColor(255, 255, 0));
        QCOMPARE(gui::SlotQBrush(*config, 0, false).color(), QColor(255, 255, 255));
    }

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
        QCOMPARE(config->ColorTable()[0], (SlotColors{0, 15}));
        QCOMPARE(config->ColorTable()[2], (SlotColors{15, 4}));
        QCOMPARE(config->ColorTable()[6], (SlotColors{15, 8}));
        QCOMPARE(config->ColorTable()[14], (SlotColors{15, 5}));
        for (int i = CColorPalette::FirstFree; i < CColorPalette::Size; ++i) {
            QCOMPARE(config->Palette().GetColor(i), Rgb(0, 0, 0));
        }
    }

    void unusualWindowColourBecomesAFreeColour() {
        QPalette palette = ClassicQPalette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(255, 250, 235));
        auto config = testing_support::MakeConfig(gui::SystemColorsFrom(palette));
        const int index = config->ColorTable()[0].background;
        QVERIFY(index >= CColorPalette::FirstFree);
        QCOMPARE(gui::SlotQBrush(*config, 0, false).color(), QColor(255, 250, 235));
    }
};

std::unique_ptr<QObject> gui_tests::MakeColourGlueTest() {
    return std::make_unique<ColourGlueTest>();
}

#include "colour_glue_test.moc"
