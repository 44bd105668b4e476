// deltrove-find: runs one search without a display and prints its results.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/message_reclaimer.h"
#include "cli/options.h"
#include "cli/output_sink.h"
#include "cli/progress_line.h"
#include "cli/record_writer.h"
#include "core/base/text_table.h"
#include "core/search/folder_walk.h"
#include "core/search/parallel_search.h"
#include "core/search/search_job.h"
#include "core/search/search_worker.h"
#include "platform/file_output.h"
#include "platform/file_system.h"
#include "platform/memory_reuse.h"
#include "platform/stop_signals.h"
#include "platform/text_codec.h"

namespace {

constexpr std::size_t HitsPerPart = 4096;  // bounds the memory a huge hit list takes
constexpr int PriorityNormal = 2;
constexpr int SearchAbortedText = 1244;
constexpr long ReaderProbeIntervalMs = 250;

// Receives the messages on the worker thread and writes them at once, in
// the order posted; a write error stops the search.
class CliTarget : public search::MessageTarget {
public:
    CliTarget(cli::RecordWriter& writer, cli::OutputSink& sink, cli::ProgressLine& progress)
        : writer_(writer), sink_(sink), progress_(progress) {}

    void attach(std::atomic<int>* cancelFlag) { cancelFlag_ = cancelFlag; }
    /// Records written go to `reclaimer` to be freed there.
    void reclaimThrough(cli::MessageReclaimer* reclaimer) { reclaimer_ = reclaimer; }

    void post(search::Message message) override {
        switch (message.number) {
            case search::WM_SEARCH_STATUS:
                lastStatus_ = std::move(*message.text);
                progress_.show(lastStatus_);
                break;
            case search::WM_SEARCH_RESULT: {
                const search::FileResult& result = *message.result;
                if (result.folderError) {
                    // A folder that could not be opened: an error, no file listed.
                    ++counts_.errors;
                } else if (result.isFile) {
                    // A file's error hit, if any, is the last hit of its last record.
                    const search::SearchHit* last = result.hits.last();
                    const bool error = !result.moreHitsFollow && last != nullptr && last->isError();
                    counts_.hits += result.hits.count() - (error ? 1 : 0);
                    if (error) ++counts_.errors;
                    if (!result.moreHitsFollow) ++counts_.files;
                }
                if (!sink_.failed()) {
                    if (message.prepared) {
                        writer_.recordPrepared(result, *message.prepared);
                    } else {
                        writer_.record(result);
                    }
                }
                if (sink_.failed() && cancelFlag_) cancelFlag_->store(1);
                if (reclaimer_ != nullptr) reclaimer_->giveUp(std::move(message));
                break;
            }
            default: break;
        }
    }
    std::size_t hitBatchLimit() const override { return HitsPerPart; }

    // On a scanner thread: the writer's output of a file record, if it makes
    // one ahead. The writer's prepare() reads only what never changes.
    void prepareResult(search::Message& message, bool firstPart) const override {
        if (writer_.prepares())
            message.prepared =
                std::make_unique<std::string>(writer_.prepare(*message.result, firstPart));
    }

    const std::string& lastStatus() const { return lastStatus_; }
    const cli::SearchCounts& counts() const { return counts_; }

private:
    cli::RecordWriter& writer_;
    cli::OutputSink& sink_;
    cli::ProgressLine& progress_;
    std::atomic<int>* cancelFlag_ = nullptr;
    cli::MessageReclaimer* reclaimer_ = nullptr;
    std::string lastStatus_;
    cli::SearchCounts counts_;
};

// The NO_COLOR convention: set to anything but the empty text, it turns
// colour off.
bool NoColourAsked() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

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
    request.folderText =
        options.wholeComputer ? search::WholeComputerFolderText() : options.folders;
    request.includeSubfolders = options.wholeComputer || options.includeSubfolders;
    request.caseSensitive = options.caseSensitive;
    const bool oemText = options.encoding == text::EncodingChoice::Dos;
    request.oemText = oemText;
    request.encoding = options.encoding;
    request.wholeComputer = options.wholeComputer;
    request.filesAmongFolders = true;
    search::SearchJob job(request);
    if (!search::PrepareJob(job)) {
        PrintError(platform::LenientUtf8(job.errorText));
        return 2;
    }

    // Hit records come and go in parts of a few hundred kilobytes; keeping the
    // freed memory for the next part spares a page fault for every page.
    platform::KeepFreedMemoryForReuse(32 * 1024 * 1024);
    platform::FitAllocatorToAddressLimit();

    // A reader that goes away shows up as EPIPE from write, not as a signal;
    // a file-size limit shows up as EFBIG, reported like a full disk.
    platform::ReportWriteLimitsAsErrors();

