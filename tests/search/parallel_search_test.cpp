// A search on several threads posts exactly what one thread posts, in the
// same order, and a cancelled one posts a prefix of it.
#include "core/search/parallel_search.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/search/folder_walk.h"
#include "platform/file_system.h"
#include "platform/worker_thread.h"
#include "search/parallel_support.h"
#include "search/test_tree.h"

namespace {

using testing_support::APrefixOf;
using testing_support::Everything;
using testing_support::QueueTarget;
using testing_support::SameMessages;
using testing_support::Search;
using testing_support::SearchOn;
using testing_support::TestTree;

// A tree of files of every size around the block size, with hits at the
// block boundaries and across them, CR LF and LF, zero bytes and case.
void MakeRandomTree(TestTree& tree, unsigned seed) {
    std::mt19937 random(seed);
    const std::size_t sizes[] = {0,
                                 1,
                                 6,
                                 search::BlockSize - 3,
                                 search::BlockSize,
                                 search::BlockSize + 2,
                                 2 * search::BlockSize + 5,
                                 3 * search::BlockSize};
    // Mostly filler, so that a file holds a few hundred hits, not thousands.
    const std::string filler(40, 'x');
    const std::string pieces[] = {"needle",
                                  "NeEdLe",
                                  "\r\n",
                                  "\n",
                                  std::string(1, '\0'),
                                  "nee",
                                  "dle",
                                  "n\x81"
                                  "edle",
                                  filler,
                                  filler,
                                  filler,
                                  filler,
                                  filler,
                                  filler,
                                  filler};
    const char* folders[] = {"", "a/", "a/b/", "c/", "c/d/e/"};
    for (int f = 0; f < 24; ++f) {
        const std::size_t size = sizes[random() % std::size(sizes)] + random() % 3;
        std::string bytes;
        while (bytes.size() < size) {
            bytes += pieces[random() % std::size(pieces)];
        }
        bytes.resize(size);
        // A hit exactly across the first block boundary.
        if (size > search::BlockSize + 3) bytes.replace(search::BlockSize - 3, 6, "needle");
        tree.file(std::string(folders[random() % std::size(folders)]) + "f" + std::to_string(f) +
                      (f % 3 == 0 ? ".c" : ".txt"),
                  bytes);
    }
}

TEST(ParallelSearch, EveryThreadCountPostsWhatOneThreadPosts) {
    TestTree tree;
    MakeRandomTree(tree, 7);
    tree.file("named.dat", "a needle\n");  // a file among the folders
    const std::string folders = tree.root() + "," + tree.path("a") + "," + tree.path("named.dat");
    Search literal;
    Search wildcard;
    wildcard.text = "ne*le";
    Search exact;
    exact.caseSensitive = true;
    exact.text = "NeEdLe";
    Search dos;
    dos.oem = true;
    dos.patterns = "*.txt,*.c";
    Search listing;
    listing.text = "";
    // Small windows make the walk and the scanners wait for the poster.
    search::ParallelLimits tight;
    tight.filesInFlight = 2;
    tight.hitsWaiting = 3;
    for (const Search& s : {literal, wildcard, exact, dos, listing}) {
        for (const std::size_t batch : {std::size_t{0}, std::size_t{4}}) {
            const std::vector<std::string> one = SearchOn(s, folders, 1, batch);
            ASSERT_FALSE(one.empty());
            for (const int threads : {2, 5}) {
                EXPECT_EQ(SearchOn(s, folders, threads, batch), one)
                    << s.text << ", batches of " << batch << ", " << threads << " threads";
                if (batch != 0 && threads == 2) {
                    EXPECT_EQ(SearchOn(s, folders, threads, batch, tight), one)
                        << s.text << ", batches of " << batch << ", tight limits";
                }
            }
        }
    }
}

// A large file is scanned in ranges that start at line starts: its hits,
// line numbers, kept texts (also of lines longer than a kept text reaches
// back), parts and line count are those of one scan.
TEST(ParallelSearch, AFileScannedInRangesGivesWhatOneScanGives) {
    TestTree tree;
    std::mt19937 random(5);
    std::string big;
    while (big.size() < 600 * 1024) {
        const std::size_t length = random() % 7 == 0 ? 300 + random() % 900 : random() % 80;
        std::string line(length, 'x');
        if (length > 10 && random() % 3 == 0) line.replace(random() % (length - 8), 6, "needle");
        if (length > 400 && random() % 2 == 0) line.replace(length - 7, 6, "NEEDLE");
        big += line;
        big += random() % 4 == 0 ? "\r\n" : "\n";
    }
    tree.file("big.txt", big);
    tree.file("small.txt", "a needle\n");
    tree.file("nolf.txt", std::string(200 * 1024, 'y') + "needle");  // one line: one range
    // The same lines in UTF-8 with a character of two bytes in each, and in UTF-16.
    std::string utf8;
    std::string utf16 = "\xFF\xFE";
    for (const char c : big) {
        if (c == 'x' && utf8.size() % 97 == 0) {
            utf8 += "\xC3\xA4";
            utf16 += std::string("\xE4\0", 2);
        } else {
            utf8 += c;
            utf16 += std::string{c, '\0'};
        }
    }
    tree.file("big-utf8.txt", utf8);
    tree.file("big-utf16.txt", utf16);
    search::ParallelLimits ranges;
    ranges.splitBytes = 64 * 1024;
    ranges.rangeBytes = 16 * 1024;
    ranges.rangeHits = 3;
    Search literal;
    Search wildcard;
    wildcard.text = "ne?dle";
    Search exact;
    exact.caseSensitive = true;
    Search automatic;
    automatic.encoding = text::EncodingChoice::Automatic;
    automatic.text = "ä?x";
    for (const Search& s : {literal, wildcard, exact, automatic}) {
        for (const std::size_t batch : {std::size_t{0}, std::size_t{5}}) {
            const std::vector<std::string> one = SearchOn(s, tree.root(), 1, batch);
            if (s.encoding == text::EncodingChoice::Automatic) {
                // Both Unicode files have hits, and only they.
                const auto listed = [&one](const std::string& name) {
                    return std::any_of(one.begin(), one.end(), [&name](const std::string& line) {
                        return line.find("file") == 0 && line.find(name + " ") != std::string::npos;
                    });
                };
                EXPECT_TRUE(listed("big-utf8.txt") && listed("big-utf16.txt"));
                EXPECT_FALSE(listed("big.txt"));
            }
            EXPECT_EQ(SearchOn(s, tree.root(), 4, batch, ranges), one)
                << s.text << ", batches of " << batch;
        }
    }
}

// Cancels the search once it has received a given number of file records.
class CancellingTarget : public QueueTarget {
public:
    CancellingTarget(std::size_t batchLimit, int cancelAfter)
        : QueueTarget(batchLimit), left_(cancelAfter) {}
    void attach(std::atomic<int>& flag) { flag_ = &flag; }
    void post(search::Message message) override {
        if (message.number == search::WM_SEARCH_RESULT && message.result->isFile && --left_ == 0)
            flag_->store(1);
        QueueTarget::post(std::move(message));
    }

private:
    std::atomic<int>* flag_ = nullptr;
    int left_;
};

TEST(ParallelSearch, ACancelledSearchPostsAPrefixOfTheWholeOne) {
    TestTree tree;
    MakeRandomTree(tree, 11);
    // Files of many blocks, so that the scanners are inside files when the
    // search is cancelled.
    std::string spread;
    for (int i = 0; i < 40; ++i) spread += std::string(8000, 'x') + " needle\n";
    for (int i = 0; i < 32; ++i) tree.file("many/g" + std::to_string(i) + ".txt", spread);
    const std::string folders = tree.root();
    const Search s;
    const std::vector<std::string> whole = SearchOn(s, folders, 1, 4);
    for (const int cancelAfter : {1, 5, 20}) {
        search::JobRequest request;
        request.patternText = s.patterns;
        request.searchText = s.text;
        request.folderText = folders;
        search::SearchJob job(request);
        ASSERT_TRUE(search::PrepareJob(job));
        CancellingTarget target(4, cancelAfter);
        search::SearchThreadParams params(job, target);
        target.attach(params.cancelFlag);
        // Tight limits keep scanners waiting inside their files, so that the
        // cancellation finds files begun behind the one it cuts short.
        search::ParallelLimits tight;
        tight.filesInFlight = 8;
        tight.hitsWaiting = 4;
        const search::CompiledSearch compiled(job);
        search::RunParallelWalk(params, compiled, 4, tight);
        std::vector<search::Message> messages = target.take();
        ASSERT_FALSE(messages.empty());
        ASSERT_FALSE(Everything(messages).empty());
        EXPECT_TRUE(APrefixOf(Everything(messages), whole)) << "cancelled after " << cancelAfter;
    }
}

// Removes a file once the status of another has been posted.
class RemovingTarget : public QueueTarget {
public:
    RemovingTarget(std::string trigger, std::string victim)
        : trigger_(std::move(trigger)), victim_(std::move(victim)) {}
    void post(search::Message message) override {
        if (message.number == search::WM_SEARCH_STATUS && *message.text == trigger_)
            std::remove(victim_.c_str());
        QueueTarget::post(std::move(message));
    }

private:
    std::string trigger_;
    std::string victim_;
};

TEST(ParallelSearch, AFileThatVanishesIsReportedAtItsPlace) {
    TestTree tree;
    tree.file("a.txt", "needle\n");
    tree.file("b.txt", "needle\n");
    tree.file("c.txt", "needle\n");
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = "needle";
    request.folderText = tree.root();
    search::SearchJob job(request);
    ASSERT_TRUE(search::PrepareJob(job));
    // One file in flight: b.txt is handed out only once a.txt is posted,
    // which is when it goes.
    RemovingTarget target(tree.path("a.txt"), tree.path("b.txt"));
    search::SearchThreadParams params(job, target);
    search::ParallelLimits one;
    one.filesInFlight = 1;
    const search::CompiledSearch compiled(job);
    search::RunParallelWalk(params, compiled, 3, one);
    const std::vector<search::Message> messages = target.take();
    std::vector<std::string> files;
    for (const search::FileResult* file : testing_support::FileRecords(messages)) {
        const search::SearchHit* hit = file->hits.last();
        files.push_back(std::string(file->name()) +
                        (hit != nullptr && hit->isError() ? " error" : ""));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt error", "c.txt"}));
}

// ---------------------------------------------------------------------------
// Files whose reads fail, end early or are slow, through the platform's read
// hook: what one file's reads do is set here, for the file with `inode`.

enum class Fault { failFrom, endAt, cancelFrom, slow };

struct HookState {
    std::atomic<ino_t> inode{0};
    std::atomic<Fault> fault{Fault::failFrom};
    std::atomic<std::int64_t> at{0};
    std::atomic<std::atomic<int>*> cancelFlag{nullptr};
    std::atomic<int> readsAfterCancel{-1};  // -1 until the hook has cancelled
};
HookState hookState;

long FaultyRead(int fd, std::int64_t offset, std::size_t length) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_ino != hookState.inode.load()) return platform::ReadThrough;
    const std::int64_t at = hookState.at.load();
    const auto end = offset + static_cast<std::int64_t>(length);
    switch (hookState.fault.load()) {
        case Fault::failFrom:  // a bad place from `at` on: every read that reaches it fails
            if (end <= at) return platform::ReadThrough;
            errno = EIO;
            return -1;
        case Fault::endAt:  // the file ends at `at` for the read that gets there
            if (offset < at && end > at) return static_cast<long>(at - offset);
            return offset == at ? 0 : platform::ReadThrough;
        case Fault::cancelFrom:  // the user cancels during the first read from `at` on
            if (offset < at) return platform::ReadThrough;
            if (hookState.readsAfterCancel.load() >= 0) {
                ++hookState.readsAfterCancel;
            } else {
                hookState.cancelFlag.load()->store(1);
                hookState.readsAfterCancel.store(0);
            }
            return platform::ReadThrough;
        case Fault::slow:  // every read takes a while
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return platform::ReadThrough;
    }
    return platform::ReadThrough;
}

