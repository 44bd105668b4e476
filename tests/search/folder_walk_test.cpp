// WalkFolder: listing order, patterns, folder headings and message order.
#include "core/search/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/search/search_worker.h"
#include "search/test_tree.h"

namespace {

using testing_support::DeepChain;
using testing_support::Describe;
using testing_support::FileRecords;
using testing_support::QueueTarget;
using testing_support::RunSearch;
using testing_support::TestTree;
using testing_support::WriteFileAt;

// Runs folder walks over small temporary trees and compares the messages they post, in order, with
// lists written out by hand. Most tests go through a whole search, which ends with a done message
// and a final status; others call WalkFolder directly with a context of their own, to set how many
// folder descriptors it keeps, and see the walk's messages alone. The tree of a hundred thousand
// levels is too large for that comparison, so a checker follows its messages one by one in a child
// process. The last test covers the shortening of long paths in statuses.
TEST(WalkFolder, FilesFirstThenSubfoldersDepthFirstInNameOrder) {
    TestTree tree;
    tree.file("b.txt", "hit");
    tree.file("a.txt", "hit");
    tree.file("c.dat", "hit");
    tree.file("sub/e.txt", "hit");
    tree.file("sub/deeper/f.txt", "hit");
    // A file without a hit still gets a status, but no heading or file record. Its capital letter
    // sorts it before a.txt, so names are compared by their bytes.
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
    // Stops the test here if messages are missing, as end() - 1 and back() below need a list that
    // is not empty.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
    // The last status carries the time taken, which varies, so only its beginning is compared.
    EXPECT_EQ(lines.back().rfind("status Search finished ! (", 0), 0u) << lines.back();
}

TEST(WalkFolder, WithoutSubfoldersOnlyTheTopFolderIsListed) {
    TestTree tree;
    tree.file("a.txt", "hit");
    // This file would be a hit too, so only the switched-off subfolders can keep it out of the
    // result.
    tree.file("sub/e.txt", "hit");
    const auto messages = RunSearch("*", "hit", tree.root(), false);
    const auto files = FileRecords(messages);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->name(), "a.txt");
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
        // The names are copied into strings because the messages live only until this call
        // returns.
        for (const auto* f : FileRecords(messages)) out.push_back(std::string(f->name()));
        return out;
    };
    EXPECT_EQ(names("*.TXT"), (std::vector<std::string>{"README.TXT", "readme.txt"}));
    // The result is ordered by name, not by pattern: " lead.log" matches the second pattern but
    // comes first, as a space sorts before 'R'. The blank after the comma is not part of the
    // pattern.
    EXPECT_EQ(names("*.txt, *.log"),
              (std::vector<std::string>{" lead.log", "README.TXT", "readme.txt"}));
    EXPECT_EQ(names("*.log"), (std::vector<std::string>{" lead.log"}));
    // "*.*" must also find noext, which has no dot at all.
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
    // The text depends on when the file was made, so only its length is checked.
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
    // With at most 4096 hits in a record, 10000 hits arrive as 4096 + 4096 + 1808. The heading
    // comes once, before the first part.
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

// ---------------------------------------------------------------------------
// Trees of any depth

constexpr std::size_t StatusBound = 4096;  // bytes; search::MaxStatusTextBytes
// The three UTF-8 bytes of "…", which is why the code below steps 3 bytes past its position.
constexpr char Ellipsis[] = "\xE2\x80\xA6";

