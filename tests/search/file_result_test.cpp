// FileResult: name and folder as parts of the path, the column texts, and
// hits that survive being moved into a part record and compacted.
#include "core/search/file_result.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// A folder and name as given to NewFile, and the path they must make. A slash is put between them
// only if the folder does not end in one.
struct PathCase {
    std::string folder;
    std::string name;
    std::string path;
};

// "/src" and "/src/" give the same path, yet folder() must return each as it was given, so the
// path alone cannot tell where the folder ends. The same holds for "" and "/", which both put the
// name right after the first slash. The last row has bytes that are not valid UTF-8: names are
// plain bytes and pass unchanged.
const std::vector<PathCase> PathCases = {
    {"/", "readme.txt", "/readme.txt"},
    {"/src", "a.c", "/src/a.c"},
    {"/src/", "a.c", "/src/a.c"},
    {"", "x", "/x"},
    {"/a folder with a long name/and more", " name with blanks and length.txt",
     "/a folder with a long name/and more/ name with blanks and length.txt"},
    {"/caf\xE9", "\xFF\xFE.bin", "/caf\xE9/\xFF\xFE.bin"},
};

TEST(FileResultNames, NameAndFolderArePartsOfThePath) {
    for (const PathCase& c : PathCases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(c.folder, c.name));
        EXPECT_EQ(file->path, c.path);
        EXPECT_EQ(file->name(), c.name);
        EXPECT_EQ(file->folder(), c.folder);
    }
}

TEST(FileResultNames, PartRecordKeepsItsOwnNameAndFolder) {
    for (const PathCase& c : PathCases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(c.folder, c.name));
        // The arguments are text, offset, start column, end column and line; a sixth, the column
        // in the whole line, may follow.
        file->addHit("text", 0, 0, 4, 1);
        std::unique_ptr<search::FileResult> part(file->takeHitsIntoCopy());
        // Both records stand alone: the part must not point into the first.
        const std::string kept = file->path;
        // The path is copied before the first record is destroyed, as the checks below must not
        // read from it any more.
        file.reset();
        EXPECT_EQ(part->path, kept);
        EXPECT_EQ(part->name(), c.name);
        EXPECT_EQ(part->folder(), c.folder);
        EXPECT_TRUE(part->isFile);
        ASSERT_EQ(part->hits.count(), 1);
        EXPECT_EQ(part->hits.at(1)->lineText(), "text");
    }
}

TEST(FileResultNames, HeadingHasTheTextAsFolderAndNoName) {
    std::unique_ptr<search::FileResult> heading(search::FileResult::NewHeading("/Src/Dir"));
    EXPECT_EQ(heading->path, "/Src/Dir");
    EXPECT_EQ(heading->folder(), "/Src/Dir");
    EXPECT_TRUE(heading->name().empty());
}

TEST(FileResultTexts, DateTextsForATableOfTimes) {
    // The texts show local time, so the zone is fixed first; otherwise the expected values would
    // depend on the machine. tzset() makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        std::time_t time;
        const char* text;
    } cases[] = {
        {0, "01.01.1970,00:00"},
        {-1, "31.12.1969,23:59"},
        {876713040, "13.10.1997,03:24"},
        {854791200, "01.02.1997,10:00"},
        {2147483647, "19.01.2038,03:14"},
        {4102444799, "31.12.2099,23:59"},
        {253402300799, "31.12.9999,23:59"},
        {253402300800, "01.01.10000,00:00"},  // one character longer than the usual
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search::DateText(c.time), c.text);
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
        // The same time goes in as last write and as creation time, so one expected text serves
        // both. The last argument is the size.
        file->setDirectoryData(c.time, 0, c.time, 7);
        EXPECT_EQ(file->lastWriteText, c.text);
        EXPECT_EQ(file->creationText, c.text);
        // The record has no hits here; the part must still carry the date and size texts of the
        // record it was taken from.
        std::unique_ptr<search::FileResult> part(file->takeHitsIntoCopy());
        EXPECT_EQ(part->lastWriteText, c.text);
        EXPECT_EQ(part->creationText, c.text);
        EXPECT_EQ(part->sizeText, "7");
    }
}

