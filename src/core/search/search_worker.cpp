// SearchThreadProc and CancelSearch.
#include "core/search/search_worker.h"

#include "core/base/text_table.h"
#include "core/search/content_scanner.h"
#include "core/search/folder_walk.h"
#include "core/search/parallel_search.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace search {

namespace {
// Runs one search from start to final status and stops it early on request. SearchWorker::start
// hands its parameters to a thread that runs SearchThreadProc, which tries the parallel walk first
// and otherwise goes through the top folders itself. The two sides share the cancel flag: the
// destructor and CancelSearch set it and then join, while the walk polls it.
constexpr int SearchAbortedText = 1244;
constexpr int SearchFinishedText = 1245;
}  // namespace

std::string FinishedStatusText(std::int64_t elapsedMs) {
    // The time is cut to tenths, not rounded: 1999 ms gives 19 tenths and so "1.9".
    const std::int64_t tenths = elapsedMs / 100;
    // A point before the last digit, no leading zero: 0 -> .0, 123 -> 12.3.
    std::string number = tenths / 10 == 0 ? std::string() : std::to_string(tenths / 10);
    number += '.';
    number += static_cast<char>('0' + tenths % 10);
    return std::string(app::Text(app::MessageGroup, SearchFinishedText)) + number + "s )";
}

void SearchThreadProc(SearchThreadParams& params) {
    const std::int64_t start = platform::TickCountMs();
    auto cancelled = [&params] { return params.cancelFlag.load(std::memory_order_relaxed) != 0; };

    const CompiledSearch compiled(params.job);
    FileScanner scanner(compiled);
    // Several threads where the system gives them, else this one alone.
    const bool parallel =
        !cancelled() && params.threads > 1 && RunParallelWalk(params, compiled, params.threads);
    // A parallel walk that returned false has posted nothing, so walking here repeats no message.
    if (!parallel && !cancelled()) {
        // The walk keeps no more folders open than the process may open.
        const std::size_t keptFolders = KeptFoldersFor(platform::FreeDescriptorCount());
        // The pointer is to job.pathBuffer, which the next call overwrites, so it holds for one
        // pass only.
        while (const std::string* folder = NextFolderPath(params.job)) {
            WalkContext walk{params.job, params.target, params.cancelFlag, scanner, *folder};
            walk.keptFolders = keptFolders;
            // PrepareJob ends folders in '/' and leaves it off files named among them.
            if (folder->back() == '/') {
                WalkFolder(walk, *folder);
            } else {
                ScanNamedFile(walk, *folder);
            }
            if (cancelled()) break;
        }
    }
    const std::int64_t elapsed = platform::TickCountMs() - start;

    std::string finalText;
    if (cancelled()) {
        finalText = app::Text(app::MessageGroup, SearchAbortedText);
    } else {
        finalText = FinishedStatusText(elapsed);
        // After a cancel this message is left to CancelSearch.
        params.target.post(DoneMessage());
    }
    params.target.post(StatusMessage(std::move(finalText)));
}

SearchWorker::~SearchWorker() {
    if (thread_.started()) {
        // The thread uses params_ through `this`, so it must end before the members are destroyed.
        params_.cancelFlag.store(1);
        thread_.join();
    }
}

bool SearchWorker::start(int priorityStep, int threads) {
    // Set before the thread starts, because it reads them without a lock.
    params_.priorityStep = priorityStep;
    params_.threads = threads;
    if (thread_.start([this] { SearchThreadProc(params_); }, priorityStep)) return true;
    // No thread for the search: it ends at once, as one cancelled does.
    params_.cancelFlag.store(1);
    params_.target.post(DoneMessage());
    params_.target.post(
        StatusMessage(std::string(app::Text(app::MessageGroup, SearchAbortedText))));
    return false;
}

void CancelSearch(SearchWorker& worker) {
    if (worker.thread().waitFor(1)) {
        worker.thread().join();
        return;
    }
    worker.params().cancelFlag.store(1);
    worker.thread().join();
    // Sent only after the join, when the worker can post nothing more.
    worker.params().target.send(DoneMessage());
}

}  // namespace search
