// The viewer's text model: lines found through the index against a plain
// split, in memory and read from the file on demand, the displayed line,
// selections, status texts, and a file that changes while it is shown.
#include "core/viewer/viewer_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "platform/failing_reads.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "search/test_tree.h"

namespace viewer {
// Found by gtest through the types' namespace.
void PrintTo(const TextPosition& position, std::ostream* out) {
    *out << "(" << position.line << "," << position.column << ")";
}
}  // namespace viewer

namespace {

using testing_support::TestTree;
using viewer::TextPosition;

// A text in memory, one byte per character.
std::unique_ptr<viewer::FileText> InMemory(const std::string& bytes) {
    return std::make_unique<viewer::FileText>(bytes, text::FileEncoding::Windows1252);
}

// The same bytes read on demand from a file of `tree`, in pages of `pageBytes`
// of which `pages` are kept: small pages put many lines across two of them.
std::unique_ptr<viewer::FileText> OnDemand(
    TestTree& tree, const std::string& bytes, std::int64_t pageBytes = 7, std::size_t pages = 3,
    text::FileEncoding encoding = text::FileEncoding::Windows1252, std::string* path = nullptr) {
    static int made = 0;
    const std::string name = "shown" + std::to_string(made++);
    tree.file(name, bytes);
    if (path != nullptr) *path = tree.path(name);
    std::int64_t size = 0;
    const int fd = viewer::OpenViewedFile(tree.path(name), size);
    EXPECT_GE(fd, 0);
    return std::make_unique<viewer::FileText>(fd, size, encoding,
                                              viewer::FileText::Cache{pageBytes, pages});
}

std::unique_ptr<search::FileResult> NewRecord() {
    return std::unique_ptr<search::FileResult>(search::FileResult::NewFile("/folder", "name"));
}

// The lines of `text` by the plain rule: a line ends at a line feed, a
// carriage return directly before it is not part of the line.
struct Line {
    std::int64_t start;
    std::int64_t length;
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::int64_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n') continue;
        std::int64_t end = static_cast<std::int64_t>(i);
        if (i < text.size() && end > start && text[i - 1] == '\r') --end;
        lines.push_back({start, end - start});
        start = static_cast<std::int64_t>(i) + 1;
    }
    return lines;
}

// `count` lines of varied lengths, some ending in CR LF, some holding a lone CR.
std::string ManyLines(int count, bool finalFeed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'x');
        if (i % 5 == 2) text += "\rmid";
        if (i + 1 < count || finalFeed) text += i % 3 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// Every line (and a few beyond the end) as LineStart, LineLength and
// LineBytes give it, against the plain split.
void ExpectLinesMatchSplit(const search::FileResult& file, const viewer::FileText& shown,
                           const std::string& text) {
    const std::vector<Line> lines = SplitLines(text);
    const auto total = static_cast<std::int64_t>(lines.size());
    for (std::int64_t line = 0; line < total + 3; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        const Line expected = line < total ? lines[static_cast<std::size_t>(line)]
                                           : Line{static_cast<std::int64_t>(text.size()), 0};
        const std::int64_t start = viewer::LineStart(file, shown, line);
        EXPECT_EQ(start, expected.start);
        EXPECT_EQ(viewer::LineLength(shown, start), expected.length);
        EXPECT_EQ(viewer::LineBytes(file, shown, line),
                  std::string_view(text).substr(static_cast<std::size_t>(expected.start),
                                                static_cast<std::size_t>(expected.length)));
    }
    EXPECT_EQ(viewer::LineStart(file, shown, -5), 0);
    EXPECT_EQ(viewer::LineStart(file, shown, std::int64_t{1} << 50),
              static_cast<std::int64_t>(text.size()));
}

TEST(ViewerTextLines, MatchPlainSplitWithAndWithoutIndex) {
    const std::vector<std::string> texts = {
        "",
        "one line without end",
        "a\nbb\n\nccc",
        "a\r\nbb\r\n\r\nccc\r\n",
        "lone\rcr\nlast\r",
        "\r\n",
        "\n\n\n",
        "\r\r\n\r",
        ManyLines(19, true),
        ManyLines(20, true),
        ManyLines(21, false),
        ManyLines(40, true),
        ManyLines(41, false),
        ManyLines(95, true),
    };
    TestTree tree;
    for (const std::string& text : texts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        const auto memory = InMemory(text);
        const auto paged = OnDemand(tree, text);
        for (const viewer::FileText* shown : {memory.get(), paged.get()}) {
            SCOPED_TRACE(shown->ReadsOnDemand() ? "on demand" : "in memory");
            auto file = NewRecord();
            {
                SCOPED_TRACE("without index");
                ExpectLinesMatchSplit(*file, *shown, text);
            }
            viewer::BuildLineIndex(*file, text);
            {
                SCOPED_TRACE("with index");
                ExpectLinesMatchSplit(*file, *shown, text);
            }
        }
    }
}

