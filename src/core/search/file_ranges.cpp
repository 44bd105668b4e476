// FileRanges: one large file scanned in ranges beside each other, its hits
// handed to the file in order.
#include "core/search/file_ranges.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/file_system.h"
#include "platform/worker_thread.h"

namespace search {

namespace {

// One range of a file being scanned in ranges: the parts its helper has
// found and not yet handed over, and how its reading ended.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<FileResult>> parts;
    std::size_t heldHits = 0;
    bool released = false;  // nobody takes its parts any more
    bool done = false;
    RangeOutcome outcome;
    bool helped = false;  // a helper thread reads it; else the file's scanner does, in turn
};

// Scans a large file in ranges beside each other: the scanner of the file
// reads the first range itself, a helper thread each further one. The ranges
// start at line starts, so no hit and no kept text crosses from one into the
// next; their hits are handed to the file in order, their line numbers moved
// on by the line feeds of the ranges before, in the parts the file's own
// scan would have given.
class FileRanges : public RangeSplitter {
public:
    FileRanges(const CompiledSearch& compiled, int threads, int priorityStep,
               const ParallelLimits& limits)
        : compiled_(compiled), threads_(threads), priorityStep_(priorityStep), limits_(limits) {}

    bool splits(std::int64_t size) const override {
        return threads_ > 1 && size >= limits_.splitBytes && size >= 2 * limits_.rangeBytes;
    }

    bool scanInRanges(FileScanner& scanner, FileResult& file, const std::atomic<int>& cancelFlag,
                      ScanContext& context, int fd) override {
        const std::int64_t size = context.fileData.size;
        const std::vector<std::int64_t> bounds = rangeBounds(fd, size, cancelFlag);
        std::vector<std::unique_ptr<Range>> ranges;
        for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
            auto range = std::make_unique<Range>();
            range->start = bounds[i];
            range->end = bounds[i + 1];
            ranges.push_back(std::move(range));
        }
        // The helpers stop when the search is cancelled or their ranges are
        // not wanted any more; the file's scanner tells them. A range whose
        // helper cannot be started (the system gives no more threads) is
        // read by the file's scanner when its turn comes, and so are those
        // after it.
        std::atomic<int> stop{0};
        std::vector<std::unique_ptr<platform::WorkerThread>> helpers;
        for (const auto& range : ranges) {
            if (cancelFlag.load(std::memory_order_relaxed) != 0) break;
            auto helper = std::make_unique<platform::WorkerThread>();
            Range* r = range.get();
            const text::FileEncoding encoding = file.encoding;
            if (!platform::RoomForAnotherThread() ||
                !helper->start(
                    [this, r, fd, &stop, encoding] { scanRange(*r, fd, stop, encoding); },
                    priorityStep_)) {
                break;
            }
            range->helped = true;
            helpers.push_back(std::move(helper));
        }

        // The ranges are taken in order up to the first one not read to its
        // end: a read that failed or a file cut short ends the file there,
        // with an error hit, as later ranges may hold what it no longer holds.
        RangeOutcome first = scanner.scanRange(file, cancelFlag, context, fd, 0, bounds[1]);
        bool failed = first.failed || first.shortened;
        bool complete = first.complete;
        std::int64_t linesBefore = first.lineFeeds;
        for (const auto& range : ranges) {
            if (!complete) break;
            RangeOutcome outcome;
            if (!range->helped) {
                outcome = scanHere(scanner, *range, file, context, cancelFlag, fd, linesBefore);
            } else if (!handOver(*range, file, context, cancelFlag, stop, linesBefore, outcome)) {
                complete = false;
                break;
            }
            failed = outcome.failed || outcome.shortened;
            complete = outcome.complete;
            linesBefore += outcome.lineFeeds;
        }
        stop.store(1);
        for (const auto& range : ranges) {
            std::lock_guard lock(range->mutex);
            range->released = true;
            range->changed.notify_all();
        }
        for (auto& helper : helpers) helper->join();
        if (complete && !failed) {
            file.lineCount = linesBefore;
            file.lineCountKnown = true;
        }
        return !failed;
    }

private:
    // The starts of the ranges and the file's end: a start follows the first
    // line feed at or after an even share of the file. A line feed is looked
    // for in at most ProbeLimit bytes, so that a file without line feeds (a
    // sparse one of a terabyte) costs no more than that; without one found
    // the range goes on to the next share.
    // The cancel flag is looked at before every read, so that a cancelled
    // search on a slow device waits for one read at most.
    std::vector<std::int64_t> rangeBounds(int fd, std::int64_t size,
                                          const std::atomic<int>& cancelFlag) const {
        const std::int64_t count = std::clamp<std::int64_t>(size / limits_.rangeBytes, 2, threads_);
        std::vector<std::int64_t> bounds = {0};
        std::vector<char> probe(64 * 1024);
        for (std::int64_t i = 1; i < count; ++i) {
            std::int64_t at = std::max(size * i / count, bounds.back());
            const std::int64_t probeEnd = std::min(size, at + ProbeLimit);
            std::int64_t start = size;
            while (at < probeEnd) {
                if (cancelFlag.load(std::memory_order_relaxed) != 0) {
                    bounds.push_back(size);
                    return bounds;
                }
                const long got = platform::ReadAt(fd, probe.data(), probe.size(), at);
                if (got <= 0) break;
                const void* lf = std::memchr(probe.data(), '\n', static_cast<std::size_t>(got));
                if (lf != nullptr) {
                    start = at + (static_cast<const char*>(lf) - probe.data()) + 1;
                    break;
                }
                at += got;
            }
            if (start < size && start > bounds.back()) bounds.push_back(start);
        }
        bounds.push_back(size);
        return bounds;
    }