// Installs the hook for the file at `path` while it lives.
class HookedFile {
public:
    HookedFile(const std::string& path, Fault fault, std::int64_t at) {
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        hookState.inode.store(st.st_ino);
        hookState.fault.store(fault);
        hookState.at.store(at);
        hookState.readsAfterCancel.store(-1);
        platform::SetReadHookForTests(FaultyRead);
    }
    ~HookedFile() {
        platform::SetReadHookForTests(nullptr);
        hookState.inode.store(0);
    }
    HookedFile(const HookedFile&) = delete;
    HookedFile& operator=(const HookedFile&) = delete;
};

// A file of 1 MiB of lines of 64 bytes, each with a hit; ranges of it are
// 128 KiB, so that eight threads read eight of them.
std::string LinesWithHits() {
    std::string bytes;
    for (int line = 0; bytes.size() < (1 << 20); ++line) {
        std::string text = "line " + std::to_string(line) + " needle";
        text.resize(63, '.');
        bytes += text + "\n";
    }
    return bytes;
}

search::ParallelLimits EightRanges() {
    search::ParallelLimits limits;
    limits.splitBytes = 256 * 1024;
    limits.rangeBytes = 128 * 1024;
    limits.rangeHits = 100;
    return limits;
}

// The record lines without a trailing error hit; `hadError` tells whether
// the last record had one.
std::vector<std::string> WithoutErrorHit(std::vector<std::string> lines, bool& hadError) {
    const std::string error = " | -1:-1--1/-1@-1 ";
    hadError = false;
    for (std::string& line : lines) {
        const std::size_t at = line.rfind(error);
        if (line.rfind("file ", 0) == 0 && at != std::string::npos &&
            line.find(" | ", at + 3) == std::string::npos) {
            line.erase(at);
            hadError = true;
        }
    }
    return lines;
}

