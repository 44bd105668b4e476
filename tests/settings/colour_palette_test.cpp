// The colour palette: fixed and free colours, lookup, palette-relative drawing.
#include "core/settings/colour_palette.h"

#include <gtest/gtest.h>

namespace {

using settings::CColorPalette;
using settings::ColorRef;
using settings::DrawColor;
using settings::Rgb;
using settings::SystemColors;

// System colours that are all fixed colours but for the ones a test sets.
SystemColors FixedOnly() {
    // Black is already fixed entry 0, so an array filled with it takes up no free entry. What then
    // appears from entry 16 on comes from the colours the test sets itself.
    SystemColors colors;
    colors.fill(Rgb(0, 0, 0));
    return colors;
}

TEST(ColorPalette, FixedColoursInTheirOrder) {
    const CColorPalette palette;
    const ColorRef expected[16] = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette.GetColor(i), expected[i]) << i;
    // A palette built without system colours has its sixteen free entries at 0, which is black.
    for (int i = 16; i < 32; ++i) EXPECT_EQ(palette.GetColor(i), 0u) << i;
    EXPECT_EQ(Rgb(1, 2, 3), 0x030201u);  // red in the low byte
}

TEST(ColorPalette, ClassicSchemeLeavesEveryFreeColourBlack) {
    // The constructor stores system colours the palette lacks, so sixteen black free entries mean
    // that the classic scheme brought no colour beyond those already present.
    const CColorPalette palette(settings::ClassicSystemColors());
    for (int i = 16; i < 32; ++i) EXPECT_EQ(palette.GetColor(i), 0u) << i;
}

TEST(ColorPalette, SystemColoursNotInThePaletteFillFreeEntriesInOrder) {
    // Traced by array position: 3 is new and goes to entry 16, 5 is the fixed white and is
    // skipped, 7 is new and goes to entry 17, and 9 repeats the colour in entry 16 and is skipped.
    // Skipped colours leave no gap.
    SystemColors colors = FixedOnly();
    colors[3] = Rgb(10, 20, 30);
    colors[5] = Rgb(255, 255, 255);  // fixed: not stored
    colors[7] = Rgb(40, 50, 60);
    colors[9] = Rgb(10, 20, 30);  // already stored: not stored twice
    const CColorPalette palette(colors);
    EXPECT_EQ(palette.GetColor(16), Rgb(10, 20, 30));
    EXPECT_EQ(palette.GetColor(17), Rgb(40, 50, 60));
    for (int i = 18; i < 32; ++i) EXPECT_EQ(palette.GetColor(i), 0u) << i;
}

TEST(ColorPalette, MoreNewSystemColoursThanFreeEntriesKeepsTheFirstSixteen) {
    SystemColors colors;
    // Twenty distinct colours, none of them fixed. The first sixteen fill entries 16 to 31, so the
    // seventeenth, Rgb(1, 1, 17), finds no room and cannot be looked up afterwards.
    for (int i = 0; i < 20; ++i)
        colors[static_cast<std::size_t>(i)] = Rgb(1, 1, static_cast<std::uint8_t>(i + 1));
    const CColorPalette palette(colors);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(palette.GetColor(16 + i), colors[static_cast<std::size_t>(i)]);
    EXPECT_EQ(palette.FindColor(colors[16]), -1);
}

TEST(ColorPalette, DrawColourIsDirectForFixedAndPaletteRelativeForFree) {
    CColorPalette palette;
    palette.SetFreeColor(20, Rgb(255, 0, 0));
    EXPECT_EQ(palette.GetDrawColor(9), DrawColor::Direct(Rgb(255, 0, 0)));
    // The palette-relative number counts from the first free entry: 20 - 16 = 4.
    EXPECT_EQ(palette.GetDrawColor(20), DrawColor::PaletteEntry(4));
    EXPECT_TRUE(palette.GetDrawColor(20).isPaletteRelative());
    // Same RGB, yet a free colour never draws like a fixed one.
    EXPECT_NE(palette.GetDrawColor(20), palette.GetDrawColor(9));
    EXPECT_EQ(palette.Resolve(palette.GetDrawColor(20)), Rgb(255, 0, 0));
}

