// The viewer's text of UTF-8 and UTF-16 files: the conversion, the offsets
// between file and text, columns of characters, and block comments found in
// a converted text colouring its lines as they colour the same UTF-8 file.
#include "core/viewer/file_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/search/file_result.h"
#include "core/viewer/caret_model.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/line_colouriser.h"
#include "core/viewer/viewer_text.h"
#include "search/test_tree.h"

namespace {

using text::FileEncoding;
using viewer::FileText;

// UTF-16 code units of `units`, little or big endian.
std::string Utf16(const std::u16string& units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct TextCase {
    const char* name;
    FileEncoding encoding;
    std::string file;
    std::string text;
};

TEST(FileText, ShowsEachFileAsUtf8WithoutItsByteOrderMark) {
    // U+1F600 is a surrogate pair in UTF-16.
    const TextCase cases[] = {
        {"UTF-16LE", FileEncoding::Utf16Le, Utf16(u"\uFEFFa\u00E9\U0001F600\n", false),
         "a\xC3\xA9\xF0\x9F\x98\x80\n"},
        {"UTF-16BE", FileEncoding::Utf16Be, Utf16(u"\uFEFFa\u00E9\U0001F600\n", true),
         "a\xC3\xA9\xF0\x9F\x98\x80\n"},
        {"unpaired surrogates", FileEncoding::Utf16Le, Utf16(u"\uFEFF\xD800x\xDC00", false),
         "\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {"odd last byte", FileEncoding::Utf16Le, Utf16(u"\uFEFFab", false) + "c", "ab\xEF\xBF\xBD"},
        {"UTF-8 with a mark", FileEncoding::Utf8,
         "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"UTF-8 with an invalid byte", FileEncoding::Utf8, "a\xFF\xC3\xA9", "a\xFF\xC3\xA9"},
        {"Windows-1252 keeps every byte", FileEncoding::Windows1252, "\xEF\xBB\xBFx",
         "\xEF\xBB\xBFx"},
    };
    for (const TextCase& c : cases) {
        const FileText file(c.file, c.encoding);
        EXPECT_EQ(file.Text(), c.text) << c.name;
    }
}

TEST(FileText, FileAndTextOffsetsMeetAtEveryCharacterAcrossCheckpoints) {
    // Several checkpoints of characters of every UTF-8 length; the model
    // walks the characters and knows where each one is in both.
    std::u16string units = u"\uFEFF";
    const std::u16string pieces[] = {u"a", u"\u00E9", u"\u20AC", u"\U0001F600", u"\n"};
    for (int i = 0; i < 3000; ++i) units += pieces[(i * 7 + i / 3) % 5];
    const FileText file(Utf16(units, false), FileEncoding::Utf16Le);

    std::int64_t fileOffset = 2;
    std::int64_t textOffset = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::u16string& piece = pieces[(i * 7 + i / 3) % 5];
        ASSERT_EQ(file.TextOffset(fileOffset), textOffset) << "character " << i;
        ASSERT_EQ(file.FileOffset(textOffset), fileOffset) << "character " << i;
        // An offset inside the character belongs to it.
        ASSERT_EQ(file.TextOffset(fileOffset + 1), textOffset) << "character " << i;
        fileOffset += 2 * static_cast<std::int64_t>(piece.size());
        textOffset += piece == u"a" || piece == u"\n" ? 1
                      : piece == u"\u00E9"            ? 2
                      : piece == u"\u20AC"            ? 3
                                                      : 4;
    }
    EXPECT_EQ(textOffset, static_cast<std::int64_t>(file.Text().size()));
    EXPECT_EQ(file.TextOffset(fileOffset), textOffset);
    EXPECT_EQ(file.FileOffset(textOffset), fileOffset);
    EXPECT_EQ(file.TextOffset(0), 0);  // inside the mark
    // The checkpoints cost little beside the text.
    EXPECT_LT(file.ExtraBytes(), static_cast<std::size_t>(fileOffset) / 32);
}

// Random UTF-16 files (pairs, unpaired halves, an odd last byte, with and
// without a mark): converted in blocks of any size they give the text and
// the checkpoints of one conversion, and read on demand in pages of a few
// checkpoints the text, and the offsets between it and the file, of the
// text held in memory.
TEST(FileText, AUtf16FileReadOnDemandGivesTheTextInMemory) {
    const std::u16string pieces[] = {u"a",      u"\n",     u"\u00E9", u"\u20AC", u"\U0001F600",
                                     u"\xD800", u"\xDC00", u"\r\n",   u"xyz"};
    std::mt19937 random(16);
    testing_support::TestTree tree;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const bool bigEndian = round % 2 == 1;
        std::u16string units = round % 3 == 0 ? u"" : u"\uFEFF";
        const int count = 20 + static_cast<int>(random() % 3000);
        for (int i = 0; i < count; ++i) units += pieces[random() % std::size(pieces)];
        std::string bytes = Utf16(units, bigEndian);
        if (round % 4 == 3) bytes += 'q';
        const FileEncoding encoding = bigEndian ? FileEncoding::Utf16Be : FileEncoding::Utf16Le;
        const FileText memory(bytes, encoding);
        const int mark = round % 3 == 0 ? 0 : 2;

        // A conversion in blocks, with checkpoints far apart and close together.
        const std::int64_t interval = 4 + 2 * static_cast<std::int64_t>(random() % 8);
        viewer::Utf16Conversion whole(bigEndian, mark, interval);
        std::string wholeText;
        whole.Feed(std::string_view(bytes).substr(mark), wholeText);
        whole.Finish(wholeText);
        viewer::Utf16Conversion parts(bigEndian, mark, interval);
        std::string partText;
        for (std::size_t at = mark; at < bytes.size();) {
            const std::size_t block = 1 + random() % 7;
            parts.Feed(std::string_view(bytes).substr(at, block), partText);
            at += block;
        }
        parts.Finish(partText);
        ASSERT_EQ(wholeText, std::string(memory.Text()));
        ASSERT_EQ(partText, wholeText);
        ASSERT_EQ(parts.TextSize(), static_cast<std::int64_t>(wholeText.size()));
        ASSERT_EQ(parts.Checkpoints().size(), whole.Checkpoints().size());

        const std::string name = "utf16-" + std::to_string(round);
        tree.file(name, bytes);
        std::int64_t size = 0;
        const int fd = viewer::OpenViewedFile(tree.path(name), size);
        ASSERT_GE(fd, 0);
        const FileText paged(fd, size, encoding, std::move(parts.Checkpoints()), parts.TextSize(),
                             viewer::PageCache{static_cast<std::int64_t>(1 + random() % 3) *
                                                   FileText::CheckpointBytes,
                                               1 + random() % 3});
        ASSERT_EQ(paged.Size(), memory.Size());
        EXPECT_EQ(paged.Copy(0, paged.Size()), wholeText);
        for (std::int64_t at = 0; at <= memory.Size();
             at += 1 + static_cast<std::int64_t>(random() % 5)) {
            EXPECT_EQ(paged.Copy(at, 9), memory.Copy(at, 9)) << at;
            EXPECT_EQ(paged.FileOffset(at), memory.FileOffset(at)) << at;
            EXPECT_EQ(paged.FindLineFeed(at, at + 40), memory.FindLineFeed(at, at + 40)) << at;
            EXPECT_EQ(paged.LineStartBefore(at, at - 40), memory.LineStartBefore(at, at - 40))
                << at;
        }
        for (std::int64_t at = 0; at <= size; ++at)
            EXPECT_EQ(paged.TextOffset(at), memory.TextOffset(at)) << at;
    }
}

// A UTF-16 file written in place with text of other lengths, its time set
// back: a page that no longer converts to its place between the checkpoints
// tells the change, and keeps to its place.
TEST(FileText, AUtf16PageThatNoLongerFitsItsCheckpointsTellsTheChange) {
    std::u16string units = u"\uFEFF";
    for (int i = 0; i < 3000; ++i) units += u"\u00E9\u20AC\U0001F600 line\n";
    const std::string bytes = Utf16(units, false);
    testing_support::TestTree tree;
    tree.file("rewritten", bytes);
    const std::string path = tree.path("rewritten");
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::int64_t size = 0;
    const int fd = viewer::OpenViewedFile(path, size);
    ASSERT_GE(fd, 0);
    viewer::Utf16Conversion conversion(false, 2, FileText::CheckpointBytes);
    std::string converted;
    conversion.Feed(std::string_view(bytes).substr(2), converted);
    conversion.Finish(converted);
    const std::vector<viewer::TextCheckpoint> at = conversion.Checkpoints();
    ASSERT_GT(at.size(), 12u);
    FileText text(fd, size, FileEncoding::Utf16Le, std::move(conversion.Checkpoints()),
                  conversion.TextSize(), viewer::PageCache{FileText::CheckpointBytes, 2});
    // One page of one UTF-8 byte a character, one of three.
    const std::pair<std::size_t, char16_t> rewrites[] = {{4, u'A'}, {10, u'\u20AC'}};
    for (const auto& [page, unit] : rewrites) {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(at[page].file);
        const auto fileBytes = static_cast<std::size_t>(at[page + 1].file - at[page].file);
        out << Utf16(std::u16string(fileBytes / 2, unit), false);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(text.CheckFile(), viewer::FileChange::none);
    const auto textOf = [&](std::size_t from, std::size_t to) {
        return converted.substr(static_cast<std::size_t>(at[from].text),
                                static_cast<std::size_t>(at[to].text - at[from].text));
    };
    // The shorter page ends a read that reaches its end; the text after it
    // is the one before.
    const std::string shorter = text.Copy(at[4].text, at[6].text - at[4].text);
    EXPECT_EQ(shorter, std::string((at[5].file - at[4].file) / 2, 'A'));
    EXPECT_EQ(text.CheckFile(), viewer::FileChange::changed);
    EXPECT_EQ(text.Copy(at[5].text, at[6].text - at[5].text), textOf(5, 6));
    // The longer one is cut where the next page begins.
    const std::string longer = text.Copy(at[10].text, at[12].text - at[10].text);
    ASSERT_EQ(longer.size(), textOf(10, 12).size());
    EXPECT_EQ(longer.substr(static_cast<std::size_t>(at[11].text - at[10].text)), textOf(11, 12));
}

TEST(Columns, CountCharactersOfUtf8AndBytesOtherwise) {
    // a, é, U+1F600, an invalid byte, b: characters at bytes 0, 1, 3, 7, 8.
    const std::string line =
        "a\xC3\xA9\xF0\x9F\x98\x80\xFF"
        "b";
    struct Case {
        std::int64_t column;
        std::int64_t offset;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 8}, {5, 9}, {7, 11}};
    EXPECT_EQ(viewer::ColumnCount(line, true), 5);
    EXPECT_EQ(viewer::ColumnCount(line, false), 9);
    for (const Case& c : cases) {
        EXPECT_EQ(viewer::ColumnOffset(line, c.column, true), c.offset) << c.column;
        EXPECT_EQ(viewer::OffsetColumn(line, c.offset, true), c.column) << c.column;
        EXPECT_EQ(viewer::ColumnOffset(line, c.column, false), c.column);
    }
}

TEST(Columns, TheStopsOfALongLineFindWhatAWalkFinds) {
    std::string line;
    const char* const pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF"};
    for (int i = 0; i < 20000; ++i) line += pieces[(i * 7 + i / 5) % 5];
    const viewer::CharacterStops stops(line);
    EXPECT_EQ(stops.Columns(), 20000);
    for (std::int64_t column = 0; column <= 20010; column += 997) {
        const std::int64_t offset = viewer::ColumnOffset(line, column, true);
        EXPECT_EQ(stops.Offset(line, column), offset) << column;
        EXPECT_EQ(stops.Column(line, offset), column) << column;
    }
    EXPECT_EQ(stops.Offset(line, 4096), viewer::ColumnOffset(line, 4096, true));
}

// A long line whose reads come back short, because the file was cut short or
// its UTF-16 was rewritten in place with text of fewer UTF-8 bytes: its
// columns are the characters read, and measuring them ends.
TEST(Columns, TheStopsOfALineReadShortEndWhereTheReadEnds) {
    std::u16string units = u"\uFEFF";
    for (int i = 0; i < 5000; ++i) units += u"Gr\u00FC\u00DFe \u00C4\u00D6\u00DC \U0001F600 text ";
    const std::string utf16 = Utf16(units, false);
    std::string utf8 = "x\n";
    for (int i = 0; i < 200000; ++i) utf8 += "\xC3\xA9";
    struct Case {
        const char* name;
        FileEncoding encoding;
        const std::string& bytes;
        std::int64_t start;  // of the long line, in the text
        std::function<void(const std::string& path)> change;
    };
    const Case cases[] = {
        {"UTF-8 cut within a character", FileEncoding::Utf8, utf8, 2,
         [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 5), 0); }},
        {"UTF-16 rewritten with ASCII", FileEncoding::Utf16Le, utf16, 0,
         [](const std::string& path) {
             std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(40000);
             out << Utf16(std::u16string(30000, u'A'), false);
         }},
    };
    testing_support::TestTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.file(c.name, c.bytes);
        std::int64_t size = 0;
        const int fd = viewer::OpenViewedFile(tree.path(c.name), size);
        ASSERT_GE(fd, 0);
        std::unique_ptr<FileText> text;
        if (c.encoding == FileEncoding::Utf16Le) {
            viewer::Utf16Conversion conversion(false, 2, FileText::CheckpointBytes);
            std::string converted;
            conversion.Feed(std::string_view(c.bytes).substr(2), converted);
            conversion.Finish(converted);
            text = std::make_unique<FileText>(
                fd, size, c.encoding, std::move(conversion.Checkpoints()), conversion.TextSize());
        } else {
            text = std::make_unique<FileText>(fd, size, c.encoding);
        }
        const std::int64_t length = text->Size() - c.start;
        c.change(tree.path(c.name));
        const viewer::CharacterStops stops(*text, c.start, length);
        const std::string read = text->Copy(c.start, length);
        EXPECT_LT(static_cast<std::int64_t>(read.size()), length);
        EXPECT_EQ(stops.Columns(), viewer::ColumnCount(read, true));
        EXPECT_EQ(stops.Offset(*text, c.start, stops.Columns()),
                  static_cast<std::int64_t>(read.size()));
    }
}

