// WalkFolder: listing order, patterns, folder headings and message order.
#include "search/folder_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "search/test_tree.h"

namespace {

using testing_support::Describe;
using testing_support::FileRecords;
using testing_support::RunSearch;
using testing_support::TestTree;

TEST(WalkFolder, FilesFirstThenSubfoldersDepthFirstInNameOrder) {
    TestTree tree;
    tree.file("b.txt", "hit");
    tree.file("a.txt", "hit");
    tree.file("c.dat", "hit");
    tree.file("sub/e.txt", "hit");
    tree.file("sub/deeper/f.txt", "hit");
    tree.file("Z.txt", "no");
    tree.folder("empty");
    const std::string r = tree.root();
    const auto lines = Describe(RunSearch("*.txt", "hit", r));
    const std::vector<std::string> expected = {
        "status " + r,
        "status " + r + "Z.txt",
        "status " + r + "a.txt",
        "heading " + r,
        "file " + r + "a.txt (1 hits)",
        "status " + r + "b.txt",
        "file " + r + "b.txt (1 hits)",
        "status " + r + "empty",
        "status " + r + "sub",
        "status " + r + "sub/e.txt",
        "heading " + r + "sub",
        "file " + r + "sub/e.txt (1 hits)",
        "status " + r + "sub/deeper",
        "status " + r + "sub/deeper/f.txt",
        "heading " + r + "sub/deeper",
        "file " + r + "sub/deeper/f.txt (1 hits)",
        "done",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
    EXPECT_EQ(lines.back().rfind("status Search finished ! (", 0), 0u) << lines.back();
}

TEST(WalkFolder, WithoutSubfoldersOnlyTheTopFolderIsListed) {
    TestTree tree;
    tree.file("a.txt", "hit");
    tree.file("sub/e.txt", "hit");
    const auto messages = RunSearch("*", "hit", tree.root(), false);
    const auto files = FileRecords(messages);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->name, "a.txt");
}

TEST(WalkFolder, PatternsIgnoreCaseButNamesKeepTheirs) {
    TestTree tree;
    tree.file("README.TXT", "x");
    tree.file("readme.txt", "x");
    tree.file(" lead.log", "x");
    tree.file("noext", "x");
    auto names = [&](const std::string& patterns) {
        std::vector<std::string> out;
        const auto messages = RunSearch(patterns, "", tree.root());
        for (const auto* f : FileRecords(messages)) out.push_back(f->name);
        return out;
    };
    EXPECT_EQ(names("*.TXT"), (std::vector<std::string>{"README.TXT", "readme.txt"}));
    EXPECT_EQ(names("*.txt, *.log"),
              (std::vector<std::string>{" lead.log", "README.TXT", "readme.txt"}));
    EXPECT_EQ(names("*.log"), (std::vector<std::string>{" lead.log"}));
    EXPECT_EQ(names("*.*"), names("*"));
    EXPECT_EQ(names("*").size(), 4u);
}

TEST(WalkFolder, EmptyTextListsEveryMatchingFileWithItsData) {
    TestTree tree;
    tree.file("one.c", "12345");
    const auto messages = RunSearch("*.c", "", tree.root());
    const auto files = FileRecords(messages);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0]->hits.isEmpty());
    EXPECT_EQ(files[0]->size, 5);
    EXPECT_EQ(files[0]->sizeText, "5");
    EXPECT_TRUE(files[0]->hasTimes);
    EXPECT_EQ(files[0]->lastWriteText.size(), 16u);
}

TEST(WalkFolder, EmptyFolderListFinishesAtOnce) {
    const auto lines = Describe(RunSearch("*", "x", ""));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "done");
    EXPECT_EQ(lines[1], "status Search finished ! (.0s )");
}

TEST(WalkFolder, HugeHitListsArriveInPartsInOrder) {
    TestTree tree;
    tree.file("big.txt", std::string(10000, 'a'));
    const auto lines = Describe(RunSearch("*", "a", tree.root(), true, true, false, 4096));
    const std::string f = "file " + tree.path("big.txt");
    const std::vector<std::string> expected = {"status " + tree.root(),
                                               "status " + tree.path("big.txt"),
                                               "heading " + tree.root(),
                                               f + " (4096 hits)",
                                               f + " (4096 hits)",
                                               f + " (1808 hits)",
                                               "done"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
}

}  // namespace
