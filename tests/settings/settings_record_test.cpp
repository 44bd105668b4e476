// The settings record: defaults, colour slots and brushes, fonts and their
// announcement, histories, thread priority, rule sets loaded at construction.
#include "core/settings/settings_record.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "search/test_tree.h"
#include "settings/settings_test_support.h"

namespace {

using settings::CQsConfig;
using settings::DrawColor;
using settings::HistoryKind;
using settings::LogFont;
using settings::Rect;
using settings::Rgb;
using settings::SlotColors;
using settings::SlotPart;
using settings::SolidBrush;
using settings::SystemColors;
using testing_support::MakeConfig;

// Each default is pinned as a literal, so a changed default fails here by name. Priority 2 is the
// middle of the steps 0 to 4 and gives normal thread priority; the three histories start empty.
TEST(SettingsDefaults, EveryScalarRectangleAndColumn) {
    const auto config = MakeConfig();
    EXPECT_EQ(config->Language(), -1);
    // The extra parentheses matter: the preprocessor splits macro arguments at commas inside
    // braces, so a bare Rect{20, 20, 586, 221} would reach EXPECT_EQ as several arguments.
    EXPECT_EQ(config->MainWnd(), (Rect{20, 20, 586, 221}));
    EXPECT_EQ(config->Result(), (Rect{5, 0, 860, 700}));
    EXPECT_EQ(config->Vertical(), 283);
    EXPECT_EQ(config->Horizontal(), 233);
    EXPECT_EQ(config->SettingsLoaded(), 0);
    EXPECT_EQ(config->SaveActDir(), 0);
    EXPECT_EQ(config->SaveCount(), 25);
    EXPECT_EQ(config->Priority(), 2);
    EXPECT_EQ(config->Version(), 2);
    EXPECT_EQ(config->CaseSensitive(), 0);
    EXPECT_EQ(config->SearchASCII(), 0);
    EXPECT_EQ(config->UseFocus(), 0);
    EXPECT_EQ(config->ShowASCII(), 0);
    EXPECT_EQ(config->UseHilighting(), 1);
    EXPECT_EQ(config->ColumnSettings(),
              (std::array<std::int32_t, 8>{100, 20, 60, 90, 90, 50, 50, 200}));
    for (HistoryKind kind : {HistoryKind::FileName, HistoryKind::SearchText, HistoryKind::Dirs}) {
        EXPECT_EQ(config->GetListCount(kind), 0);
    }
}

// The expected fonts are built from a default LogFont with a few fields set, so the fields left
// alone are compared against LogFont's own initial values. Both list fonts share one description.
TEST(SettingsDefaults, FontsAreTheDocumentedDescriptions) {
    const auto config = MakeConfig();
    LogFont viewer;
    viewer.faceName = "Courier New";
    viewer.height = -12;
    viewer.weight = 400;
    LogFont list;
    list.faceName = "MS Sans Serif";
    list.height = 14;
    EXPECT_EQ(config->Font(), viewer);
    EXPECT_EQ(config->DateiFont(), list);
    EXPECT_EQ(config->FoundFont(), list);
}

TEST(SettingsDefaults, ColumnSettingsIsAReferenceTheListsWriteInto) {
    const auto config = MakeConfig();
    // The reference is essential: with plain auto the array would be copied, the write to column 7
    // would go into the copy, and the record would still return its default of 200.
    auto& columns = config->ColumnSettings();
    columns[7] = 333;
    EXPECT_EQ(config->ColumnSettings()[7], 333);
}

// Slot defaults for a scheme, as (foreground, background) per slot.
struct SlotDefaultsCase {
    // Doubles as the suffix of the test name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    SystemColors colors;
    // Expected palette indexes, not RGB values: 0 to 15 are the fixed colours, 16 to 31 the free
    // ones.
    std::array<SlotColors, 15> slots;
    // Expected RGB values of the free colours. Element i belongs to palette index 16 + i.
    std::array<settings::ColorRef, 16> freeColors;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of a dump of the struct's bytes.
void PrintTo(const SlotDefaultsCase& c, std::ostream* out) {
    *out << c.name;
}

// Starting from the classic scheme keeps the other system colours unchanged, so differences in the
// result come from the window and grey text colours alone.
SystemColors WithWindowAndGrey(settings::ColorRef window, settings::ColorRef grey) {
    SystemColors colors = settings::ClassicSystemColors();
    colors[settings::COLOR_WINDOW] = window;
    colors[settings::COLOR_GRAYTEXT] = grey;
    return colors;
}

// System colours 0..15 that are all new take every free entry, so that grey
// text (17) finds no entry of its own and takes the nearest colour instead.
SystemColors FreeEntriesExhausted() {
    SystemColors colors;
    for (int i = 0; i < 20; ++i) {
        // Red runs from 10 to 29 with the loop, so no two system colours are equal and none can
        // share a palette entry with another.
        colors[static_cast<std::size_t>(i)] = Rgb(static_cast<std::uint8_t>(10 + i), 1, 1);
    }
    // This has to follow the loop, which also writes entry 17. The new value lies close to yellow,
    // so the nearest-colour choice has one clear answer.
    colors[settings::COLOR_GRAYTEXT] = Rgb(250, 250, 0);  // nearest: yellow, 11
    return colors;
}

class SlotDefaults : public testing::TestWithParam<SlotDefaultsCase> {};

// Builds a record from the scheme and checks both results of construction: the index pairs in the
// colour table and the RGB values placed in the palette's free entries.
TEST_P(SlotDefaults, FollowTheSystemColours) {
    const SlotDefaultsCase& c = GetParam();
    const auto config = MakeConfig(c.colors);
    for (int slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(config->ColorTable()[static_cast<std::size_t>(slot)],
                  c.slots[static_cast<std::size_t>(slot)])
            << "slot " << slot;
    }
    for (int i = 0; i < 16; ++i) {
        // Free colours are addressed by their full palette index, hence 16 + i here against plain
        // i in the expected array.
        EXPECT_EQ(config->Palette().GetColor(16 + i), c.freeColors[static_cast<std::size_t>(i)])
            << "free colour " << 16 + i;
    }
}

// Lists the leading free colours and leaves the rest at 0, the value expected of entries no system
// colour has claimed. The index is not checked, so at most 16 colours may be passed.
std::array<settings::ColorRef, 16> Free(std::initializer_list<settings::ColorRef> first) {
    std::array<settings::ColorRef, 16> colors{};
    std::size_t i = 0;
    for (settings::ColorRef c : first) colors[i++] = c;
    return colors;
}

// New colours claim free entries in system-colour order, so system colour i ends up at palette
// index 16 + i. Colours 16 to 19 come too late and do not appear here.
std::array<settings::ColorRef, 16> ExhaustedFreeColors() {
    std::array<settings::ColorRef, 16> colors{};
    const SystemColors system = FreeEntriesExhausted();
    for (std::size_t i = 0; i < 16; ++i) colors[i] = system[i];
    return colors;
}

// In the exhausted scheme an index minus 16 gives the system colour: slot 0's {23, 21} are system
// colours 7 and 5, or Rgb(17, 1, 1) on Rgb(15, 1, 1). Slot 6's background follows grey text: 8 in
// the first two schemes, the nearest colour 11 in the last. Indexes that stay the same in all
// three, such as slot 7's {0, 9} or slot 13's background 15, do not depend on the scheme.
INSTANTIATE_TEST_SUITE_P(
    Schemes, SlotDefaults,
    testing::Values(SlotDefaultsCase{"classic",
                                     settings::ClassicSystemColors(),
                                     {{{0, 15},
                                       {1, 15},
                                       {15, 4},
                                       {0, 15},
                                       {15, 4},
                                       {0, 15},
                                       {15, 8},
                                       {0, 9},
                                       {1, 15},
                                       {4, 15},
                                       {3, 15},
                                       {3, 15},
                                       {2, 15},
                                       {0, 15},
                                       {15, 5}}},
                                     Free({})},
                    // A window colour that is no fixed colour becomes free colour 16 (the
                    // first new one in system-colour order) and the window-coloured slots use it.
                    SlotDefaultsCase{"cream_window",
                                     WithWindowAndGrey(Rgb(255, 250, 240), Rgb(128, 128, 128)),
                                     {{{0, 16},
                                       {1, 16},
                                       {15, 4},
                                       {0, 16},
                                       {15, 4},
                                       {0, 16},
                                       {15, 8},
                                       {0, 9},
                                       {1, 16},
                                       {4, 16},
                                       {3, 16},
                                       {3, 16},
                                       {2, 16},
                                       {0, 15},
                                       {15, 5}}},
                                     Free({Rgb(255, 250, 240)})},
                    SlotDefaultsCase{"free_entries_exhausted",
                                     FreeEntriesExhausted(),
                                     {{{23, 21},
                                       {1, 21},
                                       {30, 29},
                                       {23, 21},
                                       {30, 29},
                                       {23, 21},
                                       {30, 11},
                                       {0, 9},
                                       {1, 21},
                                       {4, 21},
                                       {3, 21},
                                       {3, 21},
                                       {2, 21},
                                       {23, 15},
                                       {30, 5}}},
                                     ExhaustedFreeColors()}),
    [](const testing::TestParamInfo<SlotDefaultsCase>& info) { return info.param.name; });

TEST(ColorSlots, SlotColorGivesForegroundAndBackgroundDrawColours) {
    auto config = MakeConfig();
    config->Palette().SetFreeColor(16, Rgb(1, 2, 3));
    // One index from each half of the palette: 16 is the first free colour, 9 is a fixed one, red.
    config->ColorTable()[5] = {16, 9};
    // A free index becomes a reference to a palette entry counted from zero, 16 - 16 = 0, while a
    // fixed index becomes its RGB value at once. Resolve turns the reference into the colour the
    // entry holds.
    EXPECT_EQ(config->SlotColor(5, SlotPart::foreground), DrawColor::PaletteEntry(0));
    EXPECT_EQ(config->SlotColor(5, SlotPart::background), DrawColor::Direct(Rgb(255, 0, 0)));
    EXPECT_EQ(config->Palette().Resolve(config->SlotColor(5, SlotPart::foreground)), Rgb(1, 2, 3));
}

// SameBackground answers from the state of the last RebuildBrushes, not from the live colour
// table, so code that edits the table must rebuild before it relies on the answer.
TEST(ColorSlots, SameBackgroundFollowsSlotZeroOnlyAfterRebuild) {
    auto config = MakeConfig();
    // Defaults: every window-coloured background equals slot 0's.
    const bool expected[15] = {true, true, false, true, false, true, false, false,
                               true, true, true,  true, true,  true, false};
    for (int slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(config->SameBackground(slot), expected[slot]) << slot;
    }
    // Slot 2 has background 4 by default and slot 1 has 15. Moving slot 0 from 15 to 4 therefore
    // swaps their answers, but not until the rebuild below.
    config->ColorTable()[0].background = 4;
    EXPECT_TRUE(config->SameBackground(1));
    EXPECT_FALSE(config->SameBackground(2));
    config->RebuildBrushes();
    EXPECT_FALSE(config->SameBackground(1));
    EXPECT_TRUE(config->SameBackground(2));
    EXPECT_TRUE(config->SameBackground(0));
}

// Backgrounds are compared as draw colours, not as the RGB they show at the moment. Index 16 is
// palette entry 0 and index 15 is a direct white; they differ even while both are white, because a
// free colour can be changed later.
TEST(ColorSlots, FreeAndFixedBackgroundsWithTheSameRgbAreNotTheSame) {
    auto config = MakeConfig();
    config->Palette().SetFreeColor(16, Rgb(255, 255, 255));
    config->ColorTable()[0].background = 16;
    config->ColorTable()[1].background = 15;  // fixed white
    config->ColorTable()[2].background = 16;
    config->RebuildBrushes();
    EXPECT_FALSE(config->SameBackground(1));
    EXPECT_TRUE(config->SameBackground(2));
}

TEST(ColorSlots, BrushesAreMadeAtRebuildAndResolveFreeColoursWhenPainting) {
    auto config = MakeConfig();
    // The table now says 20, yet the brush made at construction is still the default white until
    // RebuildBrushes runs.
    config->ColorTable()[3].background = 20;
    EXPECT_EQ(config->SlotBrush(3, false), SolidBrush{DrawColor::Direct(Rgb(255, 255, 255))});
    config->RebuildBrushes();
    // Entry 4 is index 20 counted from the first free colour, 20 - 16.
    EXPECT_EQ(config->SlotBrush(3, false), SolidBrush{DrawColor::PaletteEntry(4)});
    // No rebuild follows this change. The brush holds the entry's number, so resolving it picks up
    // the new colour; a rebuild is needed when an index in the table changes, not when a free
    // colour does.
    config->Palette().SetFreeColor(20, Rgb(5, 6, 7));
    EXPECT_EQ(config->Palette().Resolve(config->SlotBrush(3, false).color), Rgb(5, 6, 7));
}

struct BrushCase {
    int slot;
    bool focused;
    // The slot whose background the returned brush must have; it differs from the slot asked for
    // when focus redirects to slot 13.
    int brushOfSlot;
};

void PrintTo(const BrushCase& c, std::ostream* out) {
    *out << "slot " << c.slot << (c.focused ? " focused" : "");
}

class SlotBrushChoice : public testing::TestWithParam<BrushCase> {};

// Two conditions must hold for the redirect: the slot is focused and its background equals slot
// 0's. Slot 1 has 15 like slot 0, so focused it gets slot 13's background 14; slot 2 has 4 and
// keeps it, focused or not.
TEST_P(SlotBrushChoice, FocusedSlotsWithSlotZerosBackgroundUseSlot13) {
    auto config = MakeConfig();
    // Distinct backgrounds make every brush recognisable; slots 1 and 5 share
    // slot 0's background, so that for them the focus decides.
    const int backgrounds[15] = {15, 15, 4, 7, 4, 15, 8, 9, 10, 11, 12, 3, 2, 14, 5};
    for (int i = 0; i < 15; ++i) {
        config->ColorTable()[static_cast<std::size_t>(i)].background = backgrounds[i];
    }
    // Without this the brushes would still come from the default table and the backgrounds set
    // above would have no effect.
    config->RebuildBrushes();
    const BrushCase& c = GetParam();
    // The expected brush is made straight from the palette index, so the check does not lean on
    // SlotBrush itself.
    EXPECT_EQ(config->SlotBrush(c.slot, c.focused),
              SolidBrush{config->Palette().GetDrawColor(backgrounds[c.brushOfSlot])});
}

// Slot 0 matches itself and is therefore redirected when focused. Slot 13 has 14 here, which is
// not slot 0's 15, so it gives its own brush by the ordinary path.
INSTANTIATE_TEST_SUITE_P(Cases, SlotBrushChoice,
                         testing::Values(BrushCase{0, false, 0}, BrushCase{0, true, 13},
                                         BrushCase{1, true, 13}, BrushCase{5, true, 13},
                                         BrushCase{2, true, 2}, BrushCase{7, true, 7},
                                         BrushCase{2, false, 2}, BrushCase{13, false, 13},
                                         BrushCase{13, true, 13}));

// With the default table slot 13 has the same background as slot 0, so the focus rule does apply
// to it and leads back to its own brush. The parameterised cases above use a slot 13 that differs
// from slot 0.
TEST(ColorSlots, Slot13BrushWhetherOrNotFocused) {
    auto config = MakeConfig();
    EXPECT_EQ(config->SlotBrush(13, true), config->SlotBrush(13, false));
}

TEST(ColorSlots, IndexOutsideThePalettePaintsAsIndexZeroAndStaysStored) {
    auto config = MakeConfig();
    // Valid indexes run from 0 to 31, so 32 is the first one past the end and -7 lies below the
    // start.
    config->ColorTable()[6] = {-7, 32};
    config->ColorTable()[0].background = 1000;
    config->RebuildBrushes();
    const DrawColor black = DrawColor::Direct(Rgb(0, 0, 0));
    EXPECT_EQ(config->SlotColor(6, SlotPart::foreground), black);
    EXPECT_EQ(config->SlotColor(6, SlotPart::background), black);
    EXPECT_EQ(config->SlotBrush(6, false), SolidBrush{black});
    EXPECT_EQ(config->SlotBrush(0, false), SolidBrush{black});
    EXPECT_TRUE(config->SameBackground(6));  // both paint as index 0
    // The replacement by index 0 happens when a colour is looked up; the table keeps the numbers
    // it was given.
    EXPECT_EQ(config->ColorTable()[6], (SlotColors{-7, 32}));
}

TEST(ColorSlots, SlotOutsideTheTableCountsAsSlotZero) {
    auto config = MakeConfig();
    // Slots run from 0 to 14: -1 and 15 are the nearest values outside, 99 one far beyond.
    for (int slot : {-1, 15, 99}) {
        EXPECT_EQ(config->SlotColor(slot, SlotPart::background),
                  config->SlotColor(0, SlotPart::background));
        EXPECT_EQ(config->SlotBrush(slot, true), config->SlotBrush(0, true));
    }
}

// A main window that records what it was sent and what the record held then.
struct RecordingWindow : settings::MainWindowTarget {
    // Keeps a reference, not a copy, because send() must read the record's state at the moment of
    // the message. The record has to outlive the window's use.
    explicit RecordingWindow(const CQsConfig& config) : config(config) {}
    void send(int message, const LogFont& font) override {
        messages.push_back(message);
        fonts.push_back(font);
        // Reads the font back from the record during the call, which shows whether the sender has
        // already replaced it.
        heldWhileSent.push_back(config.Font());
    }
    const CQsConfig& config;
    // The three vectors grow together in send(), so the same index in each describes the same
    // message.
    std::vector<int> messages;
    std::vector<LogFont> fonts;
    std::vector<LogFont> heldWhileSent;
};

// Face name and italic differ from the default fonts, and the height lets a test tell one font
// from another.
LogFont Arial(int height) {
    LogFont font;
    font.faceName = "Arial";
    font.height = height;
    font.italic = 1;
    return font;
}

// Three different heights are used so that a setter writing into another font's field would be
// noticed.
TEST(Fonts, SettersKeepANewFont) {
    auto config = MakeConfig();
    EXPECT_TRUE(config->SetFont(Arial(-20)));
    EXPECT_TRUE(config->SetDateiFont(Arial(11)));
    EXPECT_TRUE(config->SetFoundFont(Arial(12)));
    EXPECT_EQ(config->Font(), Arial(-20));
    EXPECT_EQ(config->DateiFont(), Arial(11));
    EXPECT_EQ(config->FoundFont(), Arial(12));
}

// Comma, line feed, carriage return and zero byte are all refused by each setter tried with them.
// Refusal means returning false, keeping the old font and, for the viewer font, sending nothing,
// so the check has to come before the announcement.
TEST(Fonts, AFaceNameTheFileCannotHoldLeavesTheOldFont) {
    auto config = MakeConfig();
    RecordingWindow window(*config);
    config->SetMainWindow(&window);
    for (const char* face : {"Bad,Name", "Line\nEnd", "Carriage\rReturn"}) {
        LogFont font = Arial(9);
        font.faceName = face;
        EXPECT_FALSE(config->SetFont(font)) << face;
        EXPECT_FALSE(config->SetDateiFont(font)) << face;
        EXPECT_FALSE(config->SetFoundFont(font)) << face;
    }
    LogFont withZero = Arial(9);
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero byte and become the acceptable name "A".
    withZero.faceName = std::string("A\0B", 3);
    EXPECT_FALSE(config->SetFont(withZero));
    EXPECT_EQ(config->Font(), settings::DefaultViewerFont());
    EXPECT_EQ(config->DateiFont(), settings::DefaultListFont());
    EXPECT_EQ(config->FoundFont(), settings::DefaultListFont());
    EXPECT_TRUE(window.messages.empty());
}

TEST(Fonts, SetFontAnnouncesTheNewFontBeforeReplacingTheOld) {
    auto config = MakeConfig();
    RecordingWindow window(*config);
    config->SetMainWindow(&window);
    ASSERT_TRUE(config->SetFont(Arial(-30)));
    // ASSERT rather than EXPECT, because the checks below read element 0 and must not run if
    // nothing was recorded. The literal number also pins the message value itself.
    ASSERT_EQ(window.messages, std::vector<int>{1128});
    EXPECT_EQ(settings::WM_VIEWER_FONT, 1128);
    EXPECT_EQ(window.fonts[0], Arial(-30));
    // While the message is handled the record still returns the old font, so a receiver must use
    // the font passed to it and not ask the record.
    EXPECT_EQ(window.heldWhileSent[0], settings::DefaultViewerFont());
}

TEST(Fonts, ListFontsAndAMissingMainWindowAnnounceNothing) {
    auto config = MakeConfig();
    RecordingWindow window(*config);
    config->SetMainWindow(&window);
    config->SetDateiFont(Arial(1));
    config->SetFoundFont(Arial(2));
    EXPECT_TRUE(window.messages.empty());
    // A null main window is a valid state: SetFont skips the announcement but still stores the
    // font and returns true.
    config->SetMainWindow(nullptr);
    EXPECT_TRUE(config->SetFont(Arial(3)));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(config->Font(), Arial(3));
}

TEST(Histories, AddToListAppendsCopiesCountedFromOne) {
    auto config = MakeConfig();
    std::string text = "first";
    config->AddToList(HistoryKind::SearchText, text);
    // Changing the source string after the call proves that the list holds its own copy.
    text = "changed";
    // Characters such as the equals sign and comma are kept as they are, and the empty string on
    // the next line counts as an entry of its own.
    config->AddToList(HistoryKind::SearchText, "a=b,c");
    config->AddToList(HistoryKind::SearchText, "");
    EXPECT_EQ(config->GetListCount(HistoryKind::SearchText), 3);
    // Items are returned by pointer and numbered from 1 to the count. Here 0 and 4 are the first
    // positions outside and give nullptr, so callers must check before dereferencing.
    EXPECT_EQ(*config->GetListItem(HistoryKind::SearchText, 1), "first");
    EXPECT_EQ(*config->GetListItem(HistoryKind::SearchText, 2), "a=b,c");
    EXPECT_EQ(*config->GetListItem(HistoryKind::SearchText, 3), "");
    EXPECT_EQ(config->GetListItem(HistoryKind::SearchText, 0), nullptr);
    EXPECT_EQ(config->GetListItem(HistoryKind::SearchText, 4), nullptr);
    EXPECT_EQ(config->GetListCount(HistoryKind::FileName), 0);
    EXPECT_EQ(config->GetListCount(HistoryKind::Dirs), 0);
}

// Text is cut at the first line feed, so the first call stores "/tmp/a" and drops the rest. A
// carriage return does not end an entry: "tail\r" is kept whole.
TEST(Histories, AnEntryIsOneLine) {
    auto config = MakeConfig();
    config->AddToList(HistoryKind::Dirs, "/tmp/a\n/tmp/b");
    config->AddToList(HistoryKind::Dirs, "tail\r");
    EXPECT_EQ(config->List(HistoryKind::Dirs), (std::vector<std::string>{"/tmp/a", "tail\r"}));
}

TEST(Histories, ClearListEmptiesOnlyItsList) {
    auto config = MakeConfig();
    config->AddToList(HistoryKind::FileName, "*.c");
    config->AddToList(HistoryKind::Dirs, "/");
    config->ClearList(HistoryKind::FileName);
    EXPECT_EQ(config->GetListCount(HistoryKind::FileName), 0);
    EXPECT_EQ(config->GetListCount(HistoryKind::Dirs), 1);
}

struct RememberCase {
    const char* name;
    int saveCount;
    // Starting contents from front to back; the front is the place of the most recently remembered
    // text.
    std::vector<std::string> before;
    std::string text;
    std::vector<std::string> after;
};

void PrintTo(const RememberCase& c, std::ostream* out) {
    *out << c.name;
}

class RememberInList : public testing::TestWithParam<RememberCase> {};

// RememberInList puts the text in front, removes an entry that differs at most in case, and cuts
// the list to the save count. AddToList, used to fill the list, appends at the end instead.
TEST_P(RememberInList, PutsTheTextFirstWithoutCaseTwinsWithinSaveCount) {
    const RememberCase& c = GetParam();
    auto config = MakeConfig();
    config->SetSaveCount(c.saveCount);
    for (const auto& entry : c.before) config->AddToList(HistoryKind::SearchText, entry);
    config->RememberInList(HistoryKind::SearchText, c.text);
    EXPECT_EQ(config->List(HistoryKind::SearchText), c.after);
}

// With limit 3, "new" before a, b, c makes four entries and c falls off the end. With limit 2, "e"
// before a, b, c, d leaves e and a, so more than one entry can go at once. A case twin is replaced
// by the new spelling, Ü and ü count as the same letter, and a negative limit acts like zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RememberInList,
    testing::Values(
        RememberCase{"replaces_case_twin", 25, {"ABC", "old", "x"}, "abc", {"abc", "old", "x"}},
        RememberCase{"full_list_drops_oldest", 3, {"a", "b", "c"}, "new", {"new", "a", "b"}},
        RememberCase{"lowered_limit_drops_all_surplus", 2, {"a", "b", "c", "d"}, "e", {"e", "a"}},
        RememberCase{"zero_keeps_nothing", 0, {"a"}, "b", {}},
        RememberCase{"negative_keeps_nothing", -4, {}, "b", {}},
        RememberCase{"utf8_letters_ignore_case", 25, {"GRÜSSE", "x"}, "grüsse", {"grüsse", "x"}},
        RememberCase{"already_first", 25, {"a", "b"}, "a", {"a", "b"}}),
    [](const testing::TestParamInfo<RememberCase>& info) { return info.param.name; });

TEST(ThreadPriority, StepsGiveWin32PrioritiesAndNiceValues) {
    auto config = MakeConfig();
    struct Row {
        int step, priority, nice;
    };
    // The step is limited to 0 to 4, then the priority is step - 2 and the nice value is -5 times
    // that. Step 9 counts as 4 and gives 2 and -10; step -3 counts as 0 and gives -2 and 10. The
    // signs are opposite because a lower nice value means a higher priority.
    for (const Row& row : {Row{0, -2, 10}, Row{1, -1, 5}, Row{2, 0, 0}, Row{3, 1, -5},
                           Row{4, 2, -10}, Row{-3, -2, 10}, Row{9, 2, -10}}) {
        config->SetPriority(row.step);
        EXPECT_EQ(config->ThreadPriority(), row.priority) << row.step;
        EXPECT_EQ(config->ThreadNiceValue(), row.nice) << row.step;
        EXPECT_EQ(config->Priority(), row.step);  // stored as given
    }
}

TEST(RuleSets, LoadedAtConstruction) {
    testing_support::TestTree tree;
    // Each pair of braces is one rule set. The second has no woerter line and still counts, and
    // the CRLF line ends must not disturb the parsing.
    tree.file("hilight.txt", "{\r\nmuster=*.c\r\nwoerter=int\r\n}\r\n{\r\nmuster=*.py\r\n}\r\n");
    testing_support::Reports reports;
    CQsConfig config(settings::ClassicSystemColors(), reports.callback(), tree.path("hilight.txt"));
    // The sets are there without a separate load call, since the constructor reads the file at the
    // path it is given.
    EXPECT_EQ(config.RuleSets().sets.count(), 2);
    EXPECT_TRUE(reports.messages.empty());
}

// A missing rule file does not make construction fail: the record is usable with zero sets, and
// the problem reaches the caller through the callback as a single message.
TEST(RuleSets, AMissingFileIsReportedOnceAndLeavesNoSets) {
    testing_support::Reports reports;
    CQsConfig config(settings::ClassicSystemColors(), reports.callback(),
                     testing_support::MissingHilightPath);
    EXPECT_EQ(config.RuleSets().sets.count(), 0);
    EXPECT_EQ(reports.messages.size(), 1u);
    // Without a callback the problem is dropped, not a crash.
    CQsConfig quiet(settings::ClassicSystemColors(), settings::ReportMessage(),
                    testing_support::MissingHilightPath);
    EXPECT_EQ(quiet.RuleSets().sets.count(), 0);
}

// The encoding choice and the ASCII flags are two views of one setting. Choosing Dos sets both
// flags, and choosing Utf8 clears both.
TEST(TextEncoding, TheDosChoiceIsTheOemFlagBothWays) {
    using text::EncodingChoice;
    auto config = MakeConfig();
    EXPECT_EQ(config->TextEncoding(), EncodingChoice::Automatic);
    config->SetTextEncoding(EncodingChoice::Dos);
    EXPECT_EQ(config->SearchASCII(), 1);
    EXPECT_EQ(config->ShowASCII(), 1);
    config->SetTextEncoding(EncodingChoice::Utf8);
    EXPECT_EQ(config->SearchASCII(), 0);
    EXPECT_EQ(config->ShowASCII(), 0);
    EXPECT_EQ(config->TextEncoding(), EncodingChoice::Utf8);
    // The ANSI/DOS flags set alone move the choice to DOS and back.
    config->SetSearchASCII(1);
    // The flag overrides the stored choice without erasing it, so clearing the flag brings back
    // Utf8, chosen earlier.
    EXPECT_EQ(config->TextEncoding(), EncodingChoice::Dos);
    config->SetSearchASCII(0);
    EXPECT_EQ(config->TextEncoding(), EncodingChoice::Utf8);
    config->SetTextEncoding(EncodingChoice::Dos);
    config->SetSearchASCII(0);
    // Choosing Dos through SetTextEncoding replaces the earlier Utf8, so there is no other choice
    // to return to when the flag is cleared and the result is Windows1252.
    EXPECT_EQ(config->TextEncoding(), EncodingChoice::Windows1252);
}

}  // namespace
