// The engine on hostile input: special files, links, unreadable entries,
// files that change while they are read, huge and odd files and names.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "core/search/content_scanner.h"
#include "core/search/folder_walk.h"
#include "core/search/search_worker.h"
#include "platform/file_system.h"
#include "search/hit_support.h"
#include "search/test_tree.h"
#include "search/unprivileged.h"

namespace {

using testing_support::Describe;
using testing_support::FileRecords;
using testing_support::Hit;
using testing_support::HitsOf;
using testing_support::QueueTarget;
using testing_support::RunUnprivileged;
using testing_support::TestTree;

constexpr int GuardMs = 60000;
constexpr std::int64_t GiB = std::int64_t{1} << 30;
const std::string ErrorText = "Error during Reading !";

// ---------------------------------------------------------------------------
// Helpers

// A whole search on a worker thread that fails the test instead of hanging:
// after GuardMs it calls `unblock` (which frees an open stuck on a FIFO),
// cancels the search and reports the hang.
std::vector<search::Message> GuardedSearch(const std::string& patterns, const std::string& text,
                                           const std::string& folders,
                                           const std::function<void()>& unblock = {},
                                           int threads = 1) {
    search::JobRequest request;
    request.patternText = patterns;
    request.searchText = text;
    request.folderText = folders;
    search::SearchJob job(request);
    if (!search::PrepareJob(job)) {
        ADD_FAILURE() << "PrepareJob: " << job.errorText;
        return {};
    }
    QueueTarget target;
    search::SearchWorker worker(job, target);
    worker.params().threads = threads;
    worker.start(2);
    if (!target.waitFor(search::WM_SEARCH_DONE, GuardMs)) {
        ADD_FAILURE() << "the search of " << folders << " did not end";
        if (unblock) unblock();
        worker.params().cancelFlag.store(1);
    }
    worker.thread().join();
    return target.take();
}

std::vector<std::string> ListedPaths(const std::vector<search::Message>& messages) {
    std::vector<std::string> paths;
    for (const search::FileResult* f : FileRecords(messages)) paths.push_back(f->path);
    return paths;
}

bool EndedNormally(const std::vector<search::Message>& messages) {
    return !messages.empty() && messages.back().number == search::WM_SEARCH_STATUS &&
           messages.back().text->rfind("Search finished ! (", 0) == 0;
}

// The one file record of a search that must list exactly one file.
const search::FileResult* OnlyFile(const std::vector<search::Message>& messages) {
    const auto files = FileRecords(messages);
    EXPECT_EQ(files.size(), 1u) << ::testing::PrintToString(ListedPaths(messages));
    return files.size() == 1 ? files[0] : nullptr;
}

// Writes `bytes` at `offset` of an existing file.
void WriteAt(const std::string& path, std::int64_t offset, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// Makes `path` a sparse file of `size` bytes. Empty on success, else why not.
std::string MakeSparseFile(const std::string& path, std::int64_t size) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot create it: ") + std::strerror(errno);
    if (ftruncate(fd, size) != 0) {
        const std::string reason = std::string("ftruncate refused: ") + std::strerror(errno);
        close(fd);
        return reason;
    }
    struct stat st;
    fstat(fd, &st);
    close(fd);
    if (static_cast<std::int64_t>(st.st_blocks) * 512 > 64 * 1024 * 1024) {
        unlink(path.c_str());
        return "the file system does not keep files sparse";
    }
    return {};
}

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reports which entries of a folder are opened while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool active() const { return fd_ >= 0; }

    std::set<std::string> openedNames() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t pos = 0; pos < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
                if (event->len > 0) names.insert(event->name);
                pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_ = -1;
};

// Frees whoever blocks opening a FIFO for reading.
void OpenFifoForWriting(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
}