TEST(ColorPalette, EditedFreeColourShowsThroughItsDrawColour) {
    CColorPalette palette;
    // Taken before the edit on purpose: the draw colour holds an entry number, not an RGB value,
    // so resolving it later gives the new colour.
    const DrawColor drawn = palette.GetDrawColor(31);
    palette.SetFreeColor(31, Rgb(1, 2, 3));
    EXPECT_EQ(palette.Resolve(drawn), Rgb(1, 2, 3));
}

TEST(ColorPalette, IndexOutsideThePalettePaintsAsIndexZero) {
    CColorPalette palette;
    palette.SetFreeColor(16, Rgb(9, 9, 9));
    // The draw colour is compared as well because black alone proves little: entries 17 to 31 are
    // black too. Were 32 clamped to 31, GetColor would still agree with entry 0, but GetDrawColor
    // would be palette-relative.
    for (int index : {-1, -2147483647 - 1, 32, 33, 1000, 2147483647}) {
        EXPECT_EQ(palette.GetColor(index), palette.GetColor(0)) << index;
        EXPECT_EQ(palette.GetDrawColor(index), palette.GetDrawColor(0)) << index;
    }
}

TEST(ColorPalette, FindColorPrefersFixedThenFreeByRgb) {
    CColorPalette palette;
    palette.SetFreeColor(18, Rgb(255, 0, 0));  // also fixed 9
    palette.SetFreeColor(19, Rgb(7, 8, 9));
    palette.SetFreeColor(21, Rgb(7, 8, 9));
    // Red sits in entries 9 and 18, and the fixed one wins. Rgb(7, 8, 9) sits in 19 and 21, and
    // the lower index wins.
    EXPECT_EQ(palette.FindColor(Rgb(255, 0, 0)), 9);
    EXPECT_EQ(palette.FindColor(Rgb(0, 0, 128)), 4);
    EXPECT_EQ(palette.FindColor(Rgb(7, 8, 9)), 19);
    EXPECT_EQ(palette.FindColor(Rgb(7, 8, 10)), -1);
    // Free colours compare red, green and blue only.
    EXPECT_EQ(palette.FindColor(Rgb(7, 8, 9) | 0x01000000u), 19);
}

TEST(ColorPalette, SetFreeColorTouchesOnlyFreeEntriesAndKeepsTwentyFourBits) {
    CColorPalette palette;
    const CColorPalette untouched;
    for (int index : {-1, 0, 9, 15, 32, 100}) palette.SetFreeColor(index, Rgb(1, 2, 3));
    EXPECT_EQ(palette, untouched);
    // The top byte is dropped on storing, so 0xFF112233 is kept as 0x00112233.
    palette.SetFreeColor(16, 0xFF112233u);
    EXPECT_EQ(palette.GetColor(16), 0x00112233u);
}

TEST(ColorPalette, CopyFreeColorsTakesAllSixteenAndNoFixedOne) {
    CColorPalette source;
    for (int i = 16; i < 32; ++i) source.SetFreeColor(i, Rgb(static_cast<std::uint8_t>(i), 0, 1));
    CColorPalette copy;
    // Entry 17 starts with another value, so the copy must overwrite entries in use and not merely
    // fill black ones.
    copy.SetFreeColor(17, Rgb(200, 200, 200));
    copy.CopyFreeColors(source);
    EXPECT_EQ(copy, source);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.GetColor(i), CColorPalette().GetColor(i));
}

TEST(ColorPalette, NearestColorFindsTheClosestEntry) {
    CColorPalette palette;
    palette.SetFreeColor(16, Rgb(100, 100, 100));
    EXPECT_EQ(palette.NearestColor(Rgb(250, 5, 5)), 9);
    // One step off in red and green from entry 16, and far closer to it than to the fixed grey
    // Rgb(128, 128, 128).
    EXPECT_EQ(palette.NearestColor(Rgb(101, 99, 100)), 16);
    EXPECT_EQ(palette.NearestColor(Rgb(0, 0, 0)), 0);  // black: fixed before the empty free ones
}

}  // namespace
