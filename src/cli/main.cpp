// deltrove-find: runs one search without a display and prints its results.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/text_table.h"
#include "cli/options.h"
#include "cli/output_sink.h"
#include "cli/progress_line.h"
#include "cli/record_writer.h"
#include "platform/text_codec.h"
#include "search/folder_walk.h"
#include "search/search_job.h"
#include "search/search_worker.h"

namespace {

constexpr std::size_t HitsPerPart = 4096;  // bounds the memory a huge hit list takes
constexpr int PriorityNormal = 2;

// Receives the messages on the worker thread and writes them at once, in
// the order posted; a write error stops the search.
class CliTarget : public search::MessageTarget {
public:
    CliTarget(cli::RecordWriter& writer, cli::OutputSink& sink, cli::ProgressLine& progress)
        : writer_(writer), sink_(sink), progress_(progress) {}

    void attach(std::atomic<int>* cancelFlag) { cancelFlag_ = cancelFlag; }

    void post(search::Message message) override {
        switch (message.number) {
            case search::WM_SEARCH_STATUS:
                lastStatus_ = std::move(*message.text);
                progress_.show(lastStatus_);
                break;
            case search::WM_SEARCH_RESULT: {
                const search::FileResult& result = *message.result;
                if (result.isFile) {
                    hits_ += result.hits.count();
                    if (!result.moreHitsFollow) ++files_;
                }
                if (!sink_.failed()) writer_.record(result);
                if (sink_.failed() && cancelFlag_) cancelFlag_->store(1);
                break;
            }
            default:
                break;
        }
    }
    std::size_t hitBatchLimit() const override { return HitsPerPart; }

    const std::string& lastStatus() const { return lastStatus_; }
    std::int64_t files() const { return files_; }
    std::int64_t hits() const { return hits_; }

private:
    cli::RecordWriter& writer_;
    cli::OutputSink& sink_;
    cli::ProgressLine& progress_;
    std::atomic<int>* cancelFlag_ = nullptr;
    std::string lastStatus_;
    std::int64_t files_ = 0;
    std::int64_t hits_ = 0;
};

void PrintError(const std::string& text) {
    std::fprintf(stderr, "deltrove-find: %s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::Options options;
    std::string error;
    if (!cli::ParseOptions(args, options, error)) {
        PrintError(error);
        std::fputs("Try 'deltrove-find --help'.\n", stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(cli::UsageText().c_str(), stdout);
        return 0;
    }
    app::SetLanguage(options.german ? app::German : app::English);

    search::JobRequest request;
    request.patternText = options.patterns;
    // The search text arrives as terminal bytes: UTF-8, a stray byte standing
    // for its Windows-1252 character.
    request.searchText = platform::LenientUtf8(options.text);
    request.folderText = options.wholeComputer ? search::WholeComputerFolderText() : options.folders;
    request.includeSubfolders = options.wholeComputer || options.includeSubfolders;
    request.caseSensitive = options.caseSensitive;
    request.oemText = options.oemText;
    request.wholeComputer = options.wholeComputer;
    search::SearchJob job(request);
    if (!search::PrepareJob(job)) {
        PrintError(platform::LenientUtf8(job.errorText));
        return 2;
    }

    // Hit records come and go in parts of a few hundred kilobytes; keeping the
    // freed memory for the next part spares a page fault for every page.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);

    // A reader that goes away shows up as EPIPE from write, not as a signal.
    signal(SIGPIPE, SIG_IGN);

    cli::OutputSink sink;
    if (options.outputPath.empty()) {
        sink.openStandardOutput();
    } else if (!sink.openFile(options.outputPath)) {
        PrintError(sink.error());
        return 2;
    }
    struct stat outputStat;
    if (fstat(sink.descriptor(), &outputStat) == 0 && S_ISREG(outputStat.st_mode)) {
        // Our own output inside the searched tree is never searched.
        job.excludedFiles.insert({outputStat.st_dev, outputStat.st_ino});
    }

    cli::ProgressLine progress;
    if (progress.active() && isatty(sink.descriptor())) {
        sink.beforeWrite = [&progress] { progress.clear(); };
    }
    std::unique_ptr<cli::RecordWriter> writer;
    if (options.format == cli::Format::jsonl) {
        writer = std::make_unique<cli::JsonlWriter>(sink);
    } else {
        writer = std::make_unique<cli::FndWriter>(sink, options.output);
    }
    writer->begin(job);

    // Ctrl+C and the worker's end both arrive as signals to this thread; the
    // worker inherits the blocked mask, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CliTarget target(*writer, sink, progress);
    search::SearchWorker worker(job, target);
    target.attach(&worker.params().cancelFlag);
    const pthread_t mainThread = pthread_self();
    worker.thread().start(
        [&worker, mainThread] {
            search::SearchThreadProc(worker.params());
            pthread_kill(mainThread, SIGUSR1);
        },
        PriorityNormal);
    for (;;) {
        int received = 0;
        if (sigwait(&signals, &received) != 0) continue;
        if (received == SIGUSR1) break;
        search::CancelSearch(worker);
        break;
    }
    worker.thread().join();

    progress.clear();
    writer->end(target.lastStatus(), target.files(), target.hits());
    sink.close();
    if (sink.failed() && !sink.brokenPipe()) {
        PrintError(sink.error());
        return 2;
    }
    return target.files() > 0 ? 0 : 1;
}