// A read that fails part of the way through a file read in ranges gives the
// hits one thread's reading gives before it, whatever the thread count, then
// the error hit; a file that ends early while it is read in ranges (later
// ranges read before it was cut) gives one thread's hits up to its end, with
// line numbers that match their offsets, then an error hit.
TEST(ParallelSearch, AFileThatFailsOrEndsEarlyInRangesGivesOneThreadsHits) {
    TestTree tree;
    tree.file("big.txt", LinesWithHits());
    tree.file("after.txt", "needle\n");
    const search::ParallelLimits limits = EightRanges();
    const Search s;
    struct Case {
        Fault fault;
        std::int64_t at;  // a place in the fifth range
    } cases[] = {{Fault::failFrom, 600000}, {Fault::endAt, 19 * 32 * 1024}};
    for (const Case& c : cases) {
        for (const std::size_t batch : {std::size_t{0}, std::size_t{64}}) {
            HookedFile hooked(tree.path("big.txt"), c.fault, c.at);
            const std::vector<std::string> one = SearchOn(s, tree.root(), 1, batch);
            const std::vector<std::string> eight = SearchOn(s, tree.root(), 8, batch, limits);
            bool oneError = false;
            bool eightError = false;
            const std::vector<std::string> oneHits = WithoutErrorHit(one, oneError);
            EXPECT_TRUE(SameMessages(WithoutErrorHit(eight, eightError), oneHits))
                << "batches of " << batch;
            EXPECT_TRUE(eightError);
            EXPECT_EQ(oneError, c.fault == Fault::failFrom);
            // The hits before the place, and no more.
            std::size_t hits = 0;
            for (const std::string& line : oneHits) {
                if (line.find("big.txt") == std::string::npos) continue;
                for (std::size_t at = line.find(" | "); at != std::string::npos;
                     at = line.find(" | ", at + 1)) {
                    ++hits;
                }
            }
            const std::int64_t blockStart = c.at / search::BlockSize * search::BlockSize;
            EXPECT_EQ(hits, static_cast<std::size_t>(c.fault == Fault::failFrom ? blockStart / 64
                                                                                : c.at / 64));
        }
    }
}

