// The viewer's text model: lines found through the index against a plain
// split, the displayed line, selections, status texts, and loading a file in
// parts while it changes.
#include "core/viewer/viewer_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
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
void ExpectLinesMatchSplit(const search::FileResult& file, const std::string& text) {
    const std::vector<Line> lines = SplitLines(text);
    const auto total = static_cast<std::int64_t>(lines.size());
    for (std::int64_t line = 0; line < total + 3; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        const Line expected = line < total ? lines[static_cast<std::size_t>(line)]
                                           : Line{static_cast<std::int64_t>(text.size()), 0};
        const std::int64_t start = viewer::LineStart(file, text, line);
        EXPECT_EQ(start, expected.start);
        EXPECT_EQ(viewer::LineLength(text, start), expected.length);
        EXPECT_EQ(viewer::LineBytes(file, text, line),
                  std::string_view(text).substr(static_cast<std::size_t>(expected.start),
                                                static_cast<std::size_t>(expected.length)));
    }
    EXPECT_EQ(viewer::LineStart(file, text, -5), 0);
    EXPECT_EQ(viewer::LineStart(file, text, std::int64_t{1} << 50),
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
    for (const std::string& text : texts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        auto file = NewRecord();
        {
            SCOPED_TRACE("without index");
            ExpectLinesMatchSplit(*file, text);
        }
        viewer::BuildLineIndex(*file, text);
        {
            SCOPED_TRACE("with index");
            ExpectLinesMatchSplit(*file, text);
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
        const viewer::ByteRange range = viewer::SelectionBytes(*file, text, c.anchor, c.caret);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
    }
    const viewer::ByteRange across = viewer::SelectionBytes(*file, text, {0, 1}, {2, 1});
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
        EXPECT_EQ(viewer::SelectedSearchText(*file, text, c.anchor, c.caret), c.expected);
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
    EXPECT_EQ(viewer::RowPaneText(1), "Row       1");
    EXPECT_EQ(viewer::ColumnPaneText(12345678), "Column12345678");
    EXPECT_EQ(viewer::RowPaneText(123456789), "Row********");
    EXPECT_EQ(viewer::ColumnPaneText(999999999999), "Column********");

    app::SetLanguage(app::German);
    EXPECT_EQ(viewer::RowPaneText(42), "Zeile      42");
    EXPECT_EQ(viewer::ColumnPaneText(7), "Spalte       7");
    EXPECT_EQ(viewer::ColumnPaneText(123456789), "Spalte********");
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

// Reads parts until the loader is done, checking that each one adds a part
// of size / 20 + 1 bytes (or what is left); at most `limit` parts.
std::string ReadAll(viewer::FileTextLoader& loader, std::int64_t sizeLeft, int limit = 100) {
    const std::int64_t part = loader.Size() / 20 + 1;
    for (int i = 0; i < limit && !loader.Done(); ++i) {
        const std::int64_t before = loader.BytesRead();
        EXPECT_TRUE(loader.ReadNextPart());
        EXPECT_EQ(loader.BytesRead(), std::min(before + part, sizeLeft));
    }
    EXPECT_TRUE(loader.Done());
    return loader.TakeText();
}

TEST(ViewerTextLoader, ReadsTheExactBytesInParts) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{19}, std::size_t{1000}, std::size_t{65537}}) {
        SCOPED_TRACE(size);
        TestTree tree;
        const std::string bytes = RandomBytes(size);
        tree.file("data.bin", bytes);
        viewer::FileTextLoader loader;
        ASSERT_TRUE(loader.Open(tree.path("data.bin")));
        EXPECT_EQ(loader.Size(), static_cast<std::int64_t>(size));
        EXPECT_FALSE(loader.Done());
        EXPECT_EQ(ReadAll(loader, loader.Size()), bytes);
    }
}