// Whether `text` is the status text of `full`: the path itself, or for a
// longer one than the bound its start, "…" and its end, within the bound.
bool IsStatusOf(const std::string& text, const std::string& full) {
    // The bound is inclusive: a path of exactly 4096 bytes must come back unchanged.
    if (full.size() <= StatusBound) return text == full;
    // A shortened text may stay up to 8 bytes below the bound, which leaves room for cuts between
    // whole characters: 4088 bytes pass, 4087 do not.
    if (text.size() > StatusBound || text.size() + 8 < StatusBound) return false;
    // This finds the first "…", so a path checked here must not have one of its own in the part
    // kept from its start.
    const std::size_t dots = text.find(Ellipsis);
    if (dots == std::string::npos) return false;
    // For a text of 4096 bytes with the "…" at 2046, the tail is 4096 - 2046 - 3 = 2047 bytes. It
    // cannot be longer than `full`, which is longer than the whole text here.
    const std::size_t tail = text.size() - dots - 3;
    return full.compare(0, dots, text, 0, dots) == 0 &&
           full.compare(full.size() - tail, tail, text, dots + 3, tail) == 0;
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    // Listing the folder takes a descriptor itself, and that one is counted. It is in every
    // reading alike, so it cancels out when two readings are compared.
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return 0;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count - 2;  // '.' and '..'
}

// A chain d/d/.../d of `depth` folders in the tree's root with needle.txt at
// level `middle` and at the bottom, and at level `middle` a second subfolder
// e (after d in name order) with needle.txt in it.
struct DeepTreeShape {
    std::size_t depth;
    // At least 1: the checker's loop over the levels starts there, so it would expect no file in
    // the chain for a middle of 0.
    std::size_t middle;
};

