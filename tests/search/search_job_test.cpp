// SearchJob: the prepared search text, the description, record texts.
#include "core/search/search_job.h"

#include <gtest/gtest.h>

#include "core/base/text_table.h"
#include "core/search/file_result.h"

namespace {

// Pins what a SearchJob derives from its request, namely the prepared search text and the
// description, and how a FileResult forms its path, column texts and hits. The helper builds a job
// from typed texts, and its default folder and patterns are the ones the expected descriptions
// quote. No job is prepared or run here, so those folders need not exist. Tests of German texts
// set the language just around the call that makes the text and set English again before they
// compare.
search::SearchJob MakeJob(const std::string& text, bool caseSensitive = false,
                          const std::string& folders = "d:/docs/",
                          const std::string& patterns = "*.txt,*.log") {
    search::JobRequest request;
    request.patternText = patterns;
    request.searchText = text;
    request.folderText = folders;
    request.caseSensitive = caseSensitive;
    return search::SearchJob(request);
}

// The star is added whenever the text holds a '?' or '*', even when it already ends in one, so "*"
// becomes "**". The length counts the prepared text: 4 for "x?z".
TEST(SearchJob, WildcardTextsGetATrailingStar) {
    struct Case {
        const char* entered;
        const char* prepared;
        bool wildcards;
    } cases[] = {{"x?z", "x?z*", true},
                 {"xyz", "xyz", false},
                 {"a*b", "a*b*", true},
                 {"*", "**", true},
                 {"", "", false}};
    for (const Case& c : cases) {
        auto job = MakeJob(c.entered, true);
        EXPECT_EQ(job.searchText, c.prepared) << c.entered;
        EXPECT_EQ(job.hasWildcards, c.wildcards) << c.entered;
        EXPECT_EQ(job.searchLength, job.searchText.size());
    }
}

TEST(SearchJob, CaseFoldingKeepsTheTypedTextForTheDescription) {
    auto job = MakeJob("MaIn");
    EXPECT_EQ(job.searchText, "main");
    // The description quotes "MaIn" although searchText is already "main", so it cannot be rebuilt
    // from the prepared text.
    EXPECT_EQ(job.description, "Look 'd:/docs/' for files '*.txt,*.log', that contain 'MaIn'.");
    auto exact = MakeJob("MaIn", true);
    EXPECT_EQ(exact.searchText, "MaIn");
}

TEST(SearchJob, TypedTextBecomesWindows1252) {
    // Nine bytes of UTF-8 become six: the umlaut shrinks from two bytes to one and the euro sign
    // from three to one.
    auto job = MakeJob("\xC3\x84rger\xE2\x82\xAC", true);  // "Ärger€" in UTF-8
    EXPECT_EQ(job.searchText, "\xC4rger\x80");
    // Folding covers letters beyond ASCII too: the umlaut goes from C4 to E4.
    auto folded = MakeJob("\xC3\x84RGER");
    EXPECT_EQ(folded.searchText, "\xE4rger");
}

TEST(SearchJob, EmptyTextListsFilesAndEndsTheDescriptionEarly) {
    auto job = MakeJob("");
    EXPECT_TRUE(job.listsFilesOnly());
    EXPECT_EQ(job.description, "Look 'd:/docs/' for files '*.txt,*.log'.");
    // A lone star is prepared as "**" and still asks for no content, whereas "*a" has a letter to
    // look for.
    EXPECT_TRUE(MakeJob("*").listsFilesOnly());
    EXPECT_FALSE(MakeJob("*a").listsFilesOnly());
}

TEST(SearchJob, DescriptionInGerman) {
    app::SetLanguage(app::German);
    // The sentence is made with the job, so it stays German after the language is switched back.
    auto job = MakeJob("x", false, "/a/", "*.c");
    app::SetLanguage(app::English);
    EXPECT_EQ(job.description,
              "Durchsuche '/a/' nach Dateien '*.c', die die Zeichenkette 'x' enthalten.");
}

// A slash is put between folder and name unless the folder ends in one, so "/" gives "/readme.txt"
// and not "//readme.txt". A heading has a folder but an empty name.
TEST(FileResult, PathJoinsFolderAndName) {
    std::unique_ptr<search::FileResult> root(search::FileResult::NewFile("/", "readme.txt"));
    EXPECT_EQ(root->path, "/readme.txt");
    std::unique_ptr<search::FileResult> sub(search::FileResult::NewFile("/src", "ReadMe.TXT"));
    EXPECT_EQ(sub->path, "/src/ReadMe.TXT");
    EXPECT_EQ(sub->name(), "ReadMe.TXT");
    EXPECT_TRUE(sub->isFile);
    std::unique_ptr<search::FileResult> heading(search::FileResult::NewHeading("/Src/Dir"));
    EXPECT_FALSE(heading->isFile);
    EXPECT_EQ(heading->folder(), "/Src/Dir");
    EXPECT_TRUE(heading->name().empty());
}

TEST(FileResult, NumberTextsOverflowIntoStars) {
    // Sizes of 2 GiB and more show as ten '*' whatever their digits.
    EXPECT_EQ(search::NumberText(1234, 10), "1234");
    EXPECT_EQ(search::NumberText(-1, 10), "-1");
    // Ten digits just fill a width of 10. The next number has eleven digits and turns into ten
    // stars, as many as the field is wide.
    EXPECT_EQ(search::NumberText(2147483647, 10), "2147483647");
    EXPECT_EQ(search::NumberText(30000000000LL, 10), "**********");
    EXPECT_EQ(search::NumberText(123456789012LL, 11), "***********");
    std::unique_ptr<search::FileResult> big(search::FileResult::NewFile("/", "big"));
    // 3000000000 has ten digits and would fit the column, but it lies above the 2 GiB limit. The
    // exact value stays in size, so calculations must use that and not the text.
    big->setDirectoryData(0, 0, 0, 3000000000LL);
    EXPECT_EQ(big->sizeText, "**********");
    EXPECT_EQ(big->size, 3000000000LL);
}

TEST(FileResult, DatesAreLocalTimeDayFirst) {
    // The expected texts hold for UTC, and tzset makes the C library take over the changed
    // variable.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(search::DateText(876713040), "13.10.1997,03:24");
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "main.c"));
    // The first time is the last write and the third the creation, as the two texts below show.
    file->setDirectoryData(876713040, 0, 854791200, 1234);
    EXPECT_EQ(file->lastWriteText, "13.10.1997,03:24");
    EXPECT_EQ(file->creationText, "01.02.1997,10:00");
    EXPECT_EQ(file->sizeText, "1234");
}