// Ctrl+C while the range boundaries of a large file are looked for on a slow
// device: no read follows the one during which the search was cancelled.
TEST(ParallelSearch, CancellingWhileRangesAreFoundStopsBeforeTheNextRead) {
    TestTree tree;
    tree.file("big.txt", LinesWithHits());
    for (const int threads : {1, 8}) {
        search::JobRequest request;
        request.patternText = "*";
        request.searchText = "needle";
        request.folderText = tree.root();
        search::SearchJob job(request);
        ASSERT_TRUE(search::PrepareJob(job));
        QueueTarget target;
        search::SearchThreadParams params(job, target);
        hookState.cancelFlag.store(&params.cancelFlag);
        // The first boundary is looked for at an eighth of the file.
        HookedFile hooked(tree.path("big.txt"), Fault::cancelFrom, 128 * 1024);
        if (threads == 1) {
            search::SearchThreadProc(params);
        } else {
            const search::CompiledSearch compiled(job);
            ASSERT_TRUE(search::RunParallelWalk(params, compiled, threads, EightRanges()));
        }
        EXPECT_EQ(hookState.readsAfterCancel.load(), 0) << threads << " threads";
        // The file, if it is listed, was cut short.
        const std::vector<search::Message> messages = target.take();
        for (const search::FileResult* file : testing_support::FileRecords(messages))
            EXPECT_FALSE(file->lineCountKnown) << threads << " threads";
    }
}

