// The text of Deltro.cfg: the writer's exact lines, reading back what it
// wrote byte for byte, line ends, short, overlong and odd lines, lists.
#include "core/settings/settings_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>

#include "settings/settings_test_support.h"

namespace {

using settings::ApplySettingsText;
using settings::FormatSettingsText;
using settings::HistoryKind;
using settings::LogFont;
using settings::Rect;
using settings::SettingsTextResult;
using settings::SlotColors;
using testing_support::MakeConfig;

// The last line gets its CR LF too; cases about a missing last line end spell out their raw text
// instead.
std::string Crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Opens in binary mode so that CR LF arrives as two bytes on platforms whose text mode would fold
// it. The byte-for-byte comparisons rest on that.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(DELTROVE_SETTINGS_FIXTURES) + "/" + name, std::ios::binary);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string. A missing file is reported by name and the test goes on
    // with an empty text.
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drops each '\r', not just those in front of '\n'. That gives the plain LF form of the fixture
// only while none of its history entries holds a '\r' of its own.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

TEST(SettingsWriter, DefaultRecordGivesTheDocumentedLines) {
    auto config = MakeConfig();
    config->SetLanguage(1);
    // One comparison holds the order of the keys, the number formats and the line ends together.
    // NewColor and ColorTable end in a comma after their last number, while ColumnSettings and the
    // fonts do not. The 30 numbers of ColorTable are 15 slots of two palette indices.
    EXPECT_EQ(FormatSettingsText(*config),
              Crlf({"QSCONFIG",
                    "Language=1",
                    "Version=2",
                    "MainWnd=20,20,586,221",
                    "Result=5,0,860,700",
                    "Horizontal=233",
                    "Vertical=283",
                    "SaveActDir=0",
                    "CaseSensitive=0",
                    "SearchASCII=0",
                    "ShowASCII=0",
                    "SaveCount=25",
                    "Priority=2",
                    "UseHilighting=1",
                    "UseFocus=0",
                    "SearchThreads=0",
                    "TextEncoding=0",
                    "ColumnSettings=100,20,60,90,90,50,50,200",
                    "Font=Courier New,-12,0,0,0,400,0,0,0,0,0,0,0,0",
                    "DateiFont=MS Sans Serif,14,0,0,0,0,0,0,0,0,0,0,0,0",
                    "FoundFont=MS Sans Serif,14,0,0,0,0,0,0,0,0,0,0,0,0",
                    "NewColor=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,",
                    "ColorTable=0,15,1,15,15,4,0,15,15,4,0,15,15,8,0,9,1,15,4,15,3,15,3,15,2,15,"
                    "0,15,15,5,",
                    "FileName=0",
                    "SearchText=0",
                    "Dirs=0"}));
}

TEST(SettingsWriter, AnUnchangedRecordWritesTheSameBytesEveryTime) {
    auto config = MakeConfig();
    config->AddToList(HistoryKind::Dirs, "/a");
    config->Palette().SetFreeColor(17, 0x123456);
    const std::string first = FormatSettingsText(*config);
    EXPECT_EQ(FormatSettingsText(*config), first);
}

TEST(SettingsWriter, ARecordChangedByTheOptionsReadsBackTheSame) {
    // What the option pages change: the general switches, the three fonts,
    // free colours and slot colours.
    auto changed = MakeConfig();
    // The switches set here differ from their defaults, for instance SaveCount 7 against 25 and
    // UseHilighting 0 against 1. A key that the writer left out or the reader passed over would
    // leave the default in the second record and fail below.
    changed->SetSaveActDir(1);
    changed->SetSaveCount(7);
    // Read back, SearchASCII=1 makes the encoding Dos, and the last comparison of this test covers
    // the TextEncoding line. So the changed record has to write 3 there as well, although
    // SetTextEncoding was not called.
    changed->SetSearchASCII(1);
    changed->SetShowASCII(1);
    changed->SetPriority(0);
    changed->SetLanguage(0);
    changed->SetUseHilighting(0);
    changed->SetUseFocus(1);
    changed->SetSearchThreads(5);
    LogFont files;
    files.faceName = "DejaVu Sans";
    files.height = -17;
    files.weight = 700;
    files.italic = 1;
    LogFont hits = files;
    hits.faceName = "Liberation Serif";
    hits.height = -11;
    LogFont viewer = files;
    viewer.faceName = "DejaVu Sans Mono";
    viewer.height = -23;
    ASSERT_TRUE(changed->SetDateiFont(files));
    ASSERT_TRUE(changed->SetFoundFont(hits));
    ASSERT_TRUE(changed->SetFont(viewer));
    // The factor i - 15 runs from 1 to 16, so the colours go from 0x010203 to 0x102030. No byte
    // carries into the next, as 16 * 3 is 48, and no two colours are alike, so a shifted or
    // swapped entry is noticed.
    for (int i = 16; i < 32; ++i) changed->Palette().SetFreeColor(i, 0x010203u * (i - 15));
    changed->ColorTable()[3] = SlotColors{17, 30};
    changed->ColorTable()[13] = SlotColors{0, 31};
    changed->RebuildBrushes();

    auto read = MakeConfig();
    ASSERT_EQ(ApplySettingsText(*read, FormatSettingsText(*changed)), SettingsTextResult::read);
    EXPECT_EQ(read->SaveActDir(), 1);
    EXPECT_EQ(read->SaveCount(), 7);
    EXPECT_EQ(read->SearchASCII(), 1);
    EXPECT_EQ(read->ShowASCII(), 1);
    EXPECT_EQ(read->Priority(), 0);
    EXPECT_EQ(read->Language(), 0);
    EXPECT_EQ(read->UseHilighting(), 0);
    EXPECT_EQ(read->UseFocus(), 1);
    EXPECT_EQ(read->SearchThreads(), 5);
    EXPECT_EQ(read->DateiFont(), files);
    EXPECT_EQ(read->FoundFont(), hits);
    EXPECT_EQ(read->Font(), viewer);
    EXPECT_EQ(read->Palette(), changed->Palette());
    EXPECT_EQ(read->ColorTable(), changed->ColorTable());
    EXPECT_EQ(FormatSettingsText(*read), FormatSettingsText(*changed));
}

TEST(SettingsWriter, EveryTextEncodingReadsBackWithItsOemFlags) {
    using text::EncodingChoice;
    for (const EncodingChoice choice : {EncodingChoice::Automatic, EncodingChoice::Utf8,
                                        EncodingChoice::Windows1252, EncodingChoice::Dos}) {
        auto written = MakeConfig();
        // Setting the encoding has to carry the OEM flags along: Dos needs SearchASCII and
        // ShowASCII at 1, the other three need 0. Without the flag the reader would turn a written
        // Dos into Windows1252, as a case further down shows.
        written->SetTextEncoding(choice);
        const std::string text = FormatSettingsText(*written);
        const std::string line =
            "\r\nTextEncoding=" + std::to_string(static_cast<int>(choice)) + "\r\nColumnSettings=";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        auto read = MakeConfig();
        ASSERT_EQ(ApplySettingsText(*read, text), SettingsTextResult::read);
        const int oem = choice == EncodingChoice::Dos ? 1 : 0;
        EXPECT_EQ(read->TextEncoding(), choice);
        EXPECT_EQ(read->SearchASCII(), oem) << static_cast<int>(choice);
        EXPECT_EQ(read->ShowASCII(), oem) << static_cast<int>(choice);
        EXPECT_EQ(FormatSettingsText(*read), text);
    }
}

TEST(SettingsWriter, HistoriesKeepAtMostSaveCountEntries) {
    auto config = MakeConfig();
    for (const char* entry : {"one", "two", "three"})
        config->AddToList(HistoryKind::FileName, entry);
    // Three entries meet a limit of 2: the count line says 2 and the first two entries follow.
    // Count and lines have to agree, because the reader takes that many lines as entries; a count
    // of 3 here would make it swallow "SearchText=0".
    config->SetSaveCount(2);
    EXPECT_NE(FormatSettingsText(*config).find("\r\nFileName=2\r\none\r\ntwo\r\nSearchText=0\r\n"),
              std::string::npos);
    config->SetSaveCount(0);
    EXPECT_NE(FormatSettingsText(*config).find("\r\nFileName=0\r\nSearchText=0\r\n"),
              std::string::npos);
    // The reader stores a negative SaveCount as it finds it, so the writer can meet one. It works
    // like 0 and must not come out as a negative entry count.
    config->SetSaveCount(-1);
    EXPECT_NE(FormatSettingsText(*config).find("\r\nFileName=0\r\nSearchText=0\r\n"),
              std::string::npos);
}

TEST(SettingsGolden, FileWrittenByTheProgramReadsIntoTheRecord) {
    auto config = MakeConfig();
    ASSERT_EQ(ApplySettingsText(*config, ReadFixture("Deltro.cfg")), SettingsTextResult::read);
    EXPECT_EQ(config->SettingsLoaded(), 1);
    EXPECT_EQ(config->Language(), 0);
    EXPECT_EQ(config->MainWnd(), (Rect{100, 50, 666, 251}));
    EXPECT_EQ(config->Result(), (Rect{-4, 10, 1200, 900}));
    EXPECT_EQ(config->Horizontal(), 300);
    EXPECT_EQ(config->Vertical(), -1);
    EXPECT_EQ(config->CaseSensitive(), 1);
    EXPECT_EQ(config->SearchASCII(), 1);
    // The number is kept as read and not folded to 1. Otherwise reading the fixture and writing it
    // back could not give the same bytes.
    EXPECT_EQ(config->ShowASCII(), 7);
    EXPECT_EQ(config->SaveCount(), 5);
    EXPECT_EQ(config->Priority(), 4);
    EXPECT_EQ(config->UseHilighting(), 0);
    EXPECT_EQ(config->UseFocus(), 1);
    EXPECT_EQ(config->SearchThreads(), 3);
    EXPECT_EQ(config->TextEncoding(), text::EncodingChoice::Dos);
    EXPECT_EQ(config->ColumnSettings()[7], 201);
    LogFont viewer;
    viewer.faceName = "Liberation Mono";
    viewer.height = -15;
    viewer.weight = 700;
    viewer.italic = 1;
    viewer.outPrecision = 3;
    viewer.clipPrecision = 2;
    viewer.quality = 1;
    viewer.pitchAndFamily = 49;
    EXPECT_EQ(config->Font(), viewer);
    EXPECT_EQ(config->FoundFont().charSet, 238);
    EXPECT_EQ(config->FoundFont().escapement, 900);
    EXPECT_EQ(config->DateiFont().underline, 1);
    EXPECT_EQ(config->Palette().GetColor(18), 0xFF8080u);
    EXPECT_EQ(config->Palette().GetColor(31), 0xFFFFFFu);
    // 40 lies beyond the last free colour, 31, and -3 in the next slot lies before the first
    // colour. Both stay as read, because clamping them would change the file on the next write.
    EXPECT_EQ(config->ColorTable()[11], (SlotColors{40, 15}));
    EXPECT_EQ(config->ColorTable()[12], (SlotColors{2, -3}));
    EXPECT_EQ(config->List(HistoryKind::FileName),
              (std::vector<std::string>{"*.c,*.h", "*.txt", "Grüße=*.md"}));
    EXPECT_EQ(config->List(HistoryKind::SearchText),
              (std::vector<std::string>{"a,b=c", "naïve café"}));
    EXPECT_EQ(config->List(HistoryKind::Dirs),
              (std::vector<std::string>{"/home/user/Projekte, alt/"}));
}

TEST(SettingsGolden, ReadThenWriteReproducesTheFileByteForByte) {
    const std::string golden = ReadFixture("Deltro.cfg");
    auto config = MakeConfig();
    ApplySettingsText(*config, golden);
    EXPECT_EQ(FormatSettingsText(*config), golden);
}

// The reader takes a bare LF as a line end, while the writer puts CR LF after its lines whatever
// it read. The result is therefore compared with the golden text and not with the stripped one.
TEST(SettingsGolden, LineFeedLineEndsReadTheSameAsCrLf) {
    const std::string golden = ReadFixture("Deltro.cfg");
    auto config = MakeConfig();
    ApplySettingsText(*config, WithoutCarriageReturns(golden));
    EXPECT_EQ(FormatSettingsText(*config), golden);
}

TEST(SettingsGolden, MixedLineEndsAndNoEndOnTheLastLine) {
    std::string golden = ReadFixture("Deltro.cfg");
    // Every other line ends in LF alone.
    std::string mixed;
    int carriageReturns = 0;
    for (char c : golden) {
        // The counter moves on '\r' alone, since && stops at other bytes. Odd counts are dropped:
        // the 1st, 3rd and 5th '\r' go, so lines end by turns in LF and CR LF.
        if (c == '\r' && ++carriageReturns % 2 == 1) continue;
        mixed += c;
    }
    // Takes the whole end off the last line: two bytes if its '\r' survived the loop, one if not,
    // which depends on whether the fixture has an even or odd number of them. The fixture has to
    // end in a line end, or a byte of its last line would go.
    mixed.resize(mixed.size() - (mixed.ends_with("\r\n") ? 2 : 1));
    auto config = MakeConfig();
    ApplySettingsText(*config, mixed);
    EXPECT_EQ(FormatSettingsText(*config), golden);
}

// A file whose lines are given, read into a default record.
struct ReadCase {
    // Becomes part of the gtest test name, so it may hold letters, digits and underscores and has
    // to be unique within its group.
    const char* name;
    std::string text;
    std::function<void(const settings::CQsConfig&)> check;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsReadCases : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadCases, ReadAsExpected) {
    const ReadCase& c = GetParam();
    auto config = MakeConfig();
    ApplySettingsText(*config, c.text);
    c.check(*config);
}

std::string LongText(std::size_t length, char c) {
    return std::string(length, c);
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A short line sets the fields it has and leaves the rest of the value alone. An empty field is
// not a missing one: "Result=" turns the first number from 5 into 0, while 0, 860 and 700 stay.
INSTANTIATE_TEST_SUITE_P(
    ShortLines, SettingsReadCases,
    testing::Values(
        ReadCase{"rect_with_two_fields", Crlf({"QSCONFIG", "MainWnd=1,2"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.MainWnd(), (Rect{1, 2, 586, 221}));
                 }},
        ReadCase{"rect_with_empty_value", Crlf({"QSCONFIG", "Result="}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Result(), (Rect{0, 0, 860, 700}));
                 }},
        ReadCase{"rect_with_empty_middle_field", Crlf({"QSCONFIG", "Result=1,,3"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Result(), (Rect{1, 0, 3, 700}));
                 }},
        ReadCase{"scalar_without_digits", Crlf({"QSCONFIG", "Language=", "SaveCount=x"}),
                 [](const auto& c) {
                     // Text without leading digits is the number 0 and no reason to keep the old
                     // value: Language goes from -1 to 0 and SaveCount from 25 to 0.
                     EXPECT_EQ(c.Language(), 0);
                     EXPECT_EQ(c.SaveCount(), 0);
                 }},
        ReadCase{"columns_with_three_fields", Crlf({"QSCONFIG", "ColumnSettings=7,8,9"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.ColumnSettings(),
                               (std::array<std::int32_t, 8>{7, 8, 9, 90, 90, 50, 50, 200}));
                 }},
        ReadCase{"font_with_face_only", Crlf({"QSCONFIG", "Font=Arial"}),
                 [](const auto& c) {
                     LogFont expected = settings::DefaultViewerFont();
                     expected.faceName = "Arial";
                     EXPECT_EQ(c.Font(), expected);
                 }},
        ReadCase{"font_with_face_and_height", Crlf({"QSCONFIG", "DateiFont=Arial,-20"}),
                 [](const auto& c) {
                     LogFont expected = settings::DefaultListFont();
                     expected.faceName = "Arial";
                     expected.height = -20;
                     EXPECT_EQ(c.DateiFont(), expected);
                 }},
        ReadCase{"colour_table_with_three_fields", Crlf({"QSCONFIG", "ColorTable=3,4,5"}),
                 [](const auto& c) {
                     // Numbers fill the slots in pairs: 3 and 4 make slot 0, and 5 is the first
                     // half of slot 1, whose second half keeps its 15. Slot 2 is not reached.
                     EXPECT_EQ(c.ColorTable()[0], (SlotColors{3, 4}));
                     EXPECT_EQ(c.ColorTable()[1], (SlotColors{5, 15}));
                     EXPECT_EQ(c.ColorTable()[2], (SlotColors{15, 4}));
                 }},
        ReadCase{"new_colours_with_two_fields", Crlf({"QSCONFIG", "NewColor=255,65280"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Palette().GetColor(16), 0xFFu);
                     EXPECT_EQ(c.Palette().GetColor(17), 0xFF00u);
                     EXPECT_EQ(c.Palette().GetColor(18), 0u);
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A reader that cut these lines at some length would take the rest for a new line or lose the end
// of the value. The setting after the long line shows that the next line is still found.
INSTANTIATE_TEST_SUITE_P(
    OverlongLines, SettingsReadCases,
    testing::Values(
        ReadCase{"long_unknown_key_does_not_spill",
                 Crlf({"QSCONFIG", LongText(5000, 'K') + "=1", "Language=1"}),
                 [](const auto& c) { EXPECT_EQ(c.Language(), 1); }},
        ReadCase{"long_value_is_read_whole",
                 Crlf({"QSCONFIG", "Vertical=" + LongText(4000, '0') + "42", "Horizontal=7"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Vertical(), 42);
                     EXPECT_EQ(c.Horizontal(), 7);
                 }},
        ReadCase{"long_face_name_is_kept_whole",
                 Crlf({"QSCONFIG", "FoundFont=" + LongText(300, 'F') + ",9", "Language=0"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.FoundFont().faceName, LongText(300, 'F'));
                     EXPECT_EQ(c.FoundFont().height, 9);
                     EXPECT_EQ(c.Language(), 0);
                 }},
        ReadCase{"long_history_entry_is_kept_whole",
                 Crlf({"QSCONFIG", "Dirs=2", LongText(10000, 'd'), "/short", "Language=1"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.List(HistoryKind::Dirs),
                               (std::vector<std::string>{LongText(10000, 'd'), "/short"}));
                     EXPECT_EQ(c.Language(), 1);
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The number after a list's key says how many of the next lines are entries, and those are taken
// raw, without looking for keys. The end of the text ends a list early.
INSTANTIATE_TEST_SUITE_P(
    Lists, SettingsReadCases,
    testing::Values(
        ReadCase{"count_beyond_the_lines_takes_what_there_is", "QSCONFIG\r\nFileName=10\r\na\r\nb",
                 [](const auto& c) {
                     EXPECT_EQ(c.List(HistoryKind::FileName), (std::vector<std::string>{"a", "b"}));
                 }},
        ReadCase{"huge_count_ends_at_the_end", Crlf({"QSCONFIG", "SearchText=2147483647", "x"}),
                 [](const auto& c) {
                     // The count is no measure of the entries to come: the list ends with the text
                     // after one of them. Storage set aside from the count up front would be
                     // enormous.
                     EXPECT_EQ(c.List(HistoryKind::SearchText), std::vector<std::string>{"x"});
                 }},
        ReadCase{"count_at_the_very_end", "QSCONFIG\r\nDirs=3\r\n",
                 [](const auto& c) { EXPECT_EQ(c.GetListCount(HistoryKind::Dirs), 0); }},
        ReadCase{"negative_count_reads_no_entry_but_clears",
                 Crlf({"QSCONFIG", "Dirs=1", "/a", "Dirs=-4", "Language=1"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.GetListCount(HistoryKind::Dirs), 0);
                     EXPECT_EQ(c.Language(), 1);
                 }},
        ReadCase{"entries_look_like_keys_but_are_entries",
                 Crlf({"QSCONFIG", "SearchText=2", "Language=1", "QSCONFIG", "Vertical=9"}),
                 [](const auto& c) {
                     // The two lines after the count are entries, although they look like a
                     // setting and a first line. Language therefore keeps its -1, and Vertical=9,
                     // the third line, is a setting again.
                     EXPECT_EQ(c.List(HistoryKind::SearchText),
                               (std::vector<std::string>{"Language=1", "QSCONFIG"}));
                     EXPECT_EQ(c.Language(), -1);
                     EXPECT_EQ(c.Vertical(), 9);
                 }},
        ReadCase{"empty_entries_count", Crlf({"QSCONFIG", "FileName=2", "", "", "Language=0"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.List(HistoryKind::FileName), (std::vector<std::string>{"", ""}));
                     EXPECT_EQ(c.Language(), 0);
                 }},
        ReadCase{
            "a_lone_cr_belongs_to_the_entry", Crlf({"QSCONFIG", "Dirs=2", "/a\rb", "/c\r"}),
            [](const auto& c) {
                // Just the '\r' directly before '\n' belongs to the line end. Crlf turns the last
                // entry into "/c\r\r\n": one '\r' goes with the line end and the other stays. The
                // '\r' inside "/a\rb" does not split the line.
                EXPECT_EQ(c.List(HistoryKind::Dirs), (std::vector<std::string>{"/a\rb", "/c\r"}));
            }},
        ReadCase{"at_most_99999_entries_are_kept_but_all_lines_belong_to_the_list",
                 "QSCONFIG\r\nDirs=100001\r\n" + Repeat("/x\r\n", 100001) + "Language=1\r\n",
                 [](const auto& c) {
                     // 100001 entries are offered and 99999 kept. The last two are dropped without
                     // refusing the file, and the setting behind the list is still read.
                     EXPECT_EQ(c.GetListCount(HistoryKind::Dirs), 99999);
                     EXPECT_EQ(c.Language(), 1);
                 }},
        ReadCase{"a_later_list_replaces_an_earlier_one",
                 Crlf({"QSCONFIG", "FileName=2", "a", "b", "FileName=1", "c"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.List(HistoryKind::FileName), std::vector<std::string>{"c"});
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A line that is not understood is passed over and reading goes on. A font whose face holds a zero
// byte is refused as a whole, height included; the length 10 given to std::string there keeps the
// zero byte and what follows it.
INSTANTIATE_TEST_SUITE_P(
    OddLines, SettingsReadCases,
    testing::Values(
        ReadCase{"skipped_lines",
                 Crlf({"QSCONFIG", "language=1", "Language =1", "", "no equals sign", "Unknown=4",
                       " Language=1", "=", "Vertical=5"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Language(), -1);
                     EXPECT_EQ(c.Vertical(), 5);
                 }},
        ReadCase{"last_value_wins", Crlf({"QSCONFIG", "Priority=1", "Priority=3"}),
                 [](const auto& c) { EXPECT_EQ(c.Priority(), 3); }},
        ReadCase{"only_the_magic_line", "QSCONFIG\r\n",
                 [](const auto& c) {
                     EXPECT_EQ(c.SettingsLoaded(), 1);
                     EXPECT_EQ(c.Language(), -1);
                     EXPECT_EQ(c.MainWnd(), (Rect{20, 20, 586, 221}));
                 }},
        ReadCase{"magic_without_line_end", "QSCONFIG",
                 [](const auto& c) { EXPECT_EQ(c.SettingsLoaded(), 1); }},
        ReadCase{"rest_of_the_first_line_is_ignored", Crlf({"QSCONFIGLanguage=1", "Vertical=3"}),
                 [](const auto& c) {
                     // The first eight bytes decide whether this is a settings file. What follows
                     // them on that line is thrown away, so this Language=1 is not a setting.
                     EXPECT_EQ(c.Language(), -1);
                     EXPECT_EQ(c.Vertical(), 3);
                 }},
        ReadCase{"without_version_line_everything_is_read", Crlf({"QSCONFIG", "Language=1"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.SettingsLoaded(), 1);
                     EXPECT_EQ(c.Language(), 1);
                 }},
        ReadCase{"old_version_stops_reading",
                 Crlf({"QSCONFIG", "Language=0", "Version=1", "Vertical=9"}),
                 [](const auto& c) {
                     // Version=1 ends the reading where it stands. Language=0 came before it and
                     // stays, Vertical=9 comes after it and the default 283 remains. What an old
                     // file can change thus depends on the order of its lines.
                     EXPECT_EQ(c.SettingsLoaded(), 0);
                     EXPECT_EQ(c.Language(), 0);
                     EXPECT_EQ(c.Vertical(), 283);
                 }},
        ReadCase{"later_version_reads_on", Crlf({"QSCONFIG", "Version=3", "Vertical=9"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.SettingsLoaded(), 1);
                     EXPECT_EQ(c.Vertical(), 9);
                     // The file's number decides whether to read on but is not stored, so the
                     // record keeps its own 2.
                     EXPECT_EQ(c.Version(), 2);
                 }},
        ReadCase{"font_bytes_keep_their_low_eight_bits",
                 Crlf({"QSCONFIG", "Font=X,1,2,3,4,5,256,257,-1,511,1,2,3,4"}),
                 [](const auto& c) {
                     // After the face come five full numbers, 1 to 5, then eight fields of one
                     // byte that keep the number modulo 256: 256 gives 0, 257 gives 1, and both -1
                     // and 511 give 255.
                     const LogFont& f = c.Font();
                     EXPECT_EQ(f.height, 1);
                     EXPECT_EQ(f.weight, 5);
                     EXPECT_EQ(f.italic, 0);
                     EXPECT_EQ(f.underline, 1);
                     EXPECT_EQ(f.strikeOut, 255);
                     EXPECT_EQ(f.charSet, 255);
                     EXPECT_EQ(f.pitchAndFamily, 4);
                 }},
        ReadCase{"face_name_with_a_zero_byte_keeps_the_old_font",
                 Crlf({"QSCONFIG", std::string("Font=A\0B,1", 10)}),
                 [](const auto& c) { EXPECT_EQ(c.Font(), settings::DefaultViewerFont()); }},
        ReadCase{"colours_beyond_sixteen_are_ignored_and_keep_24_bits",
                 Crlf({"QSCONFIG", "NewColor=" + Repeat("1,", 15) + "-1,77,"}),
                 [](const auto& c) {
                     // Fifteen ones fill colours 16 to 30. The -1 goes to colour 31, where its low
                     // 24 bits are 0xFFFFFF, and 77 is a seventeenth number with no colour left.
                     // Colour 15, just before the list, keeps its white.
                     EXPECT_EQ(c.Palette().GetColor(30), 1u);
                     EXPECT_EQ(c.Palette().GetColor(31), 0xFFFFFFu);
                     EXPECT_EQ(c.Palette().GetColor(15), 0xFFFFFFu);
                 }},
        ReadCase{"palette_indices_are_stored_as_read",
                 Crlf({"QSCONFIG", "ColorTable=99,-1,2147483647,-2147483648"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.ColorTable()[0], (SlotColors{99, -1}));
                     EXPECT_EQ(c.ColorTable()[1], (SlotColors{INT_MAX, INT_MIN}));
                 }},
        ReadCase{"flags_and_steps_out_of_range_are_stored_as_read",
                 Crlf({"QSCONFIG", "Priority=17", "UseFocus=-3", "SaveCount=-1"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.Priority(), 17);
                     EXPECT_EQ(c.UseFocus(), -3);
                     EXPECT_EQ(c.SaveCount(), -1);
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The choice of text encoding: the key may be missing (a file of an older
// version), broken or at odds with the OEM flag, which decides DOS.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, SettingsReadCases,
    testing::Values(
        ReadCase{"without_the_key_automatic", Crlf({"QSCONFIG", "Language=1", "SearchASCII=0"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Automatic);
                     EXPECT_EQ(c.Language(), 1);
                 }},
        ReadCase{"utf8", Crlf({"QSCONFIG", "TextEncoding=1"}),
                 [](const auto& c) { EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Utf8); }},
        ReadCase{
            "windows_1252", Crlf({"QSCONFIG", "TextEncoding=2"}),
            [](const auto& c) { EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Windows1252); }},
        ReadCase{"the_oem_flag_makes_dos_whatever_the_key_says",
                 Crlf({"QSCONFIG", "SearchASCII=1", "ShowASCII=1", "TextEncoding=1"}),
                 [](const auto& c) {
                     // SearchASCII=1 outweighs the key, which says Utf8 here. In the next case the
                     // flag comes after the key and still wins, so the encoding cannot be settled
                     // for good while the TextEncoding line is read.
                     EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Dos);
                     EXPECT_EQ(c.SearchASCII(), 1);
                     EXPECT_EQ(c.ShowASCII(), 1);
                 }},
        ReadCase{"the_oem_flag_before_or_after_the_key",
                 Crlf({"QSCONFIG", "TextEncoding=2", "SearchASCII=1"}),
                 [](const auto& c) { EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Dos); }},
        ReadCase{"dos_without_the_oem_flag_is_windows_1252",
                 Crlf({"QSCONFIG", "SearchASCII=0", "TextEncoding=3"}),
                 [](const auto& c) {
                     // 3 is the number of Dos, but with the flag at 0 the choice falls to
                     // Windows1252. The key does not raise the flag by itself.
                     EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Windows1252);
                     EXPECT_EQ(c.SearchASCII(), 0);
                 }},
        ReadCase{"a_number_that_is_no_choice_keeps_the_other_settings",
                 Crlf({"QSCONFIG", "Vertical=5", "TextEncoding=9", "Language=1"}),
                 [](const auto& c) {
                     EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Automatic);
                     EXPECT_EQ(c.Vertical(), 5);
                     EXPECT_EQ(c.Language(), 1);
                 }},
        ReadCase{
            "a_negative_number", Crlf({"QSCONFIG", "TextEncoding=-1"}),
            [](const auto& c) { EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Automatic); }},
        ReadCase{"a_name_instead_of_a_number",
                 Crlf({"QSCONFIG", "TextEncoding=windows-1252", "Priority=3"}),
                 [](const auto& c) {
                     // Without leading digits the value reads as 0, which is the number of
                     // Automatic, so the 1252 at its end has no effect.
                     EXPECT_EQ(c.TextEncoding(), text::EncodingChoice::Automatic);
                     EXPECT_EQ(c.Priority(), 3);
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(SettingsReader, AWrongFirstLineChangesNothing) {
    // The texts are an empty one, a start too short, lower case, a UTF-8 byte order mark in front
    // and a zero byte in front. The 9 counts that zero byte plus eight letters; without it
    // std::string would stop at the zero and repeat the empty case.
    for (const std::string& text :
         {std::string(), std::string("QSCONF"), std::string("qsconfig\r\nLanguage=1\r\n"),
          std::string("\xEF\xBB\xBFQSCONFIG\r\nLanguage=1\r\n"), std::string("\0QSCONFIG", 9)}) {
        auto config = MakeConfig();
        const std::string before = FormatSettingsText(*config);
        EXPECT_EQ(ApplySettingsText(*config, text), SettingsTextResult::notSettingsFile);
        EXPECT_EQ(FormatSettingsText(*config), before);
        EXPECT_EQ(config->SettingsLoaded(), 0);
    }
}

TEST(SettingsReader, OutOfRangeIndicesAreWrittenBackAsRead) {
    auto config = MakeConfig();
    ApplySettingsText(*config, Crlf({"QSCONFIG", "ColorTable=99,-1,40"}));
    EXPECT_NE(FormatSettingsText(*config).find("\r\nColorTable=99,-1,40,15,15,4,"),
              std::string::npos);
}

TEST(SettingsReader, HistoryEntriesComeBackUnchanged) {
    auto config = MakeConfig();
    // These entries hold what could be taken for syntax: separators, blanks at the ends, a '\r'
    // before the line end, bytes that are not valid UTF-8 and an empty last entry. Nine entries
    // stay below the default SaveCount of 25, or the writer would cut the list.
    const std::vector<std::string> entries = {"a=b", "c,d",          "=", ",", " lead", "trail ",
                                              "x\r", "\xC3\xA4\xFF", ""};
    for (const auto& e : entries) config->AddToList(HistoryKind::SearchText, e);
    auto again = MakeConfig();
    ApplySettingsText(*again, FormatSettingsText(*config));
    EXPECT_EQ(again->List(HistoryKind::SearchText), entries);
}

struct NumberCase {
    std::string text;
    std::int32_t value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class SettingsNumbers : public testing::TestWithParam<NumberCase> {};

// ParseSettingsNumber works like strtol in base 10: leading blanks and tabs, one sign, then digits
// up to the first other byte. Without digits the result is 0, so "- 3" is 0 and not -3.
TEST_P(SettingsNumbers, ReadLikeTheStandardConversionWithin32Bits) {
    EXPECT_EQ(settings::ParseSettingsNumber(GetParam().text), GetParam().value)
        << '"' << GetParam().text << '"';
}

// Values beyond 32 bits stop at the nearest limit and do not wrap: 2147483648 becomes INT_MAX and
// -2147483649 becomes INT_MIN. The longest texts do the same where a 64-bit number would overflow
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsNumbers,
    testing::Values(NumberCase{"", 0}, NumberCase{"12", 12}, NumberCase{"  \t12", 12},
                    NumberCase{"-7x", -7}, NumberCase{"+5", 5}, NumberCase{"-", 0},
                    NumberCase{"abc", 0}, NumberCase{"0012", 12}, NumberCase{"1 2", 1},
                    NumberCase{"- 3", 0}, NumberCase{"2147483647", INT_MAX},
                    NumberCase{"2147483648", INT_MAX}, NumberCase{"-2147483648", INT_MIN},
                    NumberCase{"-2147483649", INT_MIN},
                    NumberCase{"99999999999999999999999999", INT_MAX},
                    NumberCase{"-99999999999999999999999999", INT_MIN}));

}  // namespace
