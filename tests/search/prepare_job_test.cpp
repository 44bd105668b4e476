// PrepareJob and NextFolderPath: pattern and folder lists, checks, full paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include "search/folder_walk.h"
#include "search/test_tree.h"

namespace {

using testing_support::TestTree;

search::SearchJob Job(const std::string& patterns, const std::string& folders) {
    search::JobRequest request;
    request.patternText = patterns;
    request.searchText = std::string(1, 'x');
    request.folderText = folders;
    return search::SearchJob(request);
}

std::vector<std::string> Entries(const app::PtrList<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string* s : list) out.push_back(*s);
    return out;
}

TEST(PrepareJob, SplitsListsAtCommasKeepingBlanks) {
    TestTree tree;
    tree.folder("a");
    tree.folder("b c");
    auto job = Job("*.TXT, *.log,,", tree.path("a") + ",," + tree.path("b c") + "/,");
    ASSERT_TRUE(search::PrepareJob(job)) << job.errorText;
    EXPECT_EQ(Entries(job.patterns), (std::vector<std::string>{"*.txt", " *.log"}));
    EXPECT_EQ(Entries(job.folders),
              (std::vector<std::string>{tree.path("a/"), tree.path("b c/")}));
    EXPECT_EQ(job.patternText, "*.TXT, *.log,,");
}

TEST(PrepareJob, RefusesAMissingPatternAndABadFolder) {
    auto noPattern = Job("", "/");
    EXPECT_FALSE(search::PrepareJob(noPattern));
    EXPECT_EQ(noPattern.errorText, "You must specify a filenamepattern !");

    TestTree tree;
    auto badFolder = Job("*", tree.root() + "," + tree.path("nothere"));
    EXPECT_FALSE(search::PrepareJob(badFolder));
    EXPECT_EQ(badFolder.errorText, "Invalid Path !" + tree.path("nothere"));
}

TEST(PrepareJob, EmptyFolderTextAndCommaPatternsPass) {
    auto job = Job(",,", "");
    EXPECT_TRUE(search::PrepareJob(job));
    EXPECT_TRUE(job.folders.isEmpty());
    EXPECT_TRUE(job.patterns.isEmpty());
    EXPECT_EQ(search::NextFolderPath(job), nullptr);
}

TEST(NextFolderPath, MakesRelativeFoldersFullLexically) {
    TestTree tree;
    tree.folder("x/y");
    const std::string cwd = platform::CurrentFolder();
    ASSERT_EQ(chdir(tree.path("x").c_str()), 0);
    auto job = Job("*", "y,../x/./y/..,.");
    const bool prepared = search::PrepareJob(job);
    std::vector<std::string> paths;
    while (const std::string* p = search::NextFolderPath(job)) paths.push_back(*p);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_TRUE(prepared) << job.errorText;
    const std::string x = tree.path("x");
    EXPECT_EQ(paths, (std::vector<std::string>{x + "/y/", x + "/", x + "/"}));
    EXPECT_EQ(job.nextFolder, 3);
}

TEST(WholeComputer, WalksRealFileSystemsOnly) {
    const std::string roots = search::WholeComputerFolderText();
    EXPECT_NE(("," + roots + ",").find(",/,"), std::string::npos) << roots;
    EXPECT_EQ(("," + roots + ",").find(",/proc/,"), std::string::npos) << roots;
    EXPECT_EQ(("," + roots + ",").find(",/sys/,"), std::string::npos) << roots;
}

TEST(FullPath, ResolvesDotsAsText) {
    EXPECT_EQ(platform::FullPath("/a/b/../c/./d/"), "/a/c/d/");
    EXPECT_EQ(platform::FullPath("/a//b"), "/a/b");
    EXPECT_EQ(platform::FullPath("/.."), "/");
    EXPECT_EQ(platform::FullPath("/"), "/");
}

}  // namespace