TEST(FileResult, ErrorHitCarriesTheMessageInWindows1252) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    app::SetLanguage(app::German);
    // The message is fixed when the hit is added, in the language set at that moment and with one
    // byte for the umlaut.
    const search::SearchHit* hit = file->addErrorHit();
    app::SetLanguage(app::English);
    EXPECT_EQ(hit->lineText(), "Fehler w\xE4hrend des Lesens !");
    EXPECT_TRUE(hit->isError());
    // An error has no place in the file, so offset and columns are -1 instead of 0, which is a
    // real position.
    EXPECT_EQ(hit->offset, -1);
    EXPECT_EQ(hit->startColumn, -1);
    EXPECT_EQ(hit->endColumn, -1);
}

TEST(FileResult, CompactedHitsKeepEveryFieldAndText) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    // Enough hits and text to fill several of the growing pieces, and an empty text.
    for (int n = 0; n < 700; ++n)
        file->addHit(
            n == 5 ? std::string() : "line " + std::to_string(n) + std::string(n % 300, 'x'),
            n * 10, n % 7, n % 7 + 3, n + 1);
    file->compactHits();
    ASSERT_EQ(file->hits.count(), 700);
    for (int n = 0; n < 700; ++n) {
        // Positions in the list start at 1, so hit n is found at n + 1.
        const search::SearchHit& hit = *file->hits.at(n + 1);
        EXPECT_EQ(hit.lineText(),
                  n == 5 ? std::string() : "line " + std::to_string(n) + std::string(n % 300, 'x'));
        EXPECT_EQ(hit.offset, n * 10);
        EXPECT_EQ(hit.startColumn, n % 7);
        EXPECT_EQ(hit.endColumn, n % 7 + 3);
        EXPECT_EQ(hit.line, n + 1);
    }
    // Hits added after compacting are kept as well.
    file->addHit("after", 1, 0, 5, 9);
    // The new hit follows as number 701, and the compacted ones before it stay readable.
    EXPECT_EQ(file->hits.at(701)->lineText(), "after");
    EXPECT_EQ(file->hits.at(1)->lineText(), "line 0");
}

}  // namespace
