// The search worker: the thread procedure that walks a job's top folders and
// reports by posted messages, and how a running search is cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/search/messages.h"
#include "core/search/search_job.h"
#include "platform/worker_thread.h"

namespace search {

/// What a worker is started with. Lives as long as the result window.
struct SearchThreadParams {
    SearchThreadParams(SearchJob& searchJob, MessageTarget& messageTarget)
        : job(searchJob), target(messageTarget) {}

    SearchJob& job;
    /// 0 while the search may run; the window sets it to 1 once to stop it.
    std::atomic<int> cancelFlag{0};
    MessageTarget& target;
    /// The priority step (0..4) of every thread of the search.
    int priorityStep = 2;
    /// Scanner threads: 1 walks and scans on the worker thread alone; more
    /// scan beside the walk with the same messages in the same order.
    int threads = 1;
};

/// The worker's whole work: walks every top folder, then posts
/// WM_SEARCH_DONE (after a normal end only) and the final status text.
void SearchThreadProc(SearchThreadParams& params);

/// "Search finished ! (12.3s )" for an elapsed time in milliseconds.
std::string FinishedStatusText(std::int64_t elapsedMs);

/// One running search: its parameters and its thread.
class SearchWorker {
public:
    SearchWorker(SearchJob& job, MessageTarget& target) : params_(job, target) {}
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;
    /// Cancels a search that still runs, so the job outlives its worker.
    ~SearchWorker();

    /// Starts the worker with priority step 0..4 (lowest .. highest) and
    /// `threads` scanner threads (1: the worker scans alone). When the system
    /// gives no thread for it, the search has ended at once: the target gets
    /// WM_SEARCH_DONE and the status "Search aborted !", and it returns false.
    bool start(int priorityStep, int threads = 1);

    SearchThreadParams& params() { return params_; }
    platform::WorkerThread& thread() { return thread_; }

private:
    SearchThreadParams params_;
    platform::WorkerThread thread_;
};

/// Stops the search if its worker still runs and returns when it has ended;
/// then sends WM_SEARCH_DONE to the target. Does nothing for a search that
/// has already ended.
void CancelSearch(SearchWorker& worker);

}  // namespace search