// Called for the folders of the chain as DeepChain makes them. Everything is made relative to
// folderFd, since a full path at these depths is far longer than the system accepts in one call.
// folderFd stays open for the caller; only the descriptor of e is closed here.
void MakeDeepLevel(int folderFd, std::size_t level, void* data) {
    const auto& shape = *static_cast<const DeepTreeShape*>(data);
    if (level != shape.middle && level != shape.depth) return;
    WriteFileAt(folderFd, "needle.txt", "a needle\n");
    // The bottom folder gets its file only; the side folder e belongs to the middle level.
    if (level != shape.middle) return;
    mkdirat(folderFd, "e", 0755);
    const int side = openat(folderFd, "e", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    WriteFileAt(side, "needle.txt", "needle\n");
    close(side);
}

// Checks the messages of a search over a DeepChain as they arrive, without
// keeping them (a hundred thousand status texts would not fit in a test's
// memory): the expected order is a list of small steps, their paths made by
// growing and cutting one path text.
class DeepTreeChecker : public search::MessageTarget {
public:
    // Lists every expected message in advance. The walk goes to the bottom of the chain before it
    // returns for e, so the side folder's steps follow all the levels. With depth 100000 and
    // middle 50000 that makes 100013 steps: 100001 folder statuses, 6 steps for the two files in
    // the chain, 4 for e and its file, and the 2 closing messages.
    DeepTreeChecker(const std::string& top, const DeepTreeShape& shape)
        : shape_(shape), top_(top), cursor_(top) {
        steps_.push_back({Kind::folderStatus, 0, false});
        for (std::size_t level = 1; level <= shape.depth; ++level) {
            steps_.push_back({Kind::folderStatus, level, false});
            if (level == shape.middle || level == shape.depth) addFile(level, false);
        }
        steps_.push_back({Kind::folderStatus, shape.middle, true});
        addFile(shape.middle, true);
        steps_.push_back({Kind::done, 0, false});
        steps_.push_back({Kind::finished, 0, false});
        // Read before the worker starts, so that descriptors the test program already has open are
        // not charged to the walk.
        baseDescriptors_ = OpenDescriptors();
    }

    void post(search::Message message) override {
        // Counted even after a fault, so the report can tell how many messages came in all.
        ++received_;
        // The first fault is kept. After one message out of place the following ones would fail
        // too and hide the cause.
        if (!failure_.empty()) return;
        if (next_ >= steps_.size()) {
            failure_ = "a message after the last one expected";
            return;
        }
        // next_ moves on before the check, so the message number reported below is next_ - 1,
        // counted from 0.
        const Step step = steps_[next_++];
        std::string what = check(step, message);
        if (!what.empty()) {
            failure_ = "message " + std::to_string(next_ - 1) + " (level " +
                       std::to_string(step.level) + "): " + what;
        }
    }

    // Empty when every expected message arrived in order, else the first fault.
    std::string verdict() const {
        if (!failure_.empty()) return failure_;
        // Messages that match but stop too early leave failure_ empty, so the number of steps
        // passed has to be compared as well.
        if (next_ != steps_.size()) {
            return "only " + std::to_string(next_) + " of " + std::to_string(steps_.size()) +
                   " messages arrived";
        }
        return {};
    }
    std::size_t received() const { return received_; }
    std::size_t bottomFileLength() const { return bottomFileLength_; }
    std::size_t descriptorsAtBottom() const { return descriptorsAtBottom_; }
    std::size_t baseDescriptors() const { return baseDescriptors_; }

private:
    enum class Kind { folderStatus, fileStatus, heading, file, done, finished };
    struct Step {
        Kind kind;
        std::size_t level;
        bool side;  ///< in folder e of the middle level
    };

    // Each folder with a file in this tree has just the one, so a heading comes before every file
    // record.
    void addFile(std::size_t level, bool side) {
        steps_.push_back({Kind::fileStatus, level, side});
        steps_.push_back({Kind::heading, level, side});
        steps_.push_back({Kind::file, level, side});
    }

    // The path of the chain's folder at `level` (0: the top folder).
    const std::string& chainPath(std::size_t level) {
        // The top path already ends in a slash, so level 1 adds "d" and each further level "/d":
        // level 3 adds "d/d/d", 2 * 3 - 1 = 5 bytes.
        const std::size_t length = level == 0 ? top_.size() : top_.size() + 2 * level - 1;
        // Going one level down appends two bytes at most, where building the path anew would cost
        // up to 200000 bytes for each of the hundred thousand levels.
        while (cursorLevel_ < level) {
            cursor_ += cursorLevel_ == 0 ? "d" : "/d";
            ++cursorLevel_;
        }
        // Cuts the path when the walk goes back up: from level 100000 to 50000 it leaves the top
        // path and 99999 bytes. The reference returned is to cursor_ itself, so the next call
        // changes what it shows.
        cursor_.resize(length);
        cursorLevel_ = level;
        return cursor_;
    }

    std::string folderOf(const Step& step) {
        // A copy, so that adding "/e" does not get into cursor_, which must stay a path of the
        // chain.
        std::string folder = chainPath(step.level);
        if (step.side) folder += "/e";
        return folder;
    }

    std::string check(const Step& step, const search::Message& message) {
        switch (step.kind) {
            case Kind::folderStatus: {
                // The number is checked before the text is used, as only a status is known to
                // carry one.
                if (message.number != search::WM_SEARCH_STATUS) return "not a status";
                // Not one expression: `side ? copy : reference` would copy the path every time.
                const bool matches = step.side ? IsStatusOf(*message.text, folderOf(step))
                                               : IsStatusOf(*message.text, chainPath(step.level));
                if (!matches) return "folder status " + message.text->substr(0, 80);
                return {};
            }
            case Kind::fileStatus: {
                if (message.number != search::WM_SEARCH_STATUS) return "not a file status";
                // While the bottom file is being searched, all levels above it are still
                // unfinished. A walk that held a descriptor for each would show it here.
                if (!step.side && step.level == shape_.depth)
                    descriptorsAtBottom_ = OpenDescriptors();
                if (!IsStatusOf(*message.text, folderOf(step) + "/needle.txt"))
                    return "file status";
                return {};
            }
            case Kind::heading:
                if (message.number != search::WM_SEARCH_RESULT || message.result->isFile)
                    return "not a heading";
                // Unlike the status text, the path in a record is never shortened, so it must
                // equal the full path even at the bottom.
                if (message.result->path != folderOf(step)) return "heading path";
                return {};
            case Kind::file: {
                if (message.number != search::WM_SEARCH_RESULT || !message.result->isFile)
                    return "not a file record";
                const search::FileResult& file = *message.result;
                const std::string folder = folderOf(step);
                if (file.path != folder + "/needle.txt") return "file path";
                if (file.folder() != folder || file.name() != "needle.txt")
                    return "file folder or name";
                if (file.hits.count() != 1) return "hit count " + std::to_string(file.hits.count());
                // For the bottom file this is the top path, 199999 bytes of chain and 11 bytes of
                // "/needle.txt".
                if (!step.side && step.level == shape_.depth) bottomFileLength_ = file.path.size();
                return {};
            }
            case Kind::done: return message.number == search::WM_SEARCH_DONE ? "" : "not done";
            case Kind::finished:
                if (message.number != search::WM_SEARCH_STATUS ||
                    message.text->rfind("Search finished ! (", 0) != 0) {
                    return "not the finished status";
                }
                return {};
        }
        return "unknown step";
    }

    DeepTreeShape shape_;
    std::string top_;
    // Always the chain's path at cursorLevel_; chainPath changes the two together.
    std::string cursor_;
    std::size_t cursorLevel_ = 0;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::size_t received_ = 0;
    // Empty as long as no fault has been found; post and verdict both rely on that.
    std::string failure_;
    std::size_t bottomFileLength_ = 0;
    std::size_t descriptorsAtBottom_ = 0;
    std::size_t baseDescriptors_ = 0;
};

// Runs `check` in a child process and returns what it reports, so that a walk
// that overflows its stack fails the test instead of ending the test program
// (and the tree is removed either way). Empty when the child reported nothing
// and ended normally.
template <typename Check>
std::string InChildProcess(Check check) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        // Each process closes the pipe end it does not use; the child only writes and the parent
        // only reads.
        close(pipeFds[0]);
        const std::string report = check();
        const bool written =
            write(pipeFds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        // _exit ends the child without exit handlers and without destructors for the objects
        // copied by the fork, so the tree is left for the parent to remove. Code 3 marks a report
        // that was not written completely.
        _exit(written ? 0 : 3);
    }
    // Must come before the loop: while the parent holds a writing end itself, read never returns 0
    // and the loop would not end.
    close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    // The pipe is emptied before the child is waited for. The other way round, a child with a
    // report larger than the pipe holds would block in write while the parent waits for it.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A stack overflow shows up here, as the signal that ended the child, even if nothing was
    // reported.
    if (WIFSIGNALED(status))
        report += " the search ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        report += " the search exited with " + std::to_string(WEXITSTATUS(status));
    return report;
}

