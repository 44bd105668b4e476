// The result text file on disk: the writer's bytes in the rows' order, and
// failures that leave an existing file as it was and say why.
#include "core/results/result_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

#include "core/base/text_table.h"
#include "platform/whole_file.h"
#include "search/test_tree.h"

namespace {

using results::OutputOptions;

// rows points into the records that owned keeps alive. Moving the struct out of SomeRows leaves
// the records where they are, so the pointers stay valid.
struct Rows {
    std::vector<std::unique_ptr<search::FileResult>> owned;
    std::vector<const search::FileResult*> rows;
};

// A folder heading and a file of `hits` hits.
Rows SomeRows(int hits) {
    Rows rows;
    rows.owned.emplace_back(search::FileResult::NewHeading("/data"));
    rows.owned.emplace_back(search::FileResult::NewFile("/data", "main.c"));
    rows.owned.back()->setDirectoryData(876713040, 0, 854791200, 1234);
    for (int i = 0; i < hits; ++i) rows.owned.back()->addHit("\tint main(void)\0x", i, 5, 9, i);
    rows.owned.back()->makeHitCountText();
    for (const auto& row : rows.owned) rows.rows.push_back(row.get());
    return rows;
}

// The texts of the job and of the rows are plain ASCII, so the encoding chosen for the file does
// not change their bytes.
search::SearchJob Job() {
    search::JobRequest request;
    request.folderText = "/data";
    request.patternText = "*.c";
    request.searchText = "MaIn";
    return search::SearchJob(request);
}

// Builds the whole text in memory with the same append functions, head first. The comparison
// therefore checks how the file is put on disk, not the layout of its lines.
std::string Expected(const search::SearchJob& job, const Rows& rows, const OutputOptions& options) {
    std::string out;
    if (options.withHead) results::AppendHead(out, job);
    for (const search::FileResult* row : rows.rows) results::AppendRow(out, *row, options);
    return out;
}

std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
    return bytes;
}

TEST(ResultFile, HoldsTheWritersBytesAndReplacesAnOldFile) {
    const testing_support::TestTree tree;
    tree.file("out.fnd", "old contents");
    const search::SearchJob job = Job();
    // Enough hits to be written in several pieces.
    const Rows rows = SomeRows(40000);
    // The second round writes the shorter text without the head over the file of the first, so a
    // leftover tail of the old file would show up.
    for (const bool head : {true, false}) {
        OutputOptions options;
        options.withHead = head;
        const results::ResultFileOutcome outcome =
            results::WriteResultFile(tree.path("out.fnd"), job, rows.rows, options);
        ASSERT_TRUE(outcome.ok());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, with their 40000
        // hit lines, on a failure.
        EXPECT_TRUE(Read(tree.path("out.fnd")) == Expected(job, rows, options));
    }
}

// The file of a search read as Automatic or UTF-8 is UTF-8, else Windows-1252.
TEST(ResultFile, IsInTheEncodingTheSearchChose) {
    const testing_support::TestTree tree;
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/data", "a.txt"));
    // The record holds é as the single Windows-1252 byte e9; in a UTF-8 file it must become the
    // two bytes c3 a9.
    file->addHit("caf\xe9", 0, 0, 4, 1);
    const std::vector<const search::FileResult*> rows = {file.get()};
    OutputOptions options;
    options.withHead = false;
    options.showHitCount = options.showSize = options.showLastWrite = options.showCreation = false;
    // The name is padded to 30 characters: 11 for the path and 19 spaces. With the other columns
    // off the line ends there.
    const std::string fileLine = "/data/a.txt" + std::string(19, ' ') + "\r\n";
    using text::EncodingChoice;
    const struct Case {
        EncodingChoice choice;
        // Row and column are each right-aligned in six characters, and start column 0 is printed
        // as 1. The Dos choice still gives e9, as only the Automatic and Utf8 choices lead to a
        // UTF-8 file.
        std::string hitLine;
    } cases[] = {
        {EncodingChoice::Automatic, "     1     1caf\xc3\xa9\r\n"},
        {EncodingChoice::Utf8, "     1     1caf\xc3\xa9\r\n"},
        {EncodingChoice::Windows1252, "     1     1caf\xe9\r\n"},
        {EncodingChoice::Dos, "     1     1caf\xe9\r\n"},
    };
    for (const Case& c : cases) {
        search::JobRequest request;
        request.encoding = c.choice;
        const search::SearchJob job(request);
        ASSERT_TRUE(results::WriteResultFile(tree.path("out.fnd"), job, rows, options).ok());
        EXPECT_EQ(Read(tree.path("out.fnd")), fileLine + c.hitLine) << text::ChoiceName(c.choice);
    }
}

TEST(ResultFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const testing_support::TestTree tree;
    tree.file("out.fnd", "old contents");
    tree.folder("folder.fnd");
    const search::SearchJob job = Job();
    const Rows rows = SomeRows(3);
    // /dev/full accepts being opened but fails each write with "no space left", which gives a full
    // disk without filling one.
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {tree.path("folder.fnd"), "folder.fnd is a folder. Please choose a file name."},
        {tree.path("no/such/out.fnd"), "out.fnd cannot be created: its folder does not exist."},
        {"/dev/full", "The disk is full: /dev/full could not be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const results::ResultFileOutcome outcome =
            results::WriteResultFile(c.path, job, rows.rows, OutputOptions{});
        ASSERT_FALSE(outcome.ok());
        const std::string message = results::ResultFileErrorMessage(outcome, c.path);
        // Only a part of the message is compared, since the paths in the test tree have a leading
        // folder that the table leaves out.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }

    // A write that stops half-way (here at a file size limit) leaves the old file.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal kills the process at the limit. Ignored, it lets the write fail
        // with an error that WriteResultFile can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        // Exit code 5 means the limit could not be set, 1 that the write wrongly succeeded and 0
        // that it failed as expected. _exit also skips the destructors, so the child does not run
        // the one of tree, which the parent still uses.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(5);
        const Rows many = SomeRows(20000);
        const auto outcome =
            results::WriteResultFile(tree.path("out.fnd"), job, many.rows, OutputOptions{});
        _exit(outcome.ok() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The cases above wrote to other paths, so this checks the write that was cut off after at
    // most 4096 bytes.
    EXPECT_EQ(Read(tree.path("out.fnd")), "old contents");
    // The root already ends in a slash and must not get a second one.
    EXPECT_EQ(results::PathInFolder("/"), "/deltro.fnd");
    EXPECT_EQ(results::PathInFolder("/home/u"), "/home/u/deltro.fnd");
}

TEST(ResultFile, MessagesInGerman) {
    // The language is shared by all tests of the process, so it is German only while the message
    // is made and English again before the check.
    app::SetLanguage(app::German);
    const std::string message = results::ResultFileErrorMessage(
        {platform::FileErrorCause::accessDenied, EACCES}, "/x/out.fnd");
    app::SetLanguage(app::English);
    EXPECT_EQ(message,
              "Der Zugriff auf /x/out.fnd wurde verweigert. Eine vorhandene Datei bleibt "
              "unverändert.");
}

}  // namespace