TEST(ViewerTextLoader, EmptyFileIsDoneAtOnce) {
    TestTree tree;
    tree.file("empty", "");
    viewer::FileTextLoader loader;
    ASSERT_TRUE(loader.Open(tree.path("empty")));
    EXPECT_TRUE(loader.Done());
    EXPECT_EQ(loader.Size(), 0);
    EXPECT_TRUE(loader.ReadNextPart());
    EXPECT_EQ(loader.TakeText(), "");
}

TEST(ViewerTextLoader, FollowsALinkToAFile) {
    TestTree tree;
    tree.file("target", "linked text");
    ASSERT_EQ(symlink(tree.path("target").c_str(), tree.path("link").c_str()), 0);
    viewer::FileTextLoader loader;
    ASSERT_TRUE(loader.Open(tree.path("link")));
    EXPECT_EQ(ReadAll(loader, loader.Size()), "linked text");
}

// A file found deep in a tree has a path longer than the system's limit for
// one call; the viewer still opens it.
TEST(ViewerTextLoader, OpensAFileWhosePathIsBeyondThePathLimit) {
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
    viewer::FileTextLoader loader;
    ASSERT_TRUE(loader.Open(path));
    EXPECT_EQ(ReadAll(loader, loader.Size()), "found deep");
}

TEST(ViewerTextLoader, RefusesWhatIsNoReadableRegularFile) {
    TestTree tree;
    tree.folder("sub");
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    for (const std::string name : {"missing", "sub", "fifo"}) {
        SCOPED_TRACE(name);
        viewer::FileTextLoader loader;
        // A FIFO without a writer must be refused, not waited on.
        EXPECT_FALSE(loader.Open(tree.path(name)));
        EXPECT_FALSE(loader.ReadNextPart());
        EXPECT_EQ(loader.TakeText(), "");
    }
}

TEST(ViewerTextLoader, FileTruncatedWhileLoadingGivesShorterText) {
    struct Case {
        int partsBefore;  // parts read before the file is cut
        std::int64_t cutTo;
        std::int64_t expected;  // bytes the loader ends with
    };
    // 1000 bytes are read in parts of 51.
    const Case cases[] = {{0, 300, 300}, {0, 0, 0}, {1, 30, 51}, {3, 160, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.partsBefore << " parts, cut to " << c.cutTo);
        TestTree tree;
        const std::string bytes = RandomBytes(1000);
        tree.file("data.bin", bytes);
        viewer::FileTextLoader loader;
        ASSERT_TRUE(loader.Open(tree.path("data.bin")));
        for (int i = 0; i < c.partsBefore; ++i) ASSERT_TRUE(loader.ReadNextPart());
        ASSERT_EQ(truncate(tree.path("data.bin").c_str(), c.cutTo), 0);
        for (int i = 0; i < 100 && !loader.Done(); ++i) EXPECT_TRUE(loader.ReadNextPart());
        EXPECT_TRUE(loader.Done());
        EXPECT_EQ(loader.Size(), 1000);
        EXPECT_EQ(loader.TakeText(), bytes.substr(0, static_cast<std::size_t>(c.expected)));
    }
}

TEST(ViewerTextLoader, FileGrownAfterOpenIsReadToItsFormerSize) {
    TestTree tree;
    const std::string bytes = RandomBytes(1000);
    tree.file("data.bin", bytes);
    viewer::FileTextLoader loader;
    ASSERT_TRUE(loader.Open(tree.path("data.bin")));
    {
        std::ofstream out(tree.path("data.bin"), std::ios::binary | std::ios::app);
        out << std::string(5000, 'g');
    }
    EXPECT_EQ(ReadAll(loader, 1000), bytes);
}

TEST(ViewerTextLoader, OpenAgainStartsOver) {
    TestTree tree;
    tree.file("one", "first file");
    tree.file("two", "second");
    viewer::FileTextLoader loader;
    ASSERT_TRUE(loader.Open(tree.path("one")));
    ASSERT_TRUE(loader.ReadNextPart());
    ASSERT_TRUE(loader.Open(tree.path("two")));
    EXPECT_EQ(loader.BytesRead(), 0);
    EXPECT_EQ(ReadAll(loader, loader.Size()), "second");
}

}  // namespace