TEST(Columns, ASelectionOfCharactersCoversTheirBytes) {
    const std::string text = "x\xC3\xA9y\r\n\xF0\x9F\x98\x80z\n";
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/f", "f"));
    viewer::BuildLineIndex(*file, text);
    const FileText shown(text, FileEncoding::Utf8);
    // From before é on line 0 to after U+1F600 on line 1.
    const viewer::ByteRange range = viewer::SelectionBytes(*file, shown, {0, 1}, {1, 1}, true);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(range.first),
                          static_cast<std::size_t>(range.last - range.first)),
              "\xC3\xA9y\r\n\xF0\x9F\x98\x80");
    // Past the line's end, the selection stops at it.
    const viewer::ByteRange past = viewer::SelectionBytes(*file, shown, {0, 2}, {0, 9}, true);
    EXPECT_EQ(past.first, 3);
    EXPECT_EQ(past.last, 4);
    EXPECT_EQ(viewer::SelectedSearchText(*file, shown, {0, 1}, {0, 3}, true), "\xC3\xA9y");
}

TEST(KeptText, BeginsAtTheFileOffsetOfItsFirstCharacter) {
    // "é€x": the hit "x" is the third character of the kept text.
    std::unique_ptr<search::FileResult> record(search::FileResult::NewFile("/f", "f"));
    const search::SearchHit* utf8 = record->addHit(
        "\xC3\xA9\xE2\x82\xAC"
        "x",
        103, 2, 3, 1);
    EXPECT_EQ(viewer::KeptTextFileOffset(*utf8, FileEncoding::Utf8), 98);
    const search::SearchHit* utf16 = record->addHit(
        "\xF0\x9F\x98\x80\xE2\x82\xAC"
        "x",
        108, 2, 3, 1);
    EXPECT_EQ(viewer::KeptTextFileOffset(*utf16, FileEncoding::Utf16Be), 102);
    const search::SearchHit* ansi = record->addHit("abx", 50, 2, 3, 1);
    EXPECT_EQ(viewer::KeptTextFileOffset(*ansi, FileEncoding::Windows1252), 48);
}