TEST(ViewerTextLines, IndexHoldsStartOfEveryTwentiethLine) {
    for (const int count : {19, 20, 21, 40, 41, 60}) {
        SCOPED_TRACE(count);
        const std::string text = ManyLines(count, true);
        const std::vector<Line> lines = SplitLines(text);
        std::vector<std::int64_t> expected;
        for (std::size_t line = 0; line < lines.size(); line += 20) {
            expected.push_back(lines[line].start);
        }
        auto file = NewRecord();
        viewer::BuildLineIndex(*file, text);
        EXPECT_EQ(file->lineIndex, expected);
    }
}

TEST(ViewerTextLines, AnIndexBuiltInBlocksIsTheOneBuiltAtOnce) {
    const std::string text = ManyLines(203, false);
    auto whole = NewRecord();
    viewer::BuildLineIndex(*whole, text);
    for (const std::size_t block : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
        SCOPED_TRACE(block);
        auto parts = NewRecord();
        viewer::LineIndexBuilder builder(*parts);
        for (std::size_t at = 0; at < text.size(); at += block)
            builder.Feed(std::string_view(text).substr(at, block));
        builder.Finish(*parts);
        EXPECT_EQ(parts->lineIndex, whole->lineIndex);
        EXPECT_EQ(parts->lineCount, whole->lineCount);
    }
}

// Long lines are found with the index, whatever the blocks; their lengths
// are then known without looking for their ends.
TEST(ViewerTextLines, LongLinesAreKeptWithTheIndex) {
    const auto longBytes = static_cast<std::size_t>(viewer::LongLineBytes);
    const std::string text = "a\n" + std::string(longBytes, 'x') + "\r\nb\n" +
                             std::string(longBytes - 1, 'z') + "\n" +
                             std::string(longBytes + 5, 'y');
    const std::int64_t second = 2;
    const std::int64_t last = 2 + viewer::LongLineBytes + 2 + 2 + viewer::LongLineBytes;
    const std::vector<viewer::LineSpan> expected = {{second, viewer::LongLineBytes},
                                                    {last, viewer::LongLineBytes + 5}};
    // Blocks that cut the CR LF pair after the first long line, and others.
    for (const std::size_t block : {longBytes + 3, std::size_t{4096}, text.size()}) {
        SCOPED_TRACE(block);
        auto file = NewRecord();
        viewer::LineIndexBuilder builder(*file);
        for (std::size_t at = 0; at < text.size(); at += block)
            builder.Feed(std::string_view(text).substr(at, block));
        builder.Finish(*file);
        EXPECT_EQ(file->longLines, expected);
    }
    auto file = NewRecord();
    viewer::BuildLineIndex(*file, text);
    const auto shown = InMemory(text);
    for (const std::int64_t start : {std::int64_t{0}, second, last}) {
        EXPECT_EQ(viewer::LineLength(*file, *shown, start), viewer::LineLength(*shown, start));
    }
}

// A window shows a hit before the index exists: lines near the anchor are
// found from it, lines far from it wait (they read as empty at the end).
TEST(ViewerTextLines, BeforeTheIndexLinesAreFoundFromTheAnchor) {
    const std::string text = ManyLines(20000, true);
    const std::vector<Line> lines = SplitLines(text);
    TestTree tree;
    const auto shown = OnDemand(tree, text, 4096, 4);
    auto file = NewRecord();
    file->lineCountKnown = true;
    file->lineCount = 20000;
    shown->SetIndexPending(true);
    const std::int64_t anchor = 15000;
    shown->SetAnchor(anchor, lines[anchor].start);
    for (const std::int64_t line : {anchor - 40, anchor - 1, anchor, anchor + 1, anchor + 300,
                                    anchor - viewer::FileText::MaxAnchorWalk}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(viewer::LineStart(*file, *shown, line),
                  lines[static_cast<std::size_t>(line)].start);
    }
    const auto size = static_cast<std::int64_t>(text.size());
    EXPECT_EQ(viewer::LineStart(*file, *shown, 5), lines[5].start);  // near the start
    EXPECT_EQ(viewer::LineStart(*file, *shown, 6000), size);
    EXPECT_EQ(viewer::LineStart(*file, *shown, anchor - viewer::FileText::MaxAnchorWalk - 1), size);
    // Nor is a line found that begins too many bytes away.
    const std::string wide = "a\n" + std::string(viewer::FileText::MaxWalkBytes, 'x') + "\nb\n";
    const auto wideText = InMemory(wide);
    wideText->SetIndexPending(true);
    wideText->SetAnchor(0, 0);
    auto wideFile = NewRecord();
    EXPECT_EQ(viewer::LineStart(*wideFile, *wideText, 1), 2);
    EXPECT_EQ(viewer::LineStart(*wideFile, *wideText, 2), static_cast<std::int64_t>(wide.size()));
    wideText->SetIndexPending(false);
    EXPECT_EQ(viewer::LineStart(*wideFile, *wideText, 2),
              static_cast<std::int64_t>(wide.size()) - 2);
    // Once the index is there, every line is found by it.
    viewer::BuildLineIndex(*file, text);
    shown->SetIndexPending(false);
    EXPECT_EQ(viewer::LineStart(*file, *shown, 6000), lines[6000].start);
}