TEST(WalkFolder, TreeOfAHundredThousandLevelsIsSearchedToItsBottom) {
    const TestTree tree(testing_support::FastTemporaryFolder());
    DeepTreeShape shape{100000, 50000};
    const DeepChain chain(tree.root(), shape.depth, "d", MakeDeepLevel, &shape);
    ASSERT_TRUE(chain.ok()) << "cannot make the deep tree";

    const std::string report = InChildProcess([&]() -> std::string {
        search::JobRequest request;
        request.patternText = "*.txt";
        request.searchText = "needle";
        request.folderText = tree.root();
        search::SearchJob job(request);
        // The error text becomes the child's report and so fails the test in the parent.
        if (!search::PrepareJob(job)) return job.errorText;
        DeepTreeChecker checker(tree.root(), shape);
        {
            search::SearchWorker worker(job, checker);
            worker.start(2);
            // The checker has no lock of its own, so its verdict and counts are read only after
            // the worker has been joined.
            worker.thread().join();
        }
        std::string faults = checker.verdict();
        if (!faults.empty()) faults += " (" + std::to_string(checker.received()) + " messages)";
        // The bottom file's path: the root, 100 000 one-letter names and the file name.
        if (checker.bottomFileLength() != tree.root().size() + 2 * shape.depth - 1 + 11)
            faults += " bottom path of " + std::to_string(checker.bottomFileLength()) + " bytes;";
        // The limit is a constant above the starting count, whatever the depth: a walk whose open
        // descriptors grow with the levels exceeds it long before level 100000.
        if (checker.descriptorsAtBottom() >
            checker.baseDescriptors() + search::DefaultKeptFolders + 3)
            faults += " " + std::to_string(checker.descriptorsAtBottom()) + " descriptors open;";
        return faults;
    });
    EXPECT_EQ(report, "");
}

