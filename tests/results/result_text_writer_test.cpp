// The result text file: head lines, fixed-width file lines, hit lines.
#include "core/results/result_text_writer.h"

#include <gtest/gtest.h>

#include "core/base/text_table.h"

namespace {

using results::OutputOptions;

// Builds a file record with three hits. The zone is set to UTC before the times go in, because
// file times are shown in local time: 876713040 has to read 13.10.1997,03:24 and 854791200 has to
// read 01.02.1997,10:00 on every machine.
std::unique_ptr<search::FileResult> MainC() {
    setenv("TZ", "UTC", 1);
    tzset();
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/src", "main.c"));
    file->setDirectoryData(876713040, 0, 854791200, 1234);
    // The three hits are alike because the tests use only their number, which the count column
    // shows as 3.
    for (int i = 0; i < 3; ++i) file->addHit("int main(void)", 100, 4, 8, 12);
    return file;
}

TEST(ResultTextFile, FileLineHasFixedWidthColumns) {
    auto file = MainC();
    OutputOptions options;
    options.withPath = false;
    std::string out;
    results::AppendFileLine(out, *file, file->hits.count(), options);
    EXPECT_EQ(out, "main.c" + std::string(24, ' ') + "3     1234    13.10.1997,03:24    " +
                       "01.02.1997,10:00    \r\n");
    // The columns add up to 30 for the name, 6 for the hit count, 8 for the size and 20 for each
    // of the two times, 84 in all; the other 2 bytes are the line end.
    EXPECT_EQ(out.size(), 84u + 2);
}

TEST(ResultTextFile, NumbersWiderThanTheirColumnShowAsStars) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    file->setDirectoryData(0, 0, 0, 123456789);
    OutputOptions options;
    options.withPath = options.showLastWrite = options.showCreation = false;
    std::string out;
    // The count is an argument of its own, so a record without hits can show 10000000. Its 8
    // digits exceed the count column's 6, and the 9 digits of the size exceed 8. Stars then fill
    // the whole column, so the line keeps its width.
    results::AppendFileLine(out, *file, 10000000, options);
    EXPECT_EQ(out, "f" + std::string(29, ' ') + "******" + "********" + "\r\n");
}

TEST(ResultTextFile, NamesAreCutOrFilledToThirty) {
    OutputOptions options;
    options.showHitCount = options.showSize = options.showLastWrite = options.showCreation = false;
    std::unique_ptr<search::FileResult> longName(
        search::FileResult::NewFile("/a", std::string(40, 'n')));
    std::string out;
    results::AppendFileLine(out, *longName, 0, options);
    // The folder counts towards the 30: "/a/" takes 3, which leaves room for 27 of the 40 letters.
    EXPECT_EQ(out, "/a/" + std::string(27, 'n') + "\r\n");
}

TEST(ResultTextFile, HitLinesFollowTheChosenFields) {
    search::SearchHit hit;
    hit.line = 12;
    hit.startColumn = 4;
    hit.setLineText("text");
    struct Case {
        bool row, column, line;
        const char* expected;
    } cases[] = {{true, true, true, "    12     5text\r\n"},
                 {true, true, false, "    12     5\r\n"},
                 {false, false, false, "\r\n"},
                 {false, true, true, "     5text\r\n"}};
    for (const Case& c : cases) {
        OutputOptions options;
        options.showRow = c.row;
        options.showColumn = c.column;
        options.showLine = c.line;
        std::string out;
        results::AppendHitLine(out, hit, options);
        EXPECT_EQ(out, c.expected);
    }
    // Eight digits do not fit the six places of the row, so only that field turns to stars; column
    // and text stay as they were.
    hit.line = 12345678;
    std::string out;
    results::AppendHitLine(out, hit, OutputOptions{});
    EXPECT_EQ(out, "******     5text\r\n");
}

TEST(ResultTextFile, ErrorHitShowsMinusOneAndZero) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/", "f"));
    std::string out;
    results::AppendHitLine(out, *file->addErrorHit(), OutputOptions{});
    EXPECT_EQ(out, "    -1     0Error during Reading !\r\n");
}

// With paths on, each file line already names its folder, so the heading shrinks to an empty line.
// With paths off, the heading is where the folder is shown.
TEST(ResultTextFile, FolderRowsAreEmptyWithPaths) {
    std::unique_ptr<search::FileResult> heading(search::FileResult::NewHeading("/Src/Sub"));
    OutputOptions withPath;
    OutputOptions withoutPath;
    withoutPath.withPath = false;
    std::string a, b;
    results::AppendRow(a, *heading, withPath);
    results::AppendRow(b, *heading, withoutPath);
    EXPECT_EQ(a, "\r\n");
    EXPECT_EQ(b, "/Src/Sub\r\n");
}