TEST(ViewerTextLines, BuildingCountsLinesOnlyWhenUnknown) {
    struct Case {
        std::string text;
        std::int64_t lines;
    };
    const Case cases[] = {
        {"", 0},           {"abc", 1},  {"a\nb", 2},   {"a\nb\n", 2},
        {"a\r\nb\r\n", 2}, {"\n\n", 2}, {"a\rb\r", 1}, {ManyLines(45, false), 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto file = NewRecord();
        viewer::BuildLineIndex(*file, c.text);
        EXPECT_TRUE(file->lineCountKnown);
        EXPECT_EQ(file->lineCount, c.lines);
    }

    // A count the scanner already made is kept.
    auto file = NewRecord();
    file->lineCountKnown = true;
    file->lineCount = 7;
    viewer::BuildLineIndex(*file, "a\nb\n");
    EXPECT_EQ(file->lineCount, 7);
}

TEST(ViewerTextLines, TheLineAfterTheLastFeedIsFoundWhenBytesFollowIt) {
    // The scanner's count: the line feeds. Line `lineCount` is the last line
    // unless the text ends with its line feed.
    struct Case {
        std::string text;
        std::int64_t lineFeeds;
        std::int64_t lastStart;  ///< where line lineFeeds begins
    };
    const Case cases[] = {
        {"abc", 0, 0},
        {"a\nb\nlast", 2, 4},
        {"a\nb\n", 2, 4},
        {"a\r\nb\r\nlast", 2, 6},
        {ManyLines(45, false), 44, static_cast<std::int64_t>(ManyLines(44, true).size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto file = NewRecord();
        file->lineCountKnown = true;
        file->lineCount = c.lineFeeds;
        viewer::BuildLineIndex(*file, c.text);
        const auto text = InMemory(c.text);
        EXPECT_EQ(viewer::LineStart(*file, *text, c.lineFeeds), c.lastStart);
        EXPECT_EQ(viewer::LineStart(*file, *text, c.lineFeeds + 1), text->Size());
    }
}

TEST(ViewerTextLines, ExistingIndexIsNotRebuilt) {
    auto file = NewRecord();
    const std::string first = ManyLines(45, true);
    viewer::BuildLineIndex(*file, first);
    const std::vector<std::int64_t> built = file->lineIndex;
    const std::int64_t count = file->lineCount;

    viewer::BuildLineIndex(*file, "quite\nanother\ntext\n");
    EXPECT_EQ(file->lineIndex, built);
    EXPECT_EQ(file->lineCount, count);
}

TEST(ViewerTextDisplay, TabsBecomeBlanksAndOemIsConverted) {
    const std::string raw = "\tA\x81\t\x94z";
    EXPECT_EQ(viewer::DisplayLine(raw, false), " A\x81 \x94z");
    EXPECT_EQ(viewer::DisplayLine(raw, true), " A\xFC \xF6z");
}

TEST(ViewerTextDisplay, KeepsEveryByteInItsColumn) {
    std::string raw;
    for (int b = 0; b < 256; ++b) raw += static_cast<char>(b);
    for (const bool showAscii : {false, true}) {
        SCOPED_TRACE(showAscii);
        const std::string shown = viewer::DisplayLine(raw, showAscii);
        ASSERT_EQ(shown.size(), raw.size());
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const unsigned char expected = b == '\t'   ? ' '
                                           : showAscii ? platform::OemToAnsi(byte)
                                                       : byte;
            EXPECT_EQ(static_cast<unsigned char>(shown[static_cast<std::size_t>(b)]), expected)
                << "byte " << b;
        }
    }
}

TEST(ViewerTextSelection, OrderEndsPutsEarlierPositionFirst) {
    const TextPosition a{2, 5};
    const TextPosition b{1, 7};
    const TextPosition c{2, 3};
    EXPECT_EQ(viewer::OrderEnds(a, b).start, b);
    EXPECT_EQ(viewer::OrderEnds(a, b).end, a);
    EXPECT_EQ(viewer::OrderEnds(b, a).start, b);
    EXPECT_EQ(viewer::OrderEnds(a, c).start, c);
    EXPECT_EQ(viewer::OrderEnds(c, a).end, a);
}

TEST(ViewerTextSelection, IsSelectedFollowsTheLineRule) {
    struct Case {
        TextPosition anchor;
        TextPosition caret;
        std::int64_t line;
        std::int64_t column;
        bool selected;
    };
    const TextPosition start{1, 3};
    const TextPosition end{3, 2};
    const TextPosition oneA{2, 4};
    const TextPosition oneB{2, 7};
    const Case cases[] = {
        // One line: start column up to, not including, the end column.
        {oneA, oneB, 2, 3, false},
        {oneA, oneB, 2, 4, true},
        {oneA, oneB, 2, 6, true},
        {oneA, oneB, 2, 7, false},
        {oneA, oneB, 1, 5, false},
        {oneA, oneB, 3, 5, false},
        // Several lines.
        {start, end, 0, 5, false},
        {start, end, 1, 2, false},
        {start, end, 1, 3, true},
        {start, end, 1, 500, true},
        {start, end, 2, 0, true},
        {start, end, 2, 10000, true},
        {start, end, 3, 0, true},
        {start, end, 3, 1, true},
        {start, end, 3, 2, false},
        {start, end, 4, 0, false},
        // Empty selection.
        {oneA, oneA, 2, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.line << "," << c.column << ")");
        EXPECT_EQ(viewer::IsSelected(c.anchor, c.caret, c.line, c.column), c.selected);
        EXPECT_EQ(viewer::IsSelected(c.caret, c.anchor, c.line, c.column), c.selected)
            << "reversed";
    }
}

TEST(ViewerTextSelection, SelectionBytesClipEachEndToItsLine) {
    // Lines "ab" at 0, "cdef" at 4, "gh" at 10; CR LF line ends.
    const std::string text = "ab\r\ncdef\r\ngh";
    auto file = NewRecord();
    viewer::BuildLineIndex(*file, text);
    struct Case {
        TextPosition anchor;
        TextPosition caret;
        std::int64_t first;
        std::int64_t last;
    };
    const Case cases[] = {
        {{0, 1}, {0, 9}, 1, 2},   // end beyond its line: the line's end, not the CR
        {{0, 1}, {2, 1}, 1, 11},  // across lines: the CR LF pairs inside
        {{2, 1}, {0, 1}, 1, 11},  // reversed
        {{0, 5}, {1, 2}, 2, 6},   // start beyond its line
        {{1, 2}, {1, 2}, 6, 6},   // empty
        {{1, 0}, {7, 3}, 4, 12},  // end on a line beyond the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.line << "," << c.anchor.column << " - "
                                        << c.caret.line << "," << c.caret.column);
        const viewer::ByteRange range =
            viewer::SelectionBytes(*file, *InMemory(text), c.anchor, c.caret);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
    }
    const viewer::ByteRange across = viewer::SelectionBytes(*file, *InMemory(text), {0, 1}, {2, 1});
    EXPECT_EQ(text.substr(static_cast<std::size_t>(across.first),
                          static_cast<std::size_t>(across.last - across.first)),
              "b\r\ncdef\r\ng");
}

TEST(ViewerTextSelection, SearchTextTakesTheAnchorsLine) {
    const std::string text = "hello world\nsecond";
    auto file = NewRecord();
    struct Case {
        TextPosition anchor;
        TextPosition caret;
        std::string_view expected;
    };
    const Case cases[] = {
        {{0, 2}, {0, 8}, "llo wo"},  {{0, 8}, {0, 2}, "llo wo"},  // columns reversed
        {{0, 9}, {0, 14}, "ld\nse"},                              // into the line end and beyond
        {{1, 3}, {1, 50}, "ond"},                                 // clipped at the text end
        {{1, 100}, {1, 200}, ""},                                 // wholly past the end
        {{1, 0}, {0, 3}, "sec"},                                  // the caret's line does not count
        {{0, 4}, {0, 4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.line << "," << c.anchor.column << " - "
                                        << c.caret.line << "," << c.caret.column);
        EXPECT_EQ(viewer::SelectedSearchText(*file, *InMemory(text), c.anchor, c.caret),
                  c.expected);
    }
}

TEST(ViewerTextSelection, SearchTextIsCutBeforeACharacterItWouldSplit) {
    const std::string text = "z\xC3\xA9\xF0\x9F\x98\x80 end";  // z, é, a four-byte face
    auto file = NewRecord();
    viewer::BuildLineIndex(*file, text);
    const viewer::FileText utf8(text, text::FileEncoding::Utf8);
    struct Case {
        bool characters;
        std::int64_t maxBytes;
        std::string_view expected;
    };
    const Case cases[] = {
        {true, 0, ""},
        {true, 2, "z"},                          // into é
        {true, 3, "z\xC3\xA9"},                  // just after it
        {true, 5, "z\xC3\xA9"},                  // into the face
        {true, 7, "z\xC3\xA9\xF0\x9F\x98\x80"},  // just after it
        {true, 100, text},
        {false, 5, "z\xC3\xA9\xF0\x9F"},  // single bytes: cut where the bytes end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.characters << " " << c.maxBytes);
        const auto bytes = InMemory(text);
        EXPECT_EQ(viewer::SelectedSearchText(*file, c.characters ? utf8 : *bytes, {0, 0}, {0, 50},
                                             c.characters, c.maxBytes),
                  c.expected);
    }
}

TEST(ViewerTextParts, WithoutCutCharacterLeavesOutOnlyASequenceCutOff) {
    struct Case {
        std::string_view bytes;
        std::size_t kept;
    };
    const Case cases[] = {
        {"", 0},
        {"ab", 2},
        {"a\xC3", 1},
        {"a\xC3\xA9", 3},
        {"\xE2\x82", 0},
        {"\xE2\x82\xAC", 3},
        {"x\xF0\x9F\x98", 1},
        {"\xF0\x9F\x98\x80", 4},
        {"\x80\x80\x80", 3},  // continuation bytes by themselves: a character each
        {"a\xC1", 2},         // bytes that begin no sequence
        {"a\xFF", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewer::WithoutCutCharacter(c.bytes), c.kept) << testing::PrintToString(c.bytes);
}

// A line of two parts read from its file, characters of one to four bytes
// and invalid bytes falling across the parts' end: the parts decode as the
// whole line does, and the columns and selections found in parts are those
// of the whole line.
TEST(ViewerTextParts, PartsDecodeAsTheWholeAndColumnsAreFoundAcrossThem) {
    const std::string_view pieces[] = {"a",    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                       "\xFF", "\x80"};
    TestTree tree;
    // The first part's bytes end inside the three-byte character, inside
    // the two-byte one, after a lone continuation byte, after a byte that
    // begins no sequence, and after three, two and one bytes of the four-byte
    // one (the pieces repeat every 12 bytes, and 2^20 % 12 is 4).
    for (const int shift : {0, 2, 4, 5, 7, 8, 9}) {
        SCOPED_TRACE(shift);
        std::string line(static_cast<std::size_t>(shift), 'x');
        for (std::size_t i = 0; static_cast<std::int64_t>(line.size()) < viewer::TextPartBytes + 9;
             ++i)
            line += pieces[i % std::size(pieces)];
        const auto size = static_cast<std::int64_t>(line.size());
        const std::int64_t columns = viewer::ColumnCount(line, true);
        const std::string decodedLine = platform::LenientUtf8(line);
        // The columns around the first part's end, and their offsets.
        const std::int64_t first = viewer::OffsetColumn(line, viewer::TextPartBytes, true) - 2;
        std::vector<std::int64_t> offsets{viewer::ColumnOffset(line, first, true)};
        for (int k = 1; k <= 4; ++k)
            offsets.push_back(offsets[0] + viewer::ColumnOffset(
                                               std::string_view(line).substr(offsets[0]), k, true));
        auto file = NewRecord();
        viewer::BuildLineIndex(*file, line);
        const auto text = OnDemand(tree, line, 65536, 4, text::FileEncoding::Utf8);
        std::string joined;
        std::string decoded;
        int parts = 0;
        viewer::ForEachTextPart(*text, 0, size, true, [&](std::string_view part) {
            joined += part;
            platform::AppendLenientUtf8(decoded, part);
            ++parts;
            return true;
        });
        EXPECT_EQ(parts, 2);
        EXPECT_TRUE(joined == line);
        EXPECT_TRUE(decoded == decodedLine);
        EXPECT_EQ(viewer::ColumnCountBetween(*text, 0, size, true), columns);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(viewer::ColumnOffsetIn(*text, 0, size, first + k, true), offsets[k]) << k;
        // Columns beyond the line's end count one byte each.
        EXPECT_EQ(viewer::ColumnOffsetIn(*text, 0, size, columns + 5, true), size + 5);
        const viewer::ByteRange part =
            viewer::SelectionBytes(*file, *text, {0, first + 4}, {0, first}, true);
        EXPECT_EQ(part.first, offsets[0]);
        EXPECT_EQ(part.last, offsets[4]);
        const viewer::ByteRange whole =
            viewer::SelectionBytes(*file, *text, {0, 0}, {0, columns}, true);
        EXPECT_EQ(whole.first, 0);
        EXPECT_EQ(whole.last, size);
    }
}

class LanguageGuard {
public:
    LanguageGuard() : saved_(app::Language()) {}
    ~LanguageGuard() { app::SetLanguage(saved_); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    int saved_;
};

TEST(ViewerTextStatus, PaneTextsInBothLanguages) {
    LanguageGuard guard;
    app::SetLanguage(app::English);
    EXPECT_EQ(viewer::RowPaneText(1), "Row          1");
    // Ten digits, a blank before them.
    EXPECT_EQ(viewer::RowPaneText(26576313), "Row   26576313");
    EXPECT_EQ(viewer::RowPaneText(9999999999), "Row 9999999999");
    EXPECT_EQ(viewer::ColumnPaneText(1234567890), "Column 1234567890");
    EXPECT_EQ(viewer::RowPaneText(12345678901), "Row **********");
    EXPECT_EQ(viewer::ColumnPaneText(999999999999), "Column **********");

    app::SetLanguage(app::German);
    EXPECT_EQ(viewer::RowPaneText(42), "Zeile         42");
    EXPECT_EQ(viewer::ColumnPaneText(7), "Spalte          7");
    EXPECT_EQ(viewer::ColumnPaneText(12345678901), "Spalte **********");
}

TEST(ViewerTextStatus, LoadPercent) {
    EXPECT_EQ(viewer::LoadPercentText(0, 1000), "   0 %");
    EXPECT_EQ(viewer::LoadPercentText(500, 1000), "  50 %");
    EXPECT_EQ(viewer::LoadPercentText(999, 1000), "  99 %");
    EXPECT_EQ(viewer::LoadPercentText(1000, 1000), " 100 %");
    EXPECT_EQ(viewer::LoadPercentText(0, 0), "   0 %");
    // Far beyond where done * 100 fits in 64 bits.
    const std::int64_t huge = std::int64_t{1} << 61;
    EXPECT_EQ(viewer::LoadPercentText(huge / 2, huge), "  50 %");
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(20);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Random UTF-8 and single-byte texts: every line's columns, selections
// between random places, the search text of a selection and copies come out
// of a text read on demand in tiny pages exactly as out of the text in memory.
TEST(ViewerTextOnDemand, GivesWhatTheTextInMemoryGives) {
    const std::string pieces[] = {"a", "bc", " ", "\n", "\r\n", "\r", "ä", "€", "😀", "\xFF", "\t"};
    std::mt19937 random(7);
    TestTree tree;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::string text = round % 3 == 0 ? "\xEF\xBB\xBF" : "";
        const int count = 50 + static_cast<int>(random() % 400);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        const auto encoding =
            round % 2 == 0 ? text::FileEncoding::Utf8 : text::FileEncoding::Windows1252;
        const bool characters = text::KeepsUtf8Text(encoding);
        const viewer::FileText memory(text, encoding);
        const auto paged = OnDemand(tree, text, 1 + static_cast<std::int64_t>(random() % 9),
                                    1 + random() % 4, encoding);
        ASSERT_EQ(paged->Size(), memory.Size());
        ASSERT_EQ(paged->Copy(0, paged->Size()), std::string(memory.Text()));
        auto file = NewRecord();
        viewer::BuildLineIndex(*file, memory.Text());
        viewer::FileText pending(text, encoding);
        pending.SetIndexPending(true);
        auto unindexed = NewRecord();
        unindexed->lineCountKnown = true;
        unindexed->lineCount = file->lineCount;
        for (std::int64_t line = 0; line <= file->lineCount; ++line) {
            const std::string bytes = viewer::LineBytes(*file, memory, line);
            ASSERT_EQ(viewer::LineBytes(*file, *paged, line), bytes) << "line " << line;
            const viewer::CharacterStops stops(bytes);
            const std::int64_t start = viewer::LineStart(*file, memory, line);
            const viewer::CharacterStops pagedStops(*paged, start,
                                                    static_cast<std::int64_t>(bytes.size()));
            EXPECT_EQ(pagedStops.Columns(), stops.Columns());
            for (std::int64_t column = 0; column <= stops.Columns() + 2; ++column)
                EXPECT_EQ(pagedStops.Offset(*paged, start, column), stops.Offset(bytes, column));
            // The column of every byte: where a hit there is marked.
            for (std::int64_t offset = 0; offset <= static_cast<std::int64_t>(bytes.size());
                 ++offset)
                EXPECT_EQ(pagedStops.Column(*paged, start, offset), stops.Column(bytes, offset));
        }
        for (int i = 0; i < 40; ++i) {
            const TextPosition anchor{static_cast<std::int64_t>(random() % (file->lineCount + 1)),
                                      static_cast<std::int64_t>(random() % 12)};
            const TextPosition caret{static_cast<std::int64_t>(random() % (file->lineCount + 1)),
                                     static_cast<std::int64_t>(random() % 12)};
            const viewer::ByteRange range =
                viewer::SelectionBytes(*file, memory, anchor, caret, characters);
            const viewer::ByteRange pagedRange =
                viewer::SelectionBytes(*file, *paged, anchor, caret, characters);
            EXPECT_EQ(pagedRange.first, range.first);
            EXPECT_EQ(pagedRange.last, range.last);
            EXPECT_EQ(paged->Copy(range.first, range.last - range.first),
                      memory.Copy(range.first, range.last - range.first));
            EXPECT_EQ(viewer::SelectedSearchText(*file, *paged, anchor, caret, characters),
                      viewer::SelectedSearchText(*file, memory, anchor, caret, characters));
            // While the index is built, a line's end is looked for only as far
            // as a column reaches: the same bytes.
            const viewer::ByteRange pendingRange =
                viewer::SelectionBytes(*unindexed, pending, anchor, caret, characters);
            EXPECT_EQ(pendingRange.first, range.first);
            EXPECT_EQ(pendingRange.last, range.last);
            EXPECT_EQ(viewer::SelectedSearchText(*unindexed, pending, anchor, caret, characters),
                      viewer::SelectedSearchText(*file, memory, anchor, caret, characters));
        }
    }
}

TEST(ViewerTextOnDemand, ReadsTheExactBytesAcrossPages) {
    TestTree tree;
    for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{5 * 65536 + 17}}) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(size);
        // Default pages, and few of them kept: the early ones are read again.
        const auto text = OnDemand(tree, bytes, 65536, 2);
        EXPECT_EQ(text->Size(), static_cast<std::int64_t>(size));
        EXPECT_EQ(text->Copy(0, text->Size()), bytes);
        EXPECT_EQ(text->Copy(1, 3), bytes.substr(1, 3));
        EXPECT_LE(text->ExtraBytes(), std::size_t{3 * 65536});
    }
}

TEST(ViewerTextOnDemand, FollowsALinkToAFile) {
    TestTree tree;
    tree.file("target", "linked text");
    ASSERT_EQ(symlink(tree.path("target").c_str(), tree.path("link").c_str()), 0);
    std::int64_t size = 0;
    const int fd = viewer::OpenViewedFile(tree.path("link"), size);
    ASSERT_GE(fd, 0);
    const viewer::FileText text(fd, size, text::FileEncoding::Windows1252);
    EXPECT_EQ(text.Copy(0, 100), "linked text");
}

// A file found deep in a tree has a path longer than the system's limit for
// one call; the viewer still opens it.
TEST(ViewerTextOnDemand, OpensAFileWhosePathIsBeyondThePathLimit) {
    constexpr std::size_t Depth = 3000;  // "d/" each: 6000 bytes, beyond PATH_MAX
    TestTree tree;
    const testing_support::DeepChain chain(
        tree.root(), Depth, "d", [](int folderFd, std::size_t level, void*) {
            if (level == Depth) testing_support::WriteFileAt(folderFd, "deep.txt", "found deep");
        });
    ASSERT_TRUE(chain.ok());
    std::string path = tree.root();
    for (std::size_t i = 0; i < Depth; ++i) path += "d/";
    path += "deep.txt";
    ASSERT_GT(path.size(), std::size_t{PATH_MAX});
    std::int64_t size = 0;
    const int fd = viewer::OpenViewedFile(path, size);
    ASSERT_GE(fd, 0);
    const viewer::FileText text(fd, size, text::FileEncoding::Windows1252);
    EXPECT_EQ(text.Copy(0, 100), "found deep");
}

TEST(ViewerTextOnDemand, RefusesWhatIsNoReadableRegularFile) {
    TestTree tree;
    tree.folder("sub");
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    for (const std::string name : {"missing", "sub", "fifo"}) {
        SCOPED_TRACE(name);
        std::int64_t size = 0;
        // A FIFO without a writer must be refused, not waited on.
        EXPECT_EQ(viewer::OpenViewedFile(tree.path(name), size), -1);
    }
}

// A file cut short under the viewer: what is there is shown, the rest of the
// text is gone, and the change is told; pages read before are not trusted.
TEST(ViewerTextOnDemand, AFileCutShortShowsWhatIsLeft) {
    struct Case {
        std::int64_t readBefore;  // bytes read before the file is cut
        std::int64_t cutTo;
    };
    const Case cases[] = {{0, 300}, {0, 0}, {1000, 30}, {1000, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readBefore << " read, cut to " << c.cutTo);
        TestTree tree;
        const std::string bytes = RandomBytes(1000);
        std::string path;
        auto text = OnDemand(tree, bytes, 64, 4, text::FileEncoding::Windows1252, &path);
        EXPECT_EQ(text->Copy(0, c.readBefore), bytes.substr(0, c.readBefore));
        ASSERT_EQ(truncate(path.c_str(), c.cutTo), 0);
        // Reading past the new end finds it, as the next look at the file does.
        EXPECT_EQ(text->Copy(0, 1000), bytes.substr(0, c.cutTo));
        EXPECT_EQ(text->Size(), c.cutTo);
        EXPECT_EQ(text->CheckFile(), viewer::FileChange::shrunk);
        EXPECT_EQ(text->FindLineFeed(0, 1000),
                  std::min<std::int64_t>(c.cutTo, static_cast<std::int64_t>(bytes.find('\n'))));
        // With the index of the whole file, every line is what the bytes
        // left give: lines beyond the end are empty lines at the end.
        auto file = NewRecord();
        viewer::BuildLineIndex(*file, bytes);
        const auto left = InMemory(bytes.substr(0, static_cast<std::size_t>(c.cutTo)));
        for (std::int64_t line = 0; line <= file->lineCount; ++line) {
            EXPECT_EQ(viewer::LineStart(*file, *text, line), viewer::LineStart(*file, *left, line));
            EXPECT_EQ(viewer::LineBytes(*file, *text, line), viewer::LineBytes(*file, *left, line));
        }
        EXPECT_LE(viewer::LineStart(*file, *text, file->lineCount - 1), c.cutTo);
    }
}

// A file written in place under the viewer, at the same size and with a new
// modification time: the change is told and the pages are read anew.
TEST(ViewerTextOnDemand, AFileRewrittenInPlaceIsReadAnew) {
    TestTree tree;
    const std::string bytes = RandomBytes(1000);
    std::string rewritten = bytes;
    for (char& byte : rewritten) byte = static_cast<char>(byte ^ 0x5A);
    std::string path;
    auto text = OnDemand(tree, bytes, 64, 20, text::FileEncoding::Windows1252, &path);
    EXPECT_EQ(text->Copy(0, 1000), bytes);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out << rewritten;
    }
    // A second later than before, however coarse the file system's clock.
    const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(text->ChangesSeen(), 0u);
    EXPECT_EQ(text->CheckFile(), viewer::FileChange::changed);
    EXPECT_EQ(text->ChangesSeen(), 1u);
    EXPECT_EQ(text->Size(), 1000);
    EXPECT_EQ(text->Copy(0, 1000), rewritten);
    // Nothing new: nothing more is dropped.
    EXPECT_EQ(text->CheckFile(), viewer::FileChange::changed);
    EXPECT_EQ(text->ChangesSeen(), 1u);
}