// A tree with folders of several subfolders at several depths, deep enough
// that a walk keeping one or two descriptors reopens its folders by climbing.
void MakeBranchingTree(const TestTree& tree) {
    tree.file("top.txt", "hit");
    for (const char* branch : {"a", "b", "c"}) {
        std::string folder = branch;
        for (int level = 0; level < 6; ++level) {
            tree.file(folder + "/f" + std::to_string(level) + ".txt", "hit");
            tree.file(folder + "/side" + std::to_string(level) + "/s.txt", "hit");
            tree.folder(folder + "/empty" + std::to_string(level));
            // In name order n lies between the empty and the side folder, so the walk must come
            // back from the whole branch below n to visit the side folder. That return is what
            // makes it reopen folders whose descriptors it gave up.
            folder += "/n";
        }
    }
}

std::vector<std::string> WalkDirectly(const std::string& top, std::size_t keptFolders,
                                      search::MessageTarget* target = nullptr) {
    search::JobRequest request;
    request.patternText = "*.txt";
    request.searchText = "hit";
    request.folderText = top;
    search::SearchJob job(request);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(search::PrepareJob(job)) << job.errorText;
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    const std::atomic<int> cancel{0};
    QueueTarget queue;
    // With a target given, the messages go there, queue stays empty and so does the returned list.
    search::WalkContext context{job, target != nullptr ? *target : queue, cancel, scanner, top};
    context.keptFolders = keptFolders;
    search::WalkFolder(context, top);
    return Describe(queue.take());
}

TEST(WalkFolder, FewKeptDescriptorsGiveTheSameMessages) {
    TestTree tree;
    MakeBranchingTree(tree);
    const auto expected = Describe(RunSearch("*.txt", "hit", tree.root()));
    // Makes sure the comparison covers a walk of real size, and that two lines can be cut off the
    // end below.
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(expected.back().rfind("status Search finished ! (", 0), 0u);
    // The done message and the final status come from the search around the walk; WalkDirectly
    // calls WalkFolder alone and gets neither.
    const std::vector<std::string> walked(expected.begin(), expected.end() - 2);  // no end
    for (std::size_t kept : {1, 2, 3, 32}) {
        EXPECT_EQ(WalkDirectly(tree.root(), kept), walked) << kept << " kept";
    }
}

// Moves folder a/b out of a when the walk reaches a/b/c, so that climbing
// from c no longer leads to a.
class MovingTarget : public QueueTarget {
public:
    explicit MovingTarget(const TestTree& tree) : tree_(tree) {}
    void post(search::Message message) override {
        // The text is read before the message is moved on below. The walk waits inside post
        // meanwhile, so the folder has been moved before it goes on from c.
        if (message.number == search::WM_SEARCH_STATUS && *message.text == tree_.path("a/b/c")) {
            moved_ = std::rename(tree_.path("a/b").c_str(), tree_.path("moved").c_str()) == 0;
        }
        QueueTarget::post(std::move(message));
    }
    bool moved() const { return moved_; }

private:
    const TestTree& tree_;
    bool moved_ = false;
};

TEST(WalkFolder, FolderReopenedAfterAMoveIsFoundByItsPath) {
    TestTree tree;
    tree.file("a/b/c/d/x.txt", "hit");
    // y sorts after b, so the walk needs folder a again after it has been through the moved
    // branch.
    tree.file("a/y/y.txt", "hit");
    MovingTarget target(tree);
    search::JobRequest request;
    request.patternText = "*.txt";
    request.searchText = "hit";
    request.folderText = tree.root();
    search::SearchJob job(request);
    ASSERT_TRUE(search::PrepareJob(job)) << job.errorText;
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    const std::atomic<int> cancel{0};
    search::WalkContext context{job, target, cancel, scanner, tree.root()};
    // With one descriptor kept, that of a is given up on the way down to d and a has to be opened
    // again.
    context.keptFolders = 1;
    search::WalkFolder(context, tree.root());
    // Without this check the test could pass although the rename failed and nothing had moved.
    ASSERT_TRUE(target.moved());
    const auto messages = target.take();
    std::vector<std::string> files;
    for (const auto* file : FileRecords(messages)) files.push_back(file->path);
    // d was opened from c, so x.txt is found in its old place; a is reopened
    // by its path, as climbing from c now leads to the root instead.
    EXPECT_EQ(files,
              (std::vector<std::string>{tree.path("a/b/c/d/x.txt"), tree.path("a/y/y.txt")}));
}