TEST(FileResultTexts, NumberTextsAtTheirWidestAndBeyond) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    // The limit is the value, not the width: 2147483648 has ten digits just like 2147483647, but
    // is one above the largest 32-bit signed number and is shown as ten asterisks.
    for (const auto& [size, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {0, "0"}, {2147483647, "2147483647"}, {2147483648, "**********"}}) {
        file->setDirectoryData(0, 0, 0, size);
        EXPECT_EQ(file->sizeText, text);
    }
    // Adding hits does not fill this text. makeHitCountText() builds it from the current count,
    // stores it and returns it, so it has to be called once the hits are in.
    EXPECT_TRUE(file->hitCountText.empty());
    for (int n = 0; n < 12; ++n) file->addHit("x", n, 0, 1, n + 1);
    EXPECT_EQ(file->makeHitCountText(), "12");
    EXPECT_EQ(file->hitCountText, "12");
}

TEST(ShortText, CutsAtItsCapacity) {
    search::ShortText<4> text("abcdef");
    EXPECT_EQ(text, "abcd");
    // An assignment replaces the whole content, so nothing of "abcd" is left behind the shorter
    // text.
    text = "";
    EXPECT_TRUE(text.empty());
    text = "xy";
    EXPECT_EQ(text.str(), "xy");
}

TEST(FileResultHits, PartsAndCompactionKeepEveryHit) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/d", "f"));
    // The texts differ in number and in length, with 0 to 39 bytes of filling, so a hit that got
    // its neighbour's text or a wrong length would show.
    auto textOf = [](int n) { return "hit " + std::to_string(n) + std::string(n % 40, 'y'); };
    for (int n = 0; n < 100; ++n) file->addHit(textOf(n), n * 3, n % 5, n % 5 + 2, n + 1);
    std::unique_ptr<search::FileResult> part(file->takeHitsIntoCopy());
    EXPECT_EQ(file->hits.count(), 0);
    // The emptied record is filled again before either one is compacted, so the part's hits must
    // not lie in memory that the first record uses anew.
    for (int n = 100; n < 150; ++n) file->addHit(textOf(n), n * 3, n % 5, n % 5 + 2, n + 1);
    part->compactHits();
    file->compactHits();
    ASSERT_EQ(part->hits.count(), 100);
    ASSERT_EQ(file->hits.count(), 50);
    for (int n = 0; n < 150; ++n) {
        // at() counts from 1. Hits 0 to 99 are the part's 1 to 100, and hits 100 to 149 are the
        // first record's 1 to 50, so n = 100 gives at(1).
        const search::SearchHit* hit = n < 100 ? part->hits.at(n + 1) : file->hits.at(n - 99);
        EXPECT_EQ(hit->lineText(), textOf(n));
        EXPECT_EQ(hit->offset, n * 3);
        EXPECT_EQ(hit->startColumn, n % 5);
        EXPECT_EQ(hit->endColumn, n % 5 + 2);
        EXPECT_EQ(hit->line, n + 1);
    }
    // A compacted record takes more hits, and a cleared one starts over.
    file->addErrorHit();
    EXPECT_TRUE(file->hits.at(51)->isError());
    EXPECT_EQ(file->hits.at(50)->lineText(), textOf(149));
    file->clearHits();
    file->addHit("again", 1, 0, 5, 2);
    ASSERT_EQ(file->hits.count(), 1);
    EXPECT_EQ(file->hits.at(1)->lineText(), "again");
}

