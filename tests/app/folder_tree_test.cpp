// The picker's folder tree over fixture folders: opening and closing along
// the chain, the rows and their order, folders that vanish, Add and OK.
#include "core/app/folder_tree.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/file_system.h"
#include "search/test_tree.h"

namespace {

using app::FolderNode;
using testing_support::TestTree;

// "name@level" for each row, the chain first.
std::vector<std::string> Rows(FolderNode& root) {
    std::vector<std::string> rows;
    for (const FolderNode* node : app::FillFolderList(root))
        rows.push_back(node->folderName + "@" + std::to_string(node->level));
    return rows;
}

// Looks only at the direct subfolders, not deeper. Most callers dereference the result at once, so
// a name that is not listed crashes the test instead of failing an expectation.
FolderNode* Child(FolderNode& node, const std::string& name) {
    for (FolderNode* child : node.subfolders)
        if (child->folderName == name) return child;
    return nullptr;
}

// Gives each test a fresh folder tree on disk and a root node whose first level is already listed.
class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders are made out of alphabetical order, so the sorted rows the tests expect
        // cannot simply come from the order of creation.
        tree_.folder("docs/b");
        tree_.folder("docs/a/deep");
        tree_.folder("zeta");
        tree_.folder("alpha");
        tree_.file("file.txt", "x");
        // The link targets are relative, so they resolve from the folder that holds the links. One
        // leads to a folder, one to a file and one nowhere; only the first may show up as a row.
        ASSERT_EQ(symlink("docs", tree_.path("link").c_str()), 0);
        ASSERT_EQ(symlink("file.txt", tree_.path("filelink").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", tree_.path("dangling").c_str()), 0);
        root_.reset(app::NewRoot(tree_.root()));
        app::ListSubfolders(*root_, tree_.root());
    }

    TestTree tree_;
    std::unique_ptr<FolderNode> root_;
};

// file.txt, filelink and dangling must be missing from the rows. The folders inside docs are
// missing too, since only the current folder's own subfolders follow the chain.
TEST_F(FolderTreeTest, ARootListsItsFoldersAndLinksToFoldersAndIsTheCurrentFolder) {
    EXPECT_EQ(Rows(*root_), (std::vector<std::string>{tree_.root() + "@1", "alpha@2", "docs@2",
                                                      "link@2", "zeta@2"}));
    EXPECT_TRUE(app::IsCurrentFolder(*root_));
    EXPECT_EQ(root_->folderPath, tree_.root());
    EXPECT_EQ(app::RowPath(*root_), tree_.root());
    EXPECT_EQ(app::RowPath(*Child(*root_, "docs")), tree_.path("docs"));
}

// The rows are the open chain followed by the subfolders of its last folder. Opening docs
// therefore hides alpha, link and zeta, and opening a hides its sibling b.
TEST_F(FolderTreeTest, OpeningGoesDownTheChainAndOpeningAboveClosesIt) {
    FolderNode* docs = Child(*root_, "docs");
    ASSERT_TRUE(app::OpenRow(*docs));
    FolderNode* a = Child(*docs, "a");
    ASSERT_TRUE(app::OpenRow(*a));
    EXPECT_EQ(&app::CurrentFolder(*root_), a);
    EXPECT_EQ(Rows(*root_),
              (std::vector<std::string>{tree_.root() + "@1", "docs@2", "a@3", "deep@4"}));
    // An opened folder's path ends in a slash, unlike the path RowPath gave for the unopened docs
    // row.
    EXPECT_EQ(a->folderPath, tree_.path("docs/a/"));
    EXPECT_EQ(a->picture, app::PictureOpenFolder);
    EXPECT_EQ(Child(*a, "deep")->picture, app::PictureClosedFolder);
    EXPECT_FALSE(app::OpenRow(*a));  // the current folder: nothing happens

    // Open on the root: the chain collapses, the subtree below docs is gone,
    // docs keeps nothing and the root's subfolders stay.
    ASSERT_TRUE(app::OpenRow(*root_));
    EXPECT_EQ(&app::CurrentFolder(*root_), root_.get());
    // docs is still a valid node after the collapse, because the root keeps its subfolders; only
    // what lay below docs is dropped. The pointer a must not be used from here on.
    EXPECT_EQ(docs->isOpen, 0);
    EXPECT_TRUE(docs->subfolders.isEmpty());
    EXPECT_EQ(Rows(*root_), (std::vector<std::string>{tree_.root() + "@1", "alpha@2", "docs@2",
                                                      "link@2", "zeta@2"}));
}

// Starts from new roots that were not listed beforehand, so OpenChainTo has to list each level
// itself. The path may end in a slash or not; the resulting folderPath ends in one both times.
TEST_F(FolderTreeTest, OpenChainToOpensEveryFolderFromTheMountPointDown) {
    std::unique_ptr<FolderNode> root(app::NewRoot(tree_.root()));
    app::OpenChainTo(*root, tree_.path("docs/a/"));
    EXPECT_EQ(app::CurrentFolder(*root).folderPath, tree_.path("docs/a/"));
    EXPECT_EQ(Rows(*root),
              (std::vector<std::string>{tree_.root() + "@1", "docs@2", "a@3", "deep@4"}));
    // Through a link to a folder.
    std::unique_ptr<FolderNode> linked(app::NewRoot(tree_.root()));
    app::OpenChainTo(*linked, tree_.path("link/b"));
    // The path keeps the link's name: it is link/b/, not docs/b/, although both name the same
    // folder.
    EXPECT_EQ(app::CurrentFolder(*linked).folderPath, tree_.path("link/b/"));
}

TEST_F(FolderTreeTest, AFolderThatVanishesOrIsUnreadableOpensEmpty) {
    FolderNode* zeta = Child(*root_, "zeta");
    // The folder goes away after it was listed, so its node is stale. Opening it still succeeds
    // and makes it the current folder, only without subfolders.
    ASSERT_EQ(rmdir(tree_.path("zeta").c_str()), 0);
    ASSERT_TRUE(app::OpenRow(*zeta));
    EXPECT_TRUE(zeta->subfolders.isEmpty());
    EXPECT_EQ(&app::CurrentFolder(*root_), zeta);
    EXPECT_EQ(Rows(*root_), (std::vector<std::string>{tree_.root() + "@1", "zeta@2"}));

    // Going back to the root makes it the current folder again, so that docs is opened from the
    // same starting point as zeta was.
    ASSERT_TRUE(app::OpenRow(*root_));
    FolderNode* docs = Child(*root_, "docs");
    ASSERT_EQ(chmod(tree_.path("docs").c_str(), 0), 0);
    app::OpenRow(*docs);
    // The permissions are restored before anything is checked, so the folder is usable again
    // whatever the expectations find.
    chmod(tree_.path("docs").c_str(), 0755);
    // The superuser can list a folder whatever its permission bits say, so the empty result is
    // only expected for other users.
    if (geteuid() != 0) {
        EXPECT_TRUE(docs->subfolders.isEmpty());
    }
    EXPECT_EQ(&app::CurrentFolder(*root_), docs);
}

// In byte order capitals come before small letters: B is 0x42, C 0x43, a 0x61 and b 0x62, which
// gives B, C, a, b.
TEST(FolderRows, SubfoldersFollowTheChainSortedWithEqualNamesInListingOrder) {
    TestTree tree;
    for (const char* name : {"b", "C", "a", "B"}) tree.folder(name);
    std::unique_ptr<FolderNode> root(app::NewRoot(tree.root()));
    app::ListSubfolders(*root, tree.root());
    // Byte order by default.
    EXPECT_EQ(Rows(*root),
              (std::vector<std::string>{tree.root() + "@1", "B@2", "C@2", "a@2", "b@2"}));
    // A comparison that ignores case counts B and b as equal: they keep the
    // listing's order (B before b).
    const auto ignoringCase = [](const FolderNode& x, const FolderNode& y) {
        // The comparison works like strcmp: negative, zero or positive. Zero for B and b is what
        // puts the keeping of equal names in their order to the test.
        return strcasecmp(x.folderName.c_str(), y.folderName.c_str());
    };
    std::vector<std::string> rows;
    for (const FolderNode* node : app::FillFolderList(*root, ignoringCase))
        rows.push_back(node->folderName);
    EXPECT_EQ(rows, (std::vector<std::string>{tree.root(), "a", "B", "b", "C"}));
}

// A lone 0xE9 byte at the end is not valid UTF-8, a line feed is allowed in a name, and 255 bytes
// is the usual longest name on Linux. Each must survive listing, path building and opening
// unchanged.
TEST(FolderRows, NamesAreBytesWhateverTheyHold) {
    TestTree tree;
    const std::string bad = "caf\xE9";
    const std::string newline = "two\nlines";
    const std::string longest(255, 'n');
    for (const std::string& name : {bad, newline, longest}) tree.folder(name);
    std::unique_ptr<FolderNode> root(app::NewRoot(tree.root()));
    app::ListSubfolders(*root, tree.root());
    ASSERT_EQ(root->subfolders.count(), 3);
    for (const std::string& name : {bad, newline, longest}) {
        FolderNode* node = Child(*root, name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(platform::CanListFolder(app::RowPath(*node)));
        EXPECT_TRUE(app::OpenRow(*node));
        EXPECT_EQ(app::CurrentFolder(*root).folderPath, tree.path(name) + "/");
        // Collapses the chain so that the next name is opened from the root again.
        app::OpenRow(*root);
    }
}

// With true the folder is added bare, with false a comma goes in front. A folder whose own name
// holds a comma is refused, because the list would split it in two: /srv/a,b would read as /srv/a
// and b.
TEST(FolderTreeRules, AddPutsACommaOnlyAfterText) {
    EXPECT_EQ(app::AddedText(true, "/srv/docs/"), "/srv/docs/");
    EXPECT_EQ(app::AddedText(false, "/srv/docs"), ",/srv/docs");
    EXPECT_TRUE(app::FitsFolderList("/srv/docs"));
    EXPECT_FALSE(app::FitsFolderList("/srv/a,b"));
}

// The first text that is not empty wins and comes back as it was given, with no slash added or
// removed.
TEST(FolderTreeRules, OkTakesTheFieldThenTheSelectedRowThenTheCurrentFolder) {
    EXPECT_EQ(app::OkResult("/a,/b", "/c", "/d/"), "/a,/b");
    EXPECT_EQ(app::OkResult("", "/c", "/d/"), "/c");
    EXPECT_EQ(app::OkResult("", "", "/d/"), "/d/");
}

// Empty entries before the first folder are skipped, so two leading commas do no harm.
// FirstFolderOf returns the entry as written, and PickerStartFolder adds the closing slash.
TEST(FolderTreeRules, ThePickerStartsOnTheFirstFolderOfTheFieldWhenItExists) {
    TestTree tree;
    tree.folder("first");
    EXPECT_EQ(app::FirstFolderOf(",," + tree.path("first") + ",/x"), tree.path("first"));
    EXPECT_EQ(app::PickerStartFolder(",," + tree.path("first") + ",/x"), tree.path("first/"));
    const std::string current = platform::FullPath(platform::CurrentFolder());
    // The slash is added only when it is not there yet, as it already is when the current folder
    // is the file system's root.
    const std::string expected = current.back() == '/' ? current : current + "/";
    // Only the first entry counts. When it does not exist, the current folder is used, even though
    // the second entry does exist.
    EXPECT_EQ(app::PickerStartFolder(tree.path("missing") + "," + tree.path("first")), expected);
    EXPECT_EQ(app::PickerStartFolder(""), expected);
}

}  // namespace