TEST(ResultTextFile, HeadRepeatsTheJobAsPrepared) {
    search::JobRequest request;
    request.patternText = "*.c";
    request.searchText = "MaIn";
    request.folderText = "/src/";
    search::SearchJob job(request);
    std::string out;
    results::AppendHead(out, job);
    EXPECT_EQ(out,
              "Deltrove results\r\nSearchpath    : /src/\r\nFilepattern   : *.c\r\n"
              "Searchpattern : main\r\n\r\n");
    // The same job is written again in German, which shows that the labels follow the language set
    // when AppendHead runs, not the one set when the job was built. English is restored before the
    // compare because the setting outlives this test.
    app::SetLanguage(app::German);
    std::string german;
    results::AppendHead(german, job);
    app::SetLanguage(app::English);
    EXPECT_EQ(german,
              "Deltrove Suchergebnisse\r\nSuchpfad  : /src/\r\nDateiname : *.c\r\n"
              "Suchtext  : main\r\n\r\n");
}

// The head of a UTF-8 file keeps every character typed, prepared like the
// search text (lower-cased, '*' after wildcards); the Windows-1252 head
// shows the prepared Windows-1252 bytes, the names as their bytes.
TEST(ResultTextFile, HeadInUtf8AndInWindows1252) {
    search::JobRequest request;
    request.patternText = "*.c,\xff.h";  // a name byte that is not UTF-8
    request.searchText =
        "Gr\xc3\xbc\xc3\x9f"
        "e \xd0\x96?";                     // "Grüße Ж?"
    request.folderText = "/\xc3\x84rger";  // "/Ärger"
    const struct Case {
        bool caseSensitive;
        std::string utf8Text;
        std::string ansiText;
    } cases[] = {
        {false,
         "gr\xc3\xbc\xc3\x9f"
         "e \xd0\xb6?*",
         "gr\xfc\xdf"
         "e ??*"},
        {true,
         "Gr\xc3\xbc\xc3\x9f"
         "e \xd0\x96?*",
         "Gr\xfc\xdf"
         "e ??*"},
    };
    for (const Case& c : cases) {
        // This has to be set before the job is made from the request, so each case builds its own
        // job.
        request.caseSensitive = c.caseSensitive;
        search::SearchJob job(request);
        OutputOptions utf8;
        utf8.utf8 = true;
        std::string out;
        results::AppendHead(out, job, utf8);
        EXPECT_EQ(out,
                  "Deltrove results\r\nSearchpath    : /\xc3\x84rger\r\n"
                  "Filepattern   : *.c,\xc3\xbf.h\r\nSearchpattern : " +
                      c.utf8Text + "\r\n\r\n");
        out.clear();
        results::AppendHead(out, job, OutputOptions{});
        EXPECT_EQ(out,
                  "Deltrove results\r\nSearchpath    : /\xc3\x84rger\r\n"
                  "Filepattern   : *.c,\xff.h\r\nSearchpattern : " +
                      c.ansiText + "\r\n\r\n");
    }
}

// In a UTF-8 file the name column counts characters: a long name is cut
// after 30 of them, never inside one.
TEST(ResultTextFile, Utf8NamesAreCutOrFilledToThirtyCharacters) {
    OutputOptions options;
    options.utf8 = true;
    options.showHitCount = options.showSize = options.showLastWrite = options.showCreation = false;
    std::string umlauts;
    for (int i = 0; i < 20; ++i) umlauts += "\xc3\xa4";
    // Each umlaut is two bytes but one character. Twenty of them after "/a/" make 23 characters
    // and need 7 spaces; of forty only 27 fit, which is 20 + 7. The lone byte ff is written as the
    // two-byte c3 bf and still counts as one, leaving 26 spaces.
    const struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {umlauts, "/a/" + umlauts.substr(0, 2 * 20) + std::string(7, ' ')},
        {umlauts + umlauts, "/a/" + umlauts + umlauts.substr(0, 2 * 7)},
        {"\xff", "/a/\xc3\xbf" + std::string(26, ' ')},
    };
    for (const Case& c : cases) {
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/a", c.name));
        std::string out;
        results::AppendFileLine(out, *file, 0, options);
        EXPECT_EQ(out, c.expected + "\r\n");
    }
}

// The record holds three hits, yet AppendRow writes the file line alone; the count column still
// shows 3. The path "/src/main.c" has 11 characters, so 19 spaces fill the name column.
TEST(ResultTextFile, NamesOnlyLeavesOutHitLines) {
    auto file = MainC();
    OutputOptions options;
    options.namesOnly = true;
    options.showLastWrite = options.showCreation = false;
    std::string out;
    results::AppendRow(out, *file, options);
    EXPECT_EQ(out, "/src/main.c" + std::string(19, ' ') + "3     1234    \r\n");
}

}  // namespace