// A page that cannot be read ends the text where the reads failed, and says
// so, not that the file became shorter.
TEST(ViewerTextOnDemand, AReadThatFailsEndsTheTextThereAndIsTold) {
    TestTree tree;
    const std::string bytes = RandomBytes(1000);
    std::string path;
    auto text = OnDemand(tree, bytes, 64, 4, text::FileEncoding::Windows1252, &path);
    std::string read;
    {
        const testing_support::FailingReads failing(path, 300);
        read = text->Copy(0, 1000);
    }
    EXPECT_EQ(read, bytes.substr(0, 300));
    EXPECT_EQ(text->Size(), 300);
    EXPECT_EQ(text->CheckFile(), viewer::FileChange::unreadable);
    EXPECT_EQ(text->Copy(0, 1000), bytes.substr(0, 300));
}

TEST(ViewerTextOnDemand, AGrownFileShowsWhatItHeldAndADeletedOneStaysReadable) {
    TestTree tree;
    const std::string bytes = RandomBytes(1000);
    std::string path;
    auto text = OnDemand(tree, bytes, 64, 4, text::FileEncoding::Windows1252, &path);
    EXPECT_EQ(text->CheckFile(), viewer::FileChange::none);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(5000, 'g');
    }
    EXPECT_EQ(text->CheckFile(), viewer::FileChange::grown);
    EXPECT_EQ(text->Size(), 1000);
    EXPECT_EQ(text->Copy(0, 6000), bytes);

    auto gone = OnDemand(tree, bytes, 64, 4, text::FileEncoding::Windows1252, &path);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(gone->CheckFile(), viewer::FileChange::vanished);
    EXPECT_EQ(gone->Copy(0, 1000), bytes);
}

}  // namespace