    cli::OutputSink sink;
    if (options.outputPath.empty()) {
        sink.openStandardOutput();
    } else if (!sink.openFile(options.outputPath)) {
        PrintError(sink.error());
        return 2;
    }
    // Our own output inside the searched tree is never searched, nor the
    // file it is about to replace.
    platform::FileData output;
    if (platform::FileDataOf(sink.descriptor(), output) && output.isRegular) {
        job.excludedFiles.insert({output.device, output.inode});
    }
    if (!options.outputPath.empty() && platform::FileDataOfPath(options.outputPath, output) &&
        output.isRegular) {
        job.excludedFiles.insert({output.device, output.inode});
    }

    cli::ProgressLine progress;
    if (progress.active() && platform::IsTerminal(sink.descriptor())) {
        sink.beforeWrite = [&progress] { progress.clear(); };
    }
    std::unique_ptr<cli::RecordWriter> writer;
    if (options.format == cli::Format::jsonl) {
        writer = std::make_unique<cli::JsonlWriter>(sink, oemText);
    } else if (options.format == cli::Format::fnd) {
        writer = std::make_unique<cli::FndWriter>(sink, options.output);
    } else {
        const bool toTerminal =
            options.outputPath.empty() && platform::IsTerminal(sink.descriptor());
        cli::TerminalStyle style;
        style.escape = toTerminal;
        style.colour =
            options.colour == cli::ColourMode::always ||
            (options.colour == cli::ColourMode::automatic && toTerminal && !NoColourAsked());
        const bool errorsToTerminal = platform::IsTerminal(2);
        writer = std::make_unique<cli::LinesWriter>(
            sink, style, oemText, options.output.namesOnly,
            [&progress, errorsToTerminal](const std::string& path, const std::string& message) {
                progress.clear();
                std::string line = "deltrove-find: ";
                if (errorsToTerminal) {
                    cli::AppendEscapedName(line, path);
                } else {
                    line += path;
                }
                line += ": ";
                line += platform::LenientUtf8(message);
                line += '\n';
                std::fwrite(line.data(), 1, line.size(), stderr);
            });
    }
    writer->begin(job);

    // Ctrl+C and the worker's end both arrive as signals to this thread; the
    // worker inherits the blocked mask, so only signals.wait() below sees them.
    platform::StopSignals signals;

    CliTarget target(*writer, sink, progress);
    // Ends before the target, freeing what it still holds.
    cli::MessageReclaimer reclaimer;
    const int threads = search::SearchThreadCount(options.threads);
    if (threads > 1 && reclaimer.start(PriorityNormal)) target.reclaimThrough(&reclaimer);
    int interruption = 0;  // the signal that stopped the search
    // An output that could not take the first bytes (a full device) gets no search.
    if (!sink.failed()) {
        search::SearchWorker worker(job, target);
        target.attach(&worker.params().cancelFlag);
        worker.params().priorityStep = PriorityNormal;
        worker.params().threads = threads;
        if (!worker.thread().start(
                [&worker, &signals] {
                    search::SearchThreadProc(worker.params());
                    signals.wake();
                },
                PriorityNormal)) {
            PrintError("cannot start the search: " + platform::LenientUtf8(std::strerror(EAGAIN)));
            return 2;
        }
        // While waiting, look at the output now and then: a reader that has
        // gone stops the search even while nothing is written (a long file
        // without hits, records waiting for the next flush). Only the
        // descriptor is asked; the sink itself stays the worker's.
        for (;;) {
            const int received = signals.wait(ReaderProbeIntervalMs);
            if (received == 0) {
                if (platform::ReaderHasGone(sink.descriptor())) {
                    worker.params().cancelFlag.store(1);
                }
                continue;
            }
            if (received == platform::StopSignals::WokenUp) break;
            search::CancelSearch(worker);
            // A search that ended by itself while the signal arrived is complete.
            if (worker.params().cancelFlag.load() != 0) interruption = received;
            break;
        }
        worker.thread().join();
    }

    progress.clear();
    writer->end(target.lastStatus(), target.counts());
    if (interruption != 0) {
        // What was found so far is out on standard output; an output file
        // is not replaced by the results of a search that did not end.
        if (options.outputPath.empty()) sink.commit();
        sink.abandon();
        PrintError(
            platform::LenientUtf8(std::string(app::Text(app::MessageGroup, SearchAbortedText))));
        return 128 + interruption;
    }
    if (!sink.commit() && !sink.brokenPipe()) {
        PrintError(sink.error());
        return 2;
    }
    // A file that could not be read or a folder left unsearched makes the
    // search incomplete, whatever it found.
    if (target.counts().errors > 0) return 2;
    return target.counts().files > 0 ? 0 : 1;
}
