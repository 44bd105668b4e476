// The search worker and CancelSearch: final status texts, the end of a
// search, cancellation from the window's thread.
#include "core/search/search_worker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/search/folder_walk.h"
#include "search/test_tree.h"

namespace {

using testing_support::Describe;
using testing_support::QueueTarget;
using testing_support::TestTree;

// Checks the final status text and the nice values, then runs real searches to see how they end,
// by themselves or through CancelSearch. A worker's messages gather in a QueueTarget. The tests
// wait there for a certain message, cancel or join, and then take the whole queue and compare it
// as lines, whose order matters. Each job is prepared before its worker starts. The last test
// calls SearchThreadProc on its own thread, so it needs no waiting.
TEST(SearchWorker, FinishedTextShowsTenthsCutOff) {
    // The tenths are cut, not rounded: 950 ms gives .9 and 12345 ms gives 12.3. Below one second
    // no zero stands before the point.
    struct Case {
        std::int64_t ms;
        const char* text;
    } cases[] = {{12345, "Search finished ! (12.3s )"},
                 {80, "Search finished ! (.0s )"},
                 {950, "Search finished ! (.9s )"},
                 {0, "Search finished ! (.0s )"},
                 {1000, "Search finished ! (1.0s )"}};
    for (const Case& c : cases) EXPECT_EQ(search::FinishedStatusText(c.ms), c.text);
}

TEST(SearchWorker, PriorityStepsBecomeNiceValues) {
    const int expected[] = {10, 5, 0, -5, -10};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(platform::NiceValueOfPriorityStep(step), expected[step]);
    }
    // Steps outside 0 to 4 are held at the nearer end, so -1 acts like 0 and 9 like 4.
    EXPECT_EQ(platform::NiceValueOfPriorityStep(-1), 10);
    EXPECT_EQ(platform::NiceValueOfPriorityStep(9), -10);
}

// A large sparse file keeps the worker busy long enough to be cancelled.
struct BusySearch {
    // Members are destroyed in reverse order, so the worker goes first and the target, job and
    // tree it was given outlive it.
    TestTree tree;
    std::unique_ptr<search::SearchJob> job;
    QueueTarget target;
    std::unique_ptr<search::SearchWorker> worker;

    BusySearch() {
        tree.file("early.txt", "needle\n");
        const std::string big = tree.path("huge.txt");
        const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
        // The needle stands at the very start, so one hit is found before the scan enters the 8
        // GiB of zeros that ftruncate adds.
        EXPECT_EQ(write(fd, "needle\n", 7), 7);
        EXPECT_EQ(ftruncate(fd, 8LL << 30), 0);
        close(fd);
        search::JobRequest request;
        request.patternText = "*.txt";
        request.searchText = "needle";
        request.folderText = tree.root();
        job = std::make_unique<search::SearchJob>(request);
        EXPECT_TRUE(search::PrepareJob(*job));
        worker = std::make_unique<search::SearchWorker>(*job, target);
        worker->start(2);
    }
};

TEST(CancelSearch, StopsAScanAndReportsTheEndFirst) {
    BusySearch busy;
    // This status shows that the worker has reached the large file, so the cancel strikes during
    // its scan and not before.
    ASSERT_TRUE(busy.target.waitForStatus(busy.tree.path("huge.txt"), 10000));
    search::CancelSearch(*busy.worker);
    const auto lines = Describe(busy.target.take());
    ASSERT_GE(lines.size(), 3u);
    // The sent end comes before everything still queued from the worker.
    EXPECT_EQ(lines.front(), "done");
    EXPECT_EQ(lines.back(), "status Search aborted !");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done"), 1);
    // The file cut short still arrives, with the hit found before the stop.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "file " + busy.tree.path("huge.txt") + " (1 hits)"),
        lines.end());
}

TEST(CancelSearch, DoesNothingOnceTheSearchHasEnded) {
    TestTree tree;
    tree.file("a.txt", "x");
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = std::string(1, 'x');
    request.folderText = tree.root();
    search::SearchJob job(request);
    ASSERT_TRUE(search::PrepareJob(job));
    QueueTarget target;
    search::SearchWorker worker(job, target);
    worker.start(2);
    ASSERT_TRUE(target.waitFor(search::WM_SEARCH_DONE, 10000));
    // The end message alone does not prove that the thread is over. After the join, CancelSearch
    // surely meets an ended search, and the count below shows that it adds no second "done".
    worker.thread().join();
    search::CancelSearch(worker);
    const auto lines = Describe(target.take());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done"), 1);
    // Compares just the beginning, because the elapsed time differs from run to run.
    EXPECT_EQ(lines.back().rfind("status Search finished ! (", 0), 0u);
}

TEST(CancelSearch, TwoSearchesKeepTheirOwnFlags) {
    BusySearch first;
    BusySearch second;
    ASSERT_TRUE(first.target.waitForStatus(first.tree.path("huge.txt"), 10000));
    search::CancelSearch(*first.worker);
    EXPECT_EQ(second.worker->params().cancelFlag.load(), 0);
    // A wait of 0 ms returns false while the thread still runs, so the first cancel did not stop
    // the second search.
    EXPECT_FALSE(second.worker->thread().waitFor(0));
    // Without this the second worker would go on reading its large file.
    search::CancelSearch(*second.worker);
    EXPECT_EQ(Describe(second.target.take()).back(), "status Search aborted !");
}

TEST(CancelSearch, AFlagSetBeforeTheStartWalksNothing) {
    TestTree tree;
    tree.file("a.txt", "x");
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = std::string(1, 'x');
    request.folderText = tree.root();
    search::SearchJob job(request);
    ASSERT_TRUE(search::PrepareJob(job));
    QueueTarget target;
    search::SearchThreadParams params(job, target);
    // The flag is set before the procedure runs, so just the closing status arrives: no file, no
    // heading and no "done".
    params.cancelFlag = 1;
    search::SearchThreadProc(params);
    EXPECT_EQ(Describe(target.take()), (std::vector<std::string>{"status Search aborted !"}));
}

}  // namespace