    // A helper: scans its range, handing each part over and waiting while it
    // holds too many hits that nobody takes yet.
    void scanRange(Range& range, int fd, const std::atomic<int>& stop,
                   text::FileEncoding encoding) {
        FileScanner scanner(compiled_);
        std::unique_ptr<FileResult> found(FileResult::NewFile(std::string(), std::string()));
        found->encoding = encoding;
        ScanContext context;
        context.hitBatchLimit = limits_.rangeHits;
        const auto give = [&](FileResult& record) {
            std::unique_ptr<FileResult> part(record.takeHitsIntoCopy());
            std::unique_lock lock(range.mutex);
            range.heldHits += static_cast<std::size_t>(part->hits.count());
            range.parts.push_back(std::move(part));
            range.changed.notify_all();
            // Also the range being handed over waits for the file's scanner
            // to take its parts, which waits in turn for the poster.
            range.changed.wait(lock, [&] {
                return range.released || stop.load() != 0 || range.heldHits <= limits_.rangeHits;
            });
        };
        context.flushHits = give;
        const RangeOutcome outcome =
            scanner.scanRange(*found, stop, context, fd, range.start, range.end);
        std::unique_ptr<FileResult> rest(found->takeHitsIntoCopy());
        std::lock_guard lock(range.mutex);
        range.heldHits += static_cast<std::size_t>(rest->hits.count());
        range.parts.push_back(std::move(rest));
        range.outcome = outcome;
        range.done = true;
        range.changed.notify_all();
    }

    // Hands a range's hits to the file in order, until the range has ended;
    // false when the search was cancelled first.
    bool handOver(Range& range, FileResult& file, ScanContext& context,
                  const std::atomic<int>& cancelFlag, std::atomic<int>& stop,
                  std::int64_t linesBefore, RangeOutcome& outcome) {
        std::deque<std::unique_ptr<FileResult>> taken;
        for (;;) {
            bool done = false;
            {
                std::unique_lock lock(range.mutex);
                // The helper does not see the search's cancel flag: it is
                // told here, at most a few milliseconds late.
                while (range.parts.empty() && !range.done) {
                    if (cancelFlag.load(std::memory_order_relaxed) != 0) {
                        stop.store(1);
                        return false;
                    }
                    range.changed.wait_for(lock, std::chrono::milliseconds(20));
                }
                taken.swap(range.parts);
                range.heldHits = 0;
                range.changed.notify_all();  // the helper may go on while these are handed over
                done = range.done;
                if (done) outcome = range.outcome;
            }
            for (const auto& part : taken) AddRangeHits(*part, file, context, linesBefore);
            taken.clear();
            if (done) return true;
        }
    }

    // Adds the hits of `part`, found in a range after `linesBefore` lines, to
    // the file, handing over its parts as its own scan would.
    static void AddRangeHits(const FileResult& part, FileResult& file, ScanContext& context,
                             std::int64_t linesBefore) {
        for (const SearchHit* hit : part.hits) {
            file.addHit(hit->lineText(), hit->offset, hit->startColumn, hit->endColumn,
                        hit->line + linesBefore, hit->column());
            if (context.hitBatchLimit != 0 && context.flushHits &&
                static_cast<std::size_t>(file.hits.count()) >= context.hitBatchLimit) {
                context.flushHits(file);
            }
        }
    }

    // Reads a range without a helper on the file's own scanner, after the
    // ranges before it, handing its hits to the file as they are found.
    RangeOutcome scanHere(FileScanner& scanner, const Range& range, FileResult& file,
                          ScanContext& context, const std::atomic<int>& cancelFlag, int fd,
                          std::int64_t linesBefore) const {
        std::unique_ptr<FileResult> found(FileResult::NewFile(std::string(), std::string()));
        found->encoding = file.encoding;
        ScanContext own;
        own.hitBatchLimit = limits_.rangeHits;
        own.flushHits = [&](FileResult& record) {
            const std::unique_ptr<FileResult> part(record.takeHitsIntoCopy());
            AddRangeHits(*part, file, context, linesBefore);
        };
        const RangeOutcome outcome =
            scanner.scanRange(*found, cancelFlag, own, fd, range.start, range.end);
        AddRangeHits(*found, file, context, linesBefore);
        return outcome;
    }

    static constexpr std::int64_t ProbeLimit = 1 << 20;

    const CompiledSearch& compiled_;
    const int threads_;
    const int priorityStep_;
    const ParallelLimits limits_;
};

}  // namespace

std::unique_ptr<RangeSplitter> MakeFileRanges(const CompiledSearch& compiled, int threads,
                                              int priorityStep, const ParallelLimits& limits) {
    return std::make_unique<FileRanges>(compiled, threads, priorityStep, limits);
}

}  // namespace search