// A hit far into a long line keeps its column beside its kept text, through
// the part records and the compacting a window's records go through.
TEST(FileResultHits, AColumnBeyondTheKeptTextStaysWithItsHit) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    // A given column of -1 means none, and column() then returns the start column, as in the first
    // row. A column beyond the kept text is returned as given, even with an empty text, with one
    // cut to its largest size, or with a value such as 2^40 that needs more than 32 bits.
    const struct {
        std::string text;
        int startColumn;
        std::int64_t column;  // given
        std::int64_t stored;  // column()
    } cases[] = {
        {"near", 3, -1, 3},
        {"same", 255, 255, 255},
        {"far", 255, 1000, 1000},
        {"", 0, 5, 5},
        {std::string(search::SearchHit::MaxLineTextSize + 9, 'k'), 255, std::int64_t{1} << 40,
         std::int64_t{1} << 40},
    };
    for (const auto& c : cases)
        file->addHit(c.text, 7, c.startColumn, c.startColumn + 1, 2, c.column);
    // The error hit comes last, so the check can tell that it has no column, -1, although hits
    // with far columns stand before it.
    file->addErrorHit();
    auto check = [&](const search::FileResult& record) {
        ASSERT_EQ(record.hits.count(), static_cast<long long>(std::size(cases)) + 1);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const search::SearchHit& hit = *record.hits.at(static_cast<long long>(i) + 1);
            EXPECT_EQ(hit.column(), cases[i].stored);
            EXPECT_EQ(hit.startColumn, cases[i].startColumn);
            EXPECT_EQ(hit.lineText(), cases[i].text.substr(0, search::SearchHit::MaxLineTextSize));
        }
        EXPECT_EQ(record.hits.last()->column(), -1);
    };
    check(*file);
    std::unique_ptr<search::FileResult> part(file->takeHitsIntoCopy());
    check(*part);
    part->compactHits();
    check(*part);
}

TEST(FileResultHits, FieldsKeepTheirWholeRange) {
    using search::SearchHit;
    // What does not fit is cut to the limit, not wrapped: a line of MaxLine + 1 is stored as
    // MaxLine, and a text of 70000 bytes keeps its first MaxLineTextSize. Offsets and columns are
    // stored as given, even an end column of -5 that lies before its start.
    const struct {
        std::int64_t offset;
        std::int64_t line;
        int startColumn;
        int endColumn;
        std::size_t textSize;
        std::int64_t storedLine;
        std::size_t storedTextSize;
    } cases[] = {
        {0, 1, 0, 1, 1, 1, 1},
        {5LL << 30, 999999999999LL, 255, 511, 511, 999999999999LL, 511},
        {(1LL << 40) + 3, SearchHit::MaxLine, 2147483647, -5, 767, SearchHit::MaxLine, 767},
        {7, SearchHit::MaxLine + 1, 0, 0, 0, SearchHit::MaxLine, 0},
        {9, 2, 999999999, 1000000000, 70000, 2, SearchHit::MaxLineTextSize},
    };
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    for (const auto& c : cases) {
        file->addHit(std::string(c.textSize, 'k'), c.offset, c.startColumn, c.endColumn, c.line);
    }
    auto check = [&](const search::FileResult& record) {
        ASSERT_EQ(record.hits.count(), static_cast<long long>(std::size(cases)));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const SearchHit& hit = *record.hits.at(static_cast<long long>(i) + 1);
            EXPECT_EQ(hit.offset, cases[i].offset);
            EXPECT_EQ(hit.line, cases[i].storedLine);
            EXPECT_EQ(hit.startColumn, cases[i].startColumn);
            EXPECT_EQ(hit.endColumn, cases[i].endColumn);
            EXPECT_EQ(hit.lineText(), std::string(cases[i].storedTextSize, 'k'));
            // The largest line number must not be mistaken for the error hit's mark, which is line
            // -1.
            EXPECT_FALSE(hit.isError());
        }
    };
    check(*file);
    std::unique_ptr<search::FileResult> part(file->takeHitsIntoCopy());
    part->compactHits();
    check(*part);
    // The error hit is told apart by its line alone, after compacting too.
    part->addErrorHit();
    // The record was compacted before the error hit was added, so this also covers compacting a
    // second time.
    part->compactHits();
    EXPECT_TRUE(part->hits.last()->isError());
    EXPECT_EQ(part->hits.last()->line, -1);
    EXPECT_EQ(part->hits.last()->offset, -1);
    EXPECT_EQ(part->hits.last()->lineText(), search::ErrorHitText());
}

}  // namespace
