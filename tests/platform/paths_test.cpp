// The data folder: the installed one beside the executable's folder, else the
// executable's own folder, as in the build folder.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "search/test_tree.h"

namespace {

using testing_support::TestTree;

TEST(DataFolder, IsTheInstalledFolderBesideTheProgramFolder) {
    TestTree tree;
    tree.folder("usr/bin");
    tree.folder("usr/share/deltrove");
    EXPECT_EQ(platform::DataFolderOf(tree.path("usr/bin/"), "../share/deltrove/"),
              tree.path("usr/share/deltrove/"));
    EXPECT_EQ(platform::DataFolderOf(tree.path("usr/bin/"), "./../share//deltrove"),
              tree.path("usr/share/deltrove/"));
    tree.folder("usr/lib/deltrove/bin");
    EXPECT_EQ(
        platform::DataFolderOf(tree.path("usr/lib/deltrove/bin/"), "../../../share/deltrove/"),
        tree.path("usr/share/deltrove/"));
}

TEST(DataFolder, IsTheProgramFolderWithoutAnInstalledFolder) {
    TestTree tree;
    tree.folder("build/release");
    EXPECT_EQ(platform::DataFolderOf(tree.path("build/release/"), "../share/deltrove/"),
              tree.path("build/release/"));
    tree.file("build/share/deltrove", "");  // a file of that name is no folder
    EXPECT_EQ(platform::DataFolderOf(tree.path("build/release/"), "../share/deltrove/"),
              tree.path("build/release/"));
    EXPECT_EQ(platform::DataFolderOf("/", "../share/no-such-folder/"), "/");
}

TEST(DataFolder, IsTheTestProgramsOwnFolderInTheBuildFolder) {
    // The build folder holds no share/deltrove/, so the data files are read
    // beside the executables there, and never from the current folder.
    const std::string program = platform::ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_EQ(platform::DataFolder(), program);
}

}  // namespace
