// The colours page without a display: choosing and mixing colours, giving
// slots their colours, the value edits' read-back and storing the result.
#include "core/settings/colour_page_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "settings/settings_test_support.h"

namespace {

using settings::CColorPalette;
using settings::ColorChoice;
using settings::ColourPageModel;
using settings::Rgb;
using settings::SlotColors;
using settings::SlotPart;

// A page loaded from default settings whose free colours 16 and 17 are set.
struct LoadedColourPage : ::testing::Test {
    // The free colours go into the settings before Load, so the page picks them up. Entries 18 to
    // 31 stay as MakeConfig left them, which the tests below count on being black for 31.
    void SetUp() override {
        config->Palette().SetFreeColor(16, Rgb(10, 20, 30));
        config->Palette().SetFreeColor(17, Rgb(200, 100, 50));
        page.Load(*config);
    }

    std::unique_ptr<settings::CQsConfig> config = testing_support::MakeConfig();
    ColourPageModel page;
};

TEST_F(LoadedColourPage, StartsWithTheSettingsColoursAndColourZero) {
    EXPECT_EQ(page.currentColor(), 0);
    EXPECT_EQ(page.workPalette(), config->Palette());
    // Compares the page's rows with the settings' table one by one. The row number must equal the
    // slot number, because the other tests pass a number such as 8 to useColor and then look up
    // the same number in ColorTable.
    for (int slot = 0; slot < settings::ColorSlotCount; ++slot) {
        const auto& item = page.items()[static_cast<std::size_t>(slot)];
        const SlotColors& colors = config->ColorTable()[static_cast<std::size_t>(slot)];
        EXPECT_EQ(item.slot, slot);
        EXPECT_EQ(item.foreground, colors.foreground) << slot;
        EXPECT_EQ(item.background, colors.background) << slot;
    }
}

TEST_F(LoadedColourPage, ChoosingGivesTheColourAndWhetherItMayBeEdited) {
    struct Case {
        int index;
        ColorChoice expected;
    };
    // Indices 0 to 15 are fixed, so their last member is false. 16 and 17 carry the values from
    // SetUp, and 31 is the last free entry, black but editable. It must stay the last case, since
    // the loop after it expects 31 to be the current colour.
    const Case cases[] = {
        {0, {0, 0, 0, false}},    {9, {255, 0, 0, false}},    {15, {255, 255, 255, false}},
        {16, {10, 20, 30, true}}, {17, {200, 100, 50, true}}, {31, {0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        const std::optional<ColorChoice> choice = page.chooseColor(c.index);
        ASSERT_TRUE(choice.has_value()) << c.index;
        EXPECT_EQ(*choice, c.expected) << c.index;
        EXPECT_EQ(page.currentColor(), c.index);
    }
    // A refused index leaves the previous choice in force: 31, the last one accepted above. -1 and
    // 32 are the nearest values outside the palette.
    for (const int outside : {-1, 32, 1000}) {
        EXPECT_FALSE(page.chooseColor(outside).has_value()) << outside;
        EXPECT_EQ(page.currentColor(), 31) << outside;
    }
}

TEST_F(LoadedColourPage, OnlyFreeColoursTakeNewComponentsClampedToTheirRange) {
    // Held by value, so that an edit slipping through to the page's palette shows up as a
    // difference.
    const CColorPalette before = page.workPalette();
    for (const int fixed : {0, 9, 15}) {
        page.chooseColor(fixed);
        EXPECT_FALSE(page.setCurrentComponents(1, 2, 3)) << fixed;
    }
    EXPECT_EQ(page.workPalette(), before);

    page.chooseColor(17);
    // Out-of-range components are pulled to the nearest end of 0 to 255 instead of being refused
    // or wrapped: 300 becomes 255, -5 becomes 0 and 77 stays.
    EXPECT_TRUE(page.setCurrentComponents(300, -5, 77));
    EXPECT_EQ(page.workPalette().GetColor(17), Rgb(255, 0, 77));
    EXPECT_EQ(page.workPalette().GetColor(16), Rgb(10, 20, 30));
    EXPECT_EQ(config->Palette().GetColor(17), Rgb(200, 100, 50)) << "the settings wait for Store";
}

// useColor gives a row whatever colour was chosen last, so each part needs its own chooseColor
// first. The draw colours then differ in kind: free entry 17 is palette-relative entry 17 - 16 =
// 1, while fixed entry 9 is drawn directly as red.
TEST_F(LoadedColourPage, UseColorSetsTheSelectedItemsForegroundOrBackground) {
    page.chooseColor(17);
    EXPECT_TRUE(page.useColor(3, SlotPart::foreground));
    page.chooseColor(9);
    EXPECT_TRUE(page.useColor(3, SlotPart::background));
    EXPECT_EQ(page.items()[3].foreground, 17);
    EXPECT_EQ(page.items()[3].background, 9);
    EXPECT_EQ(page.itemColor(3, SlotPart::foreground), settings::DrawColor::PaletteEntry(1));
    EXPECT_EQ(page.itemColor(3, SlotPart::background), settings::DrawColor::Direct(Rgb(255, 0, 0)));
}

TEST_F(LoadedColourPage, UseColorWithoutASelectionChangesNothing) {
    // Plain auto makes a copy here; with a reference the final comparison would compare the rows
    // with themselves.
    const auto before = page.items();
    page.chooseColor(17);
    for (const int row : {-1, 15, 99}) EXPECT_FALSE(page.useColor(row, SlotPart::background));
    EXPECT_EQ(page.items(), before);
}

TEST(ColourPageReadBack, ShowsTheNumberAsTypedAndClampsTheComponent) {
    struct Case {
        const char* typed;
        const char* shown;
        int component;
    };
    // The text keeps up to three typed characters and is padded on the left to three, while the
    // component is clamped separately: "300" stays visible but counts as 255. "1234" is cut to
    // "123" before it is read. A minus sign is no digit, so "-1" reads as 0, and "4x2" stops at
    // the x.
    const Case cases[] = {
        {"300", "300", 255}, {"999", "999", 255},  {"255", "255", 255}, {"12", " 12", 12},
        {" 7", "  7", 7},    {"abc", "  0", 0},    {"", "  0", 0},      {"-1", "  0", 0},
        {"4x2", "  4", 4},   {"1234", "123", 123},
    };
    for (const Case& c : cases) {
        const settings::ComponentReadBack back = settings::ReadComponent(c.typed);
        EXPECT_EQ(back.text, c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(back.component, c.component) << '"' << c.typed << '"';
    }
}

TEST_F(LoadedColourPage, StoreWritesFreeColoursAndSlotsAndRebuildsTheBrushes) {
    page.chooseColor(16);
    page.setCurrentComponents(1, 2, 3);
    page.chooseColor(31);
    page.setCurrentComponents(40, 50, 60);
    page.useColor(8, SlotPart::foreground);
    // Slot 7 (the current hit, red by default) takes slot 0's background and
    // from Store on follows the active background; slot 10 leaves it.
    const int firstBackground = config->ColorTable()[0].background;
    // Both starting states are asserted, since the checks after Store prove a change only if slot
    // 7 began without the shared background and slot 10 with it.
    ASSERT_FALSE(config->SameBackground(settings::CurrentHitMarkSlot));
    ASSERT_TRUE(config->SameBackground(10));
    page.chooseColor(firstBackground);
    page.useColor(settings::CurrentHitMarkSlot, SlotPart::background);
    page.chooseColor(12);
    page.useColor(10, SlotPart::background);
    page.chooseColor(14);
    page.useColor(settings::ActiveBackgroundSlot, SlotPart::background);
    EXPECT_FALSE(config->SameBackground(settings::CurrentHitMarkSlot)) << "not before Store";

    page.Store(*config);

    EXPECT_EQ(config->Palette().GetColor(16), Rgb(1, 2, 3));
    EXPECT_EQ(config->Palette().GetColor(17), Rgb(200, 100, 50));
    EXPECT_EQ(config->Palette().GetColor(31), Rgb(40, 50, 60));
    EXPECT_EQ(config->ColorTable()[8].foreground, 31);
    EXPECT_EQ(config->ColorTable()[settings::CurrentHitMarkSlot].background, firstBackground);
    EXPECT_EQ(config->ColorTable()[10].background, 12);
    EXPECT_TRUE(config->SameBackground(settings::CurrentHitMarkSlot));
    EXPECT_FALSE(config->SameBackground(10));
    // Slot 7 itself holds slot 0's background number, yet its active brush is Rgb(0, 255, 255),
    // which is entry 14, the colour given to ActiveBackgroundSlot. Slot 10 no longer shares the
    // background and paints its own entry 12, Rgb(0, 0, 255).
    EXPECT_EQ(config->SlotBrush(settings::CurrentHitMarkSlot, true).color,
              settings::DrawColor::Direct(Rgb(0, 255, 255)));
    EXPECT_EQ(config->SlotBrush(10, false).color, settings::DrawColor::Direct(Rgb(0, 0, 255)));
    // Free entry 31 is drawn as palette entry 31 - 16 = 15.
    EXPECT_EQ(config->SlotColor(8, SlotPart::foreground), settings::DrawColor::PaletteEntry(15));
}

TEST_F(LoadedColourPage, WithoutStoreTheSettingsStayAsTheyWere) {
    // Both snapshots are copies, taken before the page is edited, so a write reaching the settings
    // without Store would be seen.
    const CColorPalette palette = config->Palette();
    const auto table = config->ColorTable();
    page.chooseColor(16);
    page.setCurrentComponents(99, 99, 99);
    page.useColor(0, SlotPart::foreground);
    page.useColor(13, SlotPart::background);
    EXPECT_EQ(config->Palette(), palette);
    EXPECT_EQ(config->ColorTable(), table);
}

TEST(ColourPageBrokenSettings, IndicesOutsideThePalettePaintAsEntryZeroAndAreKept) {
    auto config = testing_support::MakeConfig();
    config->ColorTable()[2] = SlotColors{-7, 1000};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would be applied only after the literal got its wider type.
    config->ColorTable()[14] = SlotColors{32, -2147483647 - 1};
    ColourPageModel page;
    page.Load(*config);

    const settings::DrawColor entryZero = page.workPalette().GetDrawColor(0);
    for (const int row : {2, 14}) {
        EXPECT_EQ(page.itemColor(row, SlotPart::foreground), entryZero) << row;
        EXPECT_EQ(page.itemColor(row, SlotPart::background), entryZero) << row;
    }
    // A row outside the list falls back to row 0, just as a bad colour index falls back to entry
    // 0.
    EXPECT_EQ(page.itemColor(-1, SlotPart::background), page.itemColor(0, SlotPart::background));
    EXPECT_EQ(page.itemColor(15, SlotPart::foreground), page.itemColor(0, SlotPart::foreground));

    // Untouched slots keep what the file held; a slot the user gives a colour gets it.
    page.chooseColor(5);
    page.useColor(14, SlotPart::background);
    page.Store(*config);
    EXPECT_EQ(config->ColorTable()[2], (SlotColors{-7, 1000}));
    // Only the background was given a colour, so it becomes 5 while the unusable foreground 32 is
    // written back unchanged.
    EXPECT_EQ(config->ColorTable()[14], (SlotColors{32, 5}));
}

}  // namespace