// One line per listed file: its path and its hits ("@offset" or "error: text").
std::string DescribeFiles(const std::vector<search::Message>& messages) {
    std::string text;
    for (const search::FileResult* f : FileRecords(messages)) {
        text += f->path + ":";
        for (const search::SearchHit* h : f->hits) {
            text += h->isError() ? " error: " + std::string(h->lineText())
                                 : " @" + std::to_string(h->offset);
        }
        text += "\n";
    }
    if (!EndedNormally(messages)) text += "(the search did not end normally)\n";
    return text;
}

// A scanner for one folder, to drive reads of single files by hand.
struct DirectScanner {
    DirectScanner(const std::string& folder, const std::string& text)
        : job(Request(folder, text)), compiled(job), scanner(compiled) {
        folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~DirectScanner() {
        if (folderFd >= 0) close(folderFd);
    }

    static search::JobRequest Request(const std::string& folder, const std::string& text) {
        search::JobRequest request;
        request.patternText = "*";
        request.searchText = text;
        request.folderText = folder;
        request.caseSensitive = true;
        return request;
    }

    // Scans `name`; with `batchLimit` the hits are handed to `onBatch` in
    // parts and then dropped (only their count and the last one are kept).
    bool scan(const std::string& name, search::FileResult& file, std::size_t batchLimit = 0,
              std::function<void(search::FileResult&)> onBatch = {}) {
        search::ScanContext context;
        context.folderFd = folderFd;
        context.name = name;
        if (batchLimit != 0) {
            context.hitBatchLimit = batchLimit;
            context.flushHits = [onBatch](search::FileResult& part) {
                if (onBatch) onBatch(part);
                part.clearHits();
            };
        }
        const bool listed = scanner.scan(file, cancel, context);
        fileData = context.fileData;
        fileDataKnown = context.fileDataKnown;
        return listed;
    }

    search::SearchJob job;
    search::CompiledSearch compiled;
    search::FileScanner scanner;
    std::atomic<int> cancel{0};
    int folderFd = -1;
    platform::FileData fileData;
    bool fileDataKnown = false;
};

// Counts hits handed over in parts and checks that they come in file order
// with no gap: hit i lies at offset i * lineLength on line i + 1.
struct PartCounter {
    std::int64_t lineLength;
    std::int64_t count = 0;
    bool inOrder = true;