// The runs of line 0 of `fileBytes` as the viewer colours it: the comment
// pass over the text, its ranges kept in file offsets, then the line.
std::string ColouredFirstLine(const viewer::HilightRuleSet& rules, const std::string& fileBytes,
                              FileEncoding encoding) {
    const FileText file(fileBytes, encoding);
    std::unique_ptr<search::FileResult> record(search::FileResult::NewFile("/f", "f"));
    record->ruleSet = &rules;
    viewer::BuildLineIndex(*record, file.Text());
    viewer::ScanBlockComments(*record, file.Text(), true);
    viewer::RangesToFileOffsets(file, record->commentRanges);
    std::string text;
    std::string lower;
    viewer::PrepareLineText(viewer::LineBytes(*record, file, 0), text, lower);
    const viewer::LineComments comments(rules, record->commentRanges, text, file.FileOffset(0),
                                        encoding);
    std::string runs;
    viewer::ColorLine(rules, text, lower, comments.LineOffset(), comments.Ranges(),
                      [&](int slot, std::size_t start, std::size_t length) {
                          runs += '[';
                          runs += std::to_string(slot);
                          runs += ':';
                          runs.append(text, start, length);
                          runs += ']';
                      });
    return runs;
}

TEST(LineComments, AConvertedTextIsColouredAsTheSameUtf8File) {
    viewer::HilightRuleSets sets;
    viewer::ParseHilightText(
        sets, "{\ncasesensitive=1\noperator=;\nstring=\"\nstartkom=/*\nendekom=*/\n");
    const viewer::HilightRuleSet& rules = *sets.sets.first();
    // One comment within the line, one that goes on to the next line.
    const std::u16string units = u"\U0001F600 /* \u00F6 */ x; /* a\nb */\n";
    const std::string utf8 = "\xEF\xBB\xBF\xF0\x9F\x98\x80 /* \xC3\xB6 */ x; /* a\nb */\n";
    const std::string expected = ColouredFirstLine(rules, utf8, FileEncoding::Utf8);
    std::string comment = std::to_string(settings::CommentSlot);
    EXPECT_NE(expected.find(comment + ":/* \xC3\xB6 */]"), std::string::npos) << expected;
    EXPECT_NE(expected.find(comment + ":/* a]"), std::string::npos) << expected;
    EXPECT_EQ(ColouredFirstLine(rules, Utf16(u"\uFEFF" + units, false), FileEncoding::Utf16Le),
              expected);
    EXPECT_EQ(ColouredFirstLine(rules, Utf16(u"\uFEFF" + units, true), FileEncoding::Utf16Be),
              expected);
}

TEST(Words, ALetterOfAnyScriptBelongsToAWordAndPunctuationEndsIt) {
    // "x Größe—日本 y": the word under column 3 is "Größe", the one under 8 "日本".
    const std::string line =
        "x Gr\xC3\xB6\xC3\x9F"
        "e\xE2\x80\x94\xE6\x97\xA5\xE6\x9C\xAC y";
    const std::string bytes = viewer::CharacterWordBytes(line);
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(viewer::WordAt(bytes, 3), (viewer::WordSpan{2, 7}));
    EXPECT_EQ(viewer::WordAt(bytes, 8), (viewer::WordSpan{8, 10}));
    EXPECT_FALSE(viewer::WordAt(bytes, 7).has_value());
}

}  // namespace