// Far fewer descriptors than files in flight: a slow first file keeps the
// walk ahead of the scanners over many folders of one file each, and every
// file still arrives as one thread gives it.
TEST(ParallelSearch, FewDescriptorsLoseNoFile) {
    TestTree tree;
    tree.file("a/first.txt", LinesWithHits());
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "b%03d/x.txt", i);
        tree.file(name, "needle\n");
    }
    const Search s;
    const std::vector<std::string> one = SearchOn(s, tree.root(), 1, 64);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // Room for a few scanners and a few folder copies besides what is open.
    rlimit tight = before;
    tight.rlim_cur = before.rlim_cur - platform::FreeDescriptorCount() + 20;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The first file's reads are slow, and a scanner behind it waits once a
    // few hits wait: the walk hands out folder after folder meanwhile.
    HookedFile hooked(tree.path("a/first.txt"), Fault::slow, 0);
    search::ParallelLimits limits;
    limits.hitsWaiting = 4;
    const std::vector<std::string> eight = SearchOn(s, tree.root(), 8, 64, limits);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_TRUE(SameMessages(eight, one));
}

TEST(ParallelSearch, ThreadCountsStayWithinOneAndSixtyFour) {
    EXPECT_EQ(search::SearchThreadCount(1), 1);
    EXPECT_EQ(search::SearchThreadCount(7), 7);
    EXPECT_EQ(search::SearchThreadCount(100), search::MaxSearchThreads);
    EXPECT_GE(search::SearchThreadCount(0), 1);
    EXPECT_LE(search::SearchThreadCount(0), search::MaxSearchThreads);
    EXPECT_EQ(search::SearchThreadCount(-3), search::SearchThreadCount(0));
    // Unasked, the cores this process may use count, not all the machine's.
    EXPECT_EQ(search::SearchThreadCount(0),
              std::min(platform::UsableCoreCount(), search::MaxSearchThreads));
}

}  // namespace