TEST(WalkFolder, MountPointsOfAWholeComputerSearchAreLeftToTheirOwnWalk) {
    TestTree tree;
    tree.file("a.txt", "hit");
    tree.file("mnt/m.txt", "hit");
    tree.file("sub/mnt/n.txt", "hit");
    tree.file("sub/s.txt", "hit");
    search::JobRequest request;
    request.patternText = "*.txt";
    request.searchText = "hit";
    request.folderText = tree.root();
    request.wholeComputer = true;
    search::SearchJob job(request);
    ASSERT_TRUE(search::PrepareJob(job)) << job.errorText;
    // Replaces whatever list the job had. These are ordinary folders on the same file system, so
    // only this list can make the walk leave them out, at the top and further down.
    job.mountPoints = {tree.path("mnt/"), tree.path("sub/mnt/")};
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    const std::atomic<int> cancel{0};
    for (std::size_t kept : {1, 32}) {
        // A new queue for each round, so that the messages of the two walks do not mix; the job
        // and scanner are shared by both.
        QueueTarget target;
        search::WalkContext context{job, target, cancel, scanner, tree.root()};
        context.keptFolders = kept;
        search::WalkFolder(context, tree.root());
        const std::string r = tree.root();
        // Neither mnt folder appears at all: no status, no heading and no file.
        const std::vector<std::string> expected = {
            "status " + r,          "status " + r + "a.txt",
            "heading " + r,         "file " + r + "a.txt (1 hits)",
            "status " + r + "sub",  "status " + r + "sub/s.txt",
            "heading " + r + "sub", "file " + r + "sub/s.txt (1 hits)",
        };
        EXPECT_EQ(Describe(target.take()), expected) << kept << " kept";
    }
}

TEST(StatusText, LongPathsKeepTheirStartAndEndWithinTheBound) {
    // Ties the number used in this test to the real bound, so that a change of one without the
    // other is noticed.
    EXPECT_EQ(search::MaxStatusTextBytes, StatusBound);
    const std::string exact(StatusBound, 'x');
    EXPECT_EQ(search::StatusText(exact), exact);
    // Each repeat adds 1 + 2 + 3 = 6 bytes, so most positions lie inside a character and a
    // careless cut would split one. The path grows to 12288 bytes, then gets its 8-byte ending.
    std::string path = "/start";
    while (path.size() < 3 * StatusBound) path += "/\xC3\xA4\xE2\x82\xAC";  // ä€
    path += "/end.txt";
    const std::string text = search::StatusText(path);
    EXPECT_TRUE(IsStatusOf(text, path)) << text.size();
    EXPECT_LE(text.size(), StatusBound);
    EXPECT_EQ(text.rfind("/start/", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 8), "/end.txt");
    // No character is cut: every byte after the "…" that starts a sequence does.
    const std::size_t dots = text.find(Ellipsis);
    ASSERT_NE(dots, std::string::npos);
    // Continuation bytes have the form 10xxxxxx, so this fails if the tail starts in the middle of
    // a character.
    EXPECT_NE(static_cast<unsigned char>(text[dots + 3]) & 0xC0, 0x80);
    // Lead bytes have the form 11xxxxxx: 0xC3 just before the "…" would fail, while 0xA4, the
    // second byte of ä, passes.
    EXPECT_NE(static_cast<unsigned char>(text[dots - 1]) & 0xC0, 0xC0);  // no lead byte left alone
}

}  // namespace