    void take(const search::FileResult& part) {
        for (const search::SearchHit* h : part.hits) {
            if (h->isError() || h->offset != count * lineLength || h->line != count + 1) {
                inOrder = false;
            }
            ++count;
        }
    }
};

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// ---------------------------------------------------------------------------
// Entries that are not regular files

enum class SpecialKind { fifo, socket, device };

std::string KindName(SpecialKind kind) {
    switch (kind) {
        case SpecialKind::fifo: return "Fifo";
        case SpecialKind::socket: return "Socket";
        case SpecialKind::device: return "DeviceNode";
    }
    return "?";
}

class SpecialFileInTree : public ::testing::TestWithParam<SpecialKind> {
protected:
    // Makes the entry; empty on success, else the reason it cannot be made.
    std::string make(const std::string& path, int& keepOpen) {
        switch (GetParam()) {
            case SpecialKind::fifo:
                if (mkfifo(path.c_str(), 0644) != 0)
                    return std::string("mkfifo: ") + std::strerror(errno);
                return {};
            case SpecialKind::socket: {
                keepOpen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                if (path.size() >= sizeof address.sun_path) return "the socket path is too long";
                std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                if (keepOpen < 0 ||
                    bind(keepOpen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    return std::string("bind: ") + std::strerror(errno);
                }
                listen(keepOpen, 1);
                return {};
            }
            case SpecialKind::device:
                // The node of /dev/zero: endless zeros if it were ever read.
                if (mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
                    return std::string("making a device node is not permitted here: ") +
                           std::strerror(errno);
                }
                return {};
        }
        return "unknown kind";
    }
};

TEST_P(SpecialFileInTree, IsNeverOpenedNorListed) {
    TestTree tree;
    tree.file("plain.txt", "hit\n");
    int keepOpen = -1;
    const std::string special = tree.path("special.txt");
    const std::string reason = make(special, keepOpen);
    if (!reason.empty()) {
        if (keepOpen >= 0) close(keepOpen);
        GTEST_SKIP() << reason;
    }
    OpenWatch watch(tree.root());
    ASSERT_TRUE(watch.active()) << "inotify is not available";
    // Once searching for the text and once listing every matching file.
    for (const std::string text : {"hit", ""}) {
        const auto messages =
            GuardedSearch("*.txt", text, tree.root(), [&] { OpenFifoForWriting(special); });
        EXPECT_TRUE(EndedNormally(messages)) << "text '" << text << "'";
        EXPECT_EQ(ListedPaths(messages), std::vector<std::string>{tree.path("plain.txt")})
            << "text '" << text << "'";
    }
    const std::set<std::string> opened = watch.openedNames();
    EXPECT_EQ(opened.count("special.txt"), 0u);
    EXPECT_EQ(opened.count("plain.txt"), 1u) << "the watch saw no open at all";
    if (keepOpen >= 0) close(keepOpen);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileInTree,
                         ::testing::Values(SpecialKind::fifo, SpecialKind::socket,
                                           SpecialKind::device),
                         [](const auto& info) { return KindName(info.param); });

// A regular file swapped for something else after the listing: the open
// through the folder refuses it at once.
TEST(SwappedAfterListing, OpenRegularFileRefusesWithoutBlocking) {
    TestTree tree;
    tree.file("plain", "hit");
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        const char* linkTarget;  // nullptr: the FIFO itself
    } cases[] = {
        {"fifo", nullptr},
        {"link-to-fifo", "fifo"},
        {"link-to-file", "plain"},
        {"link-to-dev-zero", "/dev/zero"},
        {"dangling-link", "missing"},
    };
    const int folder = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const Case& c : cases) {
        if (c.linkTarget) {
            ASSERT_EQ(symlink(c.linkTarget, tree.path(c.name).c_str()), 0);
        }
        auto opened = std::async(std::launch::async, [&] {
            platform::FileData data;
            platform::FileErrorCause cause = platform::FileErrorCause::none;
            const int fd = platform::OpenRegularFile(folder, c.name, data, cause);
            if (fd >= 0) platform::CloseFile(fd);
            return std::make_pair(fd, cause);
        });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the open blocks";
            OpenFifoForWriting(tree.path("fifo"));
        }
        const auto [fd, cause] = opened.get();
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(cause, platform::FileErrorCause::invalidFile) << c.name;
    }
    close(folder);
}

TEST(SwappedAfterListing, ScanOfAFileTurnedFifoEndsWithoutContentHits) {
    TestTree tree;
    tree.file("f.txt", "hit\n");
    platform::FolderListing listing;
    ASSERT_TRUE(listing.open(tree.root(), true));
    ASSERT_EQ(listing.entries().size(), 1u);
    ASSERT_EQ(listing.entries()[0].kind, platform::EntryKind::regularFile);
    ASSERT_EQ(unlink(tree.path("f.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.path("f.txt").c_str(), 0644), 0);

    search::JobRequest request = DirectScanner::Request(tree.root(), "hit");
    search::SearchJob job(request);
    search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
    std::atomic<int> cancel{0};
    auto scanned = std::async(std::launch::async, [&] {
        search::ScanContext context;
        context.folderFd = listing.descriptor();
        context.name = "f.txt";
        return scanner.scan(*file, cancel, context);
    });
    if (scanned.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan blocks on the FIFO";
        OpenFifoForWriting(tree.path("f.txt"));
    }
    scanned.get();
    for (const search::SearchHit* h : file->hits) EXPECT_TRUE(h->isError()) << h->offset;
}

// What takes the place of a listed file is refused with the error hit, as at
// its open, however it reads: a FIFO holding the search text, a device of
// endless zeros.
TEST(SwappedAfterListing, FifoOrDeviceInAFilesPlaceIsListedWithTheErrorHitOnly) {
    enum class Kind { fifoWithText, zeroDevice };
    for (const Kind kind : {Kind::fifoWithText, Kind::zeroDevice}) {
        TestTree tree;
        const std::string path = tree.path("f.txt");
        int writer = -1;
        if (kind == Kind::fifoWithText) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            // Read and write: the FIFO has a writer, and the text waits in it.
            writer = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(writer, 0) << std::strerror(errno);
            ASSERT_EQ(write(writer, "hit\n", 4), 4);
        } else if (mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
            continue;  // making a device node is not permitted here
        }
        DirectScanner direct(tree.root(), "hit");
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
        auto scanned = std::async(std::launch::async, [&] { return direct.scan("f.txt", *file); });
        ASSERT_EQ(scanned.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the scan blocks";
        EXPECT_TRUE(scanned.get());
        ASSERT_EQ(file->hits.count(), 1);
        EXPECT_TRUE(file->hits.last()->isError());
        EXPECT_FALSE(file->lineCountKnown);
        if (writer >= 0) close(writer);
    }
}

// ---------------------------------------------------------------------------
// Links inside the tree are never followed

TEST(LinksInTree, LoopsAndLinksToDevicesAreNotFollowed) {
    TestTree tree;
    tree.file("real.txt", "hit\n");
    tree.file("sub/real.txt", "hit\n");
    ASSERT_EQ(symlink("b.txt", tree.path("a.txt").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", tree.path("b.txt").c_str()), 0);
    ASSERT_EQ(symlink("..", tree.path("sub/up").c_str()), 0);
    ASSERT_EQ(symlink(".", tree.path("sub/self").c_str()), 0);
    ASSERT_EQ(symlink("../sub", tree.path("sub/again").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", tree.path("zero.txt").c_str()), 0);
    ASSERT_EQ(symlink("real.txt", tree.path("copy.txt").c_str()), 0);
    const std::vector<std::string> expected = {tree.path("real.txt"), tree.path("sub/real.txt")};
    for (const std::string text : {"hit", ""}) {
        const auto messages = GuardedSearch("*", text, tree.root());
        EXPECT_TRUE(EndedNormally(messages)) << "text '" << text << "'";
        EXPECT_EQ(ListedPaths(messages), expected) << "text '" << text << "'";
        for (const std::string& line : Describe(messages)) {
            EXPECT_EQ(line.find("/up"), std::string::npos) << line;
            EXPECT_EQ(line.find("/self"), std::string::npos) << line;
            EXPECT_EQ(line.find("/again"), std::string::npos) << line;
        }
    }
}

// ---------------------------------------------------------------------------
// Entries the user may not read

// Every result in order: a heading as its path, a record as DescribeFiles
// gives it, with "folder" for a folder that could not be opened.
std::string DescribeResults(const std::vector<search::Message>& messages) {
    std::string text;
    for (const search::Message& m : messages) {
        if (m.number != search::WM_SEARCH_RESULT) continue;
        const search::FileResult& f = *m.result;
        if (!f.isFile) {
            text += "heading " + f.path + "\n";
            continue;
        }
        text += f.path + (f.folderError ? " folder " + std::string(f.name()) : "") + ":";
        for (const search::SearchHit* h : f.hits) {
            text += h->isError() ? " error: " + std::string(h->lineText())
                                 : " @" + std::to_string(h->offset);
        }
        text += "\n";
    }
    if (!EndedNormally(messages)) text += "(the search did not end normally)\n";
    return text;
}

// A folder that may not be listed (mode 000) or only passed through (111) is
// a row of its own at its place, under its own heading, its hit the error;
// its siblings are walked. On one thread and on several alike.
TEST(Permissions, UnreadableFolderIsAnErrorAtItsPlaceAndItsSiblingsAreWalked) {
    TestTree tree;
    tree.file("a/x.txt", "hit");
    tree.file("b-locked/y.txt", "hit");
    tree.file("b-locked/inner/z.txt", "hit");
    tree.file("c/z.txt", "hit");
    tree.file("d-passed/w.txt", "hit");
    ASSERT_EQ(chmod(tree.path("b-locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.path("d-passed").c_str(), 0111), 0);
    const auto error = [&](const std::string& name) {
        return tree.path(name) + " folder " + name + ": error: Cannot open folder " +
               tree.path(name) + " : " + std::strerror(EACCES) + "\n";
    };
    const std::string expected = "heading " + tree.path("a") + "\n" + tree.path("a/x.txt") +
                                 ": @0\n" + "heading " + tree.path("b-locked") + "\n" +
                                 error("b-locked") + "heading " + tree.path("c") + "\n" +
                                 tree.path("c/z.txt") + ": @0\n" + "heading " +
                                 tree.path("d-passed") + "\n" + error("d-passed");
    for (const int threads : {1, 3}) {
        std::string skipReason;
        const std::string listed = RunUnprivileged(
            tree,
            [&] { return DescribeResults(GuardedSearch("*", "hit", tree.root(), {}, threads)); },
            skipReason);
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        EXPECT_EQ(listed, expected) << threads << " threads";
    }
}

TEST(Permissions, UnreadableFileIsListedWithTheErrorHit) {
    TestTree tree;
    tree.file("a.txt", "hit");
    tree.file("secret.txt", "hit");
    tree.file("z.txt", "hit");
    ASSERT_EQ(chmod(tree.path("secret.txt").c_str(), 0), 0);
    std::string skipReason;
    const std::string listed = RunUnprivileged(
        tree, [&] { return DescribeFiles(GuardedSearch("*", "hit", tree.root())); }, skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    EXPECT_EQ(listed, tree.path("a.txt") + ": @0\n" + tree.path("secret.txt") +
                          ": error: " + ErrorText + "\n" + tree.path("z.txt") + ": @0\n");
}

// ---------------------------------------------------------------------------
// Files that change between the listing and the read, or during it

TEST(ChangingFiles, FileThatVanishedAfterListingGivesNoContentHit) {
    TestTree tree;
    tree.file("gone.txt", "hit\n");
    DirectScanner direct(tree.root(), "hit");
    ASSERT_EQ(unlink(tree.path("gone.txt").c_str()), 0);
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "gone.txt"));
    const bool listed = direct.scan("gone.txt", *file);
    // It may be listed, but only as a file that could not be read.
    for (const search::SearchHit* h : file->hits) EXPECT_TRUE(h->isError());
    if (listed) {
        EXPECT_EQ(file->hits.count(), 1);
    }
}

TEST(ChangingFiles, FileThatShrankAfterListingGivesTheHitsItStillHolds) {
    struct Case {
        std::int64_t newSize;
        std::vector<std::int64_t> offsets;
    } cases[] = {{10, {0, 4}}, {3, {0}}, {2, {}}, {0, {}}};
    for (const Case& c : cases) {
        TestTree tree;
        tree.file("f.txt", Repeat("hit\n", 1000));
        DirectScanner direct(tree.root(), "hit");
        ASSERT_EQ(truncate(tree.path("f.txt").c_str(), c.newSize), 0);
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
        const bool listed = direct.scan("f.txt", *file);
        std::vector<std::int64_t> offsets;
        for (const search::SearchHit* h : file->hits) offsets.push_back(h->offset);
        EXPECT_EQ(offsets, c.offsets) << "cut to " << c.newSize;
        EXPECT_EQ(listed, !c.offsets.empty()) << "cut to " << c.newSize;
        // A file that is listed carries its size; one that is not needs none.
        if (listed) {
            EXPECT_TRUE(direct.fileDataKnown) << "cut to " << c.newSize;
            EXPECT_EQ(direct.fileData.size, c.newSize);
        }
    }
}

// The cut is made from the scanner's own hand-over of the first hits, so it
// falls at a known point of the read: the hits of what is left all arrive.
TEST(ChangingFiles, FileCutShortWhileReadKeepsTheHitsBeforeTheCut) {
    TestTree tree;
    const std::int64_t fullSize = 8 << 20;
    const std::int64_t cutSize = 1 << 20;
    tree.file("f.txt", Repeat("hit\n", fullSize / 4));
    DirectScanner direct(tree.root(), "hit");
    PartCounter counter{4};
    bool cut = false;
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
    direct.scan("f.txt", *file, 1000, [&](search::FileResult& part) {
        counter.take(part);
        if (!cut) cut = truncate(tree.path("f.txt").c_str(), cutSize) == 0;
    });
    counter.take(*file);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(counter.inOrder);
    EXPECT_EQ(counter.count, cutSize / 4);
    EXPECT_TRUE(file->lineCountKnown);
    EXPECT_EQ(file->lineCount, cutSize / 4);
}

// Here another thread cuts the file at a moment the scan does not know.
TEST(ChangingFiles, FileCutShortByAnotherThreadKeepsAGaplessStart) {
    TestTree tree;
    const std::int64_t fullSize = 32 << 20;
    tree.file("f.txt", Repeat("hit\n", fullSize / 4));
    DirectScanner direct(tree.root(), "hit");
    PartCounter counter{4};
    std::thread cutter;
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
    direct.scan("f.txt", *file, 1000, [&](search::FileResult& part) {
        counter.take(part);
        if (!cutter.joinable()) {
            cutter = std::thread([&] { EXPECT_EQ(truncate(tree.path("f.txt").c_str(), 4096), 0); });
        }
    });
    counter.take(*file);
    ASSERT_TRUE(cutter.joinable());
    cutter.join();
    EXPECT_TRUE(counter.inOrder);
    EXPECT_GE(counter.count, 1000);
    EXPECT_LE(counter.count, fullSize / 4);
}

// Another thread keeps appending from the moment the file is open: the scan
// reads what the file held then and ends.
TEST(ChangingFiles, FileGrowingWhileReadStillEnds) {
    TestTree tree;
    const std::int64_t size = 4 << 20;
    tree.file("f.txt", Repeat("hit\n", size / 4));
    DirectScanner direct(tree.root(), "hit");
    PartCounter counter{4};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> appended{0};
    std::thread grower;
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f.txt"));
    direct.scan("f.txt", *file, 1000, [&](search::FileResult& part) {
        counter.take(part);
        if (grower.joinable()) return;
        grower = std::thread([&] {
            const std::string chunk = Repeat("hit\n", 16 * 1024);
            const int fd = open(tree.path("f.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            // At most 64 MiB, so that a scan that follows the growth still ends.
            while (!stop && appended < (64 << 20)) {
                if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                    break;
                appended += static_cast<std::int64_t>(chunk.size());
            }
            close(fd);
        });
        // Let the file grow by some blocks before the scan reads on.
        while (appended < (1 << 20)) std::this_thread::yield();
    });
    stop = true;
    ASSERT_TRUE(grower.joinable());
    grower.join();
    counter.take(*file);
    EXPECT_GT(appended.load(), 0);
    EXPECT_TRUE(counter.inOrder);
    EXPECT_EQ(counter.count, size / 4);
}

// ---------------------------------------------------------------------------
// Huge files and odd bytes

TEST(HugeFiles, SparseFileOfTwoGibibytesWithoutLineEndKeepsMemoryFlat) {
    TestTree tree;
    const std::string path = tree.path("sparse.bin");
    const std::string reason = MakeSparseFile(path, 2 * GiB);
    if (!reason.empty()) GTEST_SKIP() << reason;
    WriteAt(path, 0, "needle");
    WriteAt(path, GiB - 3, "needle");      // across a block boundary
    WriteAt(path, 2 * GiB - 6, "needle");  // the file's last bytes
    const long before = PeakResidentKb();
    const auto messages = GuardedSearch("*", "needle", tree.root());
    const long grownKb = PeakResidentKb() - before;
    EXPECT_LT(grownKb, 100 * 1024);
    const search::FileResult* file = OnlyFile(messages);
    ASSERT_NE(file, nullptr);
    const std::string zeros(255, '\0');
    EXPECT_EQ(HitsOf(*file), (std::vector<Hit>{{0, 1, 0, 6, "needle"},
                                               {GiB - 3, 1, 255, 261, zeros + "needle"},
                                               {2 * GiB - 6, 1, 255, 261, zeros + "needle"}}));
    EXPECT_EQ(file->size, 2 * GiB);
    EXPECT_EQ(file->lineCount, 0);
}

// Offsets beyond 2^31 and 2^32 are exact, and so is the 64-bit size. Line
// numbers beyond 2^31 would need that many line feeds, too slow to write and
// read here; a few thousand placed before the hits check the count instead.
TEST(HugeFiles, SparseFileOfFiveGibibytesKeepsOffsetsLinesAndSizeExact) {
    TestTree tree;
    const std::string path = tree.path("sparse.bin");
    const std::string reason = MakeSparseFile(path, 5 * GiB);
    if (!reason.empty()) GTEST_SKIP() << reason;
    WriteAt(path, 4096, std::string(3000, '\n'));
    WriteAt(path, 2 * GiB - 2, "needle");  // across 2^31
    WriteAt(path, 2 * GiB + 4096, std::string(2000, '\n'));
    WriteAt(path, 4 * GiB - 3, "needle");  // across 2^32
    WriteAt(path, 4 * GiB + (1 << 20) + 1, "needle");
    WriteAt(path, 5 * GiB - 6, "needle");
    const auto messages = GuardedSearch("*", "needle", tree.root());
    const search::FileResult* file = OnlyFile(messages);
    ASSERT_NE(file, nullptr);
    const std::string text = std::string(255, '\0') + "needle";
    EXPECT_EQ(HitsOf(*file), (std::vector<Hit>{{2 * GiB - 2, 3001, 255, 261, text},
                                               {4 * GiB - 3, 5001, 255, 261, text},
                                               {4 * GiB + (1 << 20) + 1, 5001, 255, 261, text},
                                               {5 * GiB - 6, 5001, 255, 261, text}}));
    EXPECT_EQ(file->size, 5 * GiB);
    EXPECT_EQ(file->lineCount, 5000);
}

// Zero bytes at the start and around the first block boundary (32768): a
// kept text ends at the first zero byte from the hit on, and keeps the zero
// bytes before the hit.
TEST(OddBytes, ZeroBytesAroundTheBlockBoundaryCutTheKeptTextAfterTheHit) {
    std::string bytes(33000, '.');
    bytes[0] = '\0';
    bytes.replace(1, 6, "key-a\n");  // line 1 ends at 6
    bytes[32500] = '\n';             // line 3 starts at 32501
    bytes.replace(32764, 3, "key");  // right before the zero bytes
    bytes[32767] = bytes[32768] = bytes[32769] = '\0';
    bytes.replace(32770, 5, "key!\n");  // right after them; line 4 starts at 32775
    bytes.replace(32900, 3, "key");
    bytes[32950] = '\0';
    TestTree tree;
    tree.file("zeros.bin", bytes);
    const search::FileResult* file = nullptr;
    const auto messages = GuardedSearch("*", "key", tree.root());
    file = OnlyFile(messages);
    ASSERT_NE(file, nullptr);
    const std::vector<Hit> expected = {
        {1, 1, 1, 4, std::string("\0key-a", 6)},
        {32764, 3, 255, 258, std::string(255, '.') + "key"},
        {32770, 3, 255, 258, bytes.substr(32515, 32774 - 32515)},
        {32900, 4, 125, 128, bytes.substr(32775, 32950 - 32775)},
    };
    EXPECT_EQ(HitsOf(*file), expected);
    EXPECT_EQ(expected[2].text.substr(249, 6), std::string("key\0\0\0", 6));
}

// Lines far longer than a block: the kept text is the 255 bytes before the
// hit and 256 from it, wherever the hit falls relative to the blocks.
TEST(OddBytes, HitsInLinesOfAHundredThousandBytes) {
    constexpr std::int64_t LineLength = 100000;
    std::string line;
    for (std::int64_t i = 0; i < LineLength; ++i) line += static_cast<char>('0' + i % 10);
    const std::vector<std::int64_t> positions = {300, 32766, 50000, 65540, 99000};
    for (std::int64_t p : positions) line.replace(static_cast<std::size_t>(p), 3, "key");
    std::string bytes;
    for (int n = 0; n < 3; ++n) bytes += line + "\n";
    TestTree tree;
    tree.file("long.txt", bytes);
    const auto messages = GuardedSearch("*", "key", tree.root());
    const search::FileResult* file = OnlyFile(messages);
    ASSERT_NE(file, nullptr);
    std::vector<Hit> expected;
    for (std::int64_t n = 0; n < 3; ++n) {
        for (std::int64_t p : positions) {
            expected.push_back({n * (LineLength + 1) + p, n + 1, 255, 258,
                                line.substr(static_cast<std::size_t>(p - 255), 511)});
        }
    }
    EXPECT_EQ(HitsOf(*file), expected);
}

// ---------------------------------------------------------------------------
// Names and paths

TEST(OddNames, NamesThatAreNotUtf8OrHoldLineFeedsKeepTheirBytes) {
    TestTree tree;
    const std::vector<std::string> names = {"bad\xff\xfe.txt", "line\nfeed.txt",
                                            "dir\x80\n/inner\xe4.txt"};
    for (const std::string& name : names) tree.file(name, "hit");
    const auto messages = GuardedSearch("*.txt", "hit", tree.root());
    std::vector<std::string> listed;
    for (const search::FileResult* f : FileRecords(messages)) listed.push_back(f->path);
    // In byte order of the names, each folder's files before its subfolders.
    EXPECT_EQ(listed, (std::vector<std::string>{tree.path(names[0]), tree.path(names[1]),
                                                tree.path(names[2])}));
    std::vector<std::string> headings;
    for (const auto& m : messages) {
        if (m.number == search::WM_SEARCH_RESULT && !m.result->isFile)
            headings.push_back(m.result->path);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{tree.root(), tree.path("dir\x80\n")}));
    // A pattern with a byte that is not UTF-8 matches it as it is.
    EXPECT_EQ(ListedPaths(GuardedSearch("*\xff*", "", tree.root())),
              std::vector<std::string>{tree.path(names[0])});
}

// Removes everything below the folder open as `fd`, through descriptors, so
// that paths longer than the system's limit go too.
void RemoveContentsAt(int fd) {
    const int listFd = dup(fd);
    DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (folder == nullptr) {
        if (listFd >= 0) close(listFd);
        return;
    }
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.emplace_back(name, entry->d_type == DT_DIR);
    }
    closedir(folder);
    for (const auto& [name, isFolder] : entries) {
        if (isFolder) {
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0) {
                RemoveContentsAt(child);
                close(child);
            }
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0);
        }
    }
}

TEST(OddNames, FileDeeperThanTheSystemPathLimitIsFoundWithItsFullPath) {
    TestTree tree;
    struct Cleanup {
        const TestTree& tree;
        ~Cleanup() {
            const int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                RemoveContentsAt(fd);
                close(fd);
            }
        }
    } cleanup{tree};
    std::string folder = tree.root();
    folder.pop_back();
    int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; folder.size() <= 6000; ++level) {
        const std::string name = std::string(200, 'd') + std::to_string(level);
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << std::strerror(errno);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        folder += "/" + name;
    }
    const int file = openat(fd, "deep.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "a hit", 5), 5);
    close(file);
    close(fd);
    ASSERT_GT(folder.size(), 6000u);

    const auto messages = GuardedSearch("*.txt", "hit", tree.root());
    const search::FileResult* found = OnlyFile(messages);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, folder + "/deep.txt");
    EXPECT_EQ(found->folder(), folder);
    EXPECT_EQ(HitsOf(*found), (std::vector<Hit>{{2, 1, 2, 5, "a hit"}}));
}

}  // namespace
