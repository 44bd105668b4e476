// RunParallelWalk: the walk hands its messages and its matching files, in
// order, to one sequence; scanner threads fill the files' entries of the
// sequence; a poster thread takes the sequence from its front and posts it.
#include "core/search/parallel_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "core/search/folder_walk.h"
#include "platform/file_system.h"
#include "platform/worker_thread.h"

namespace search {

namespace {

// A folder descriptor shared by the files of one visit, closed with the last.
struct SharedFolder {
    explicit SharedFolder(int descriptor) : fd(descriptor) {}
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    ~SharedFolder() { platform::CloseFolder(fd); }
    int fd;
};

// The heading a scanner asks for; posted only before the first listed file
// of its visit.
struct HeadingRequest {
    std::uint64_t visit = 0;
    std::string folder;
};

using Entry = std::variant<Message, HeadingRequest>;

// The most items the poster takes from the front at once.
constexpr std::size_t PostBatch = 256;

// One place of the sequence: a message of the walk, or a file with the
// entries its scan has produced so far.
struct Item {
    bool isFile = false;
    std::vector<Entry> entries;  // guarded by the sequence's mutex
    // A file's work; set before the item is queued, read by its scanner.
    std::shared_ptr<SharedFolder> folder;
    std::string folderPath;
    std::string name;
    std::uint64_t visit = 0;
    // Guarded by the sequence's mutex.
    bool done = false;
    bool cutShort = false;     // the scan ended because the search was cancelled
    std::size_t hitsHeld = 0;  // hits of its entries counted in `hitsWaiting`
};

std::size_t HitsOf(const Entry& entry) {
    const Message* message = std::get_if<Message>(&entry);
    return message != nullptr && message->result ? message->result->hits.count() : 0;
}

class Sequence {
public:
    Sequence(SearchThreadParams& params, const ParallelLimits& limits)
        : params_(params), limits_(limits) {}

    bool cancelled() const { return params_.cancelFlag.load(std::memory_order_relaxed) != 0; }

    // The walk's side.
    void addMessage(Message message) {
        auto item = std::make_unique<Item>();
        item->entries.emplace_back(std::move(message));
        item->done = true;
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        if (items_.size() == 1) frontReady_.notify_one();
    }
    void addFile(std::unique_ptr<Item> item) {
        std::unique_lock lock(mutex_);
        // The window of files in flight: the walk waits for the poster.
        roomFree_.wait(lock,
                       [this] { return filesInFlight_ < limits_.filesInFlight || cancelled(); });
        ++filesInFlight_;
        work_.push_back(item.get());
        items_.push_back(std::move(item));
        workReady_.notify_one();
    }
    void walkEnded() {
        std::lock_guard lock(mutex_);
        walkEnded_ = true;
        workReady_.notify_all();
        frontReady_.notify_one();
    }

    // The scanners' side.
    Item* takeWork() {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [this] { return !work_.empty() || walkEnded_; });
        if (work_.empty()) return nullptr;
        Item* item = work_.front();
        work_.pop_front();
        return item;
    }
    // Adds `entries` (emptied) to the item's, under one lock.
    void addEntries(Item& item, std::vector<Entry>& entries) {
        std::size_t hits = 0;
        for (const Entry& entry : entries) hits += HitsOf(entry);
        std::unique_lock lock(mutex_);
        for (Entry& entry : entries) item.entries.push_back(std::move(entry));
        entries.clear();
        if (isFront(item)) frontReady_.notify_one();
        if (hits == 0) return;
        item.hitsHeld += hits;
        hitsWaiting_ += hits;
        // A scanner waits while too many hits are held, so that a slow reader
        // holds the scanners back instead of memory growing: the next file's
        // scanner while its own hits wait for the poster, which takes them;
        // another while all files' hits together are too many.
        roomFree_.wait(lock, [&] {
            if (cancelled()) return true;
            if (isFront(item)) return item.hitsHeld <= limits_.hitsWaiting;
            return hitsWaiting_ <= limits_.hitsWaiting;
        });
    }
    // Adds the item's last `entries` (emptied) and marks it done. While too
    // many hits wait, the scanner waits before it takes its next file; the
    // item itself may be posted and freed as soon as the lock is let go.
    void finish(Item& item, bool cutShort, std::vector<Entry>& entries) {
        std::size_t hits = 0;
        for (const Entry& entry : entries) hits += HitsOf(entry);
        std::unique_lock lock(mutex_);
        for (Entry& entry : entries) item.entries.push_back(std::move(entry));
        entries.clear();
        item.hitsHeld += hits;
        hitsWaiting_ += hits;
        item.done = true;
        item.cutShort = cutShort;
        if (isFront(item)) frontReady_.notify_one();
        // A cancelled search may have left others waiting for room.
        if (cancelled()) roomFree_.notify_all();
        if (hits != 0) {
            roomFree_.wait(lock,
                           [this] { return hitsWaiting_ <= limits_.hitsWaiting || cancelled(); });
        }
    }

    // The poster's side: posts the sequence from its front until the walk has
    // ended and every item is posted, or until a file cut short by a
    // cancellation has been posted.
    void post() {
        std::uint64_t headingVisit = 0;
        bool headingPosted = false;
        std::vector<Entry> ready;
        std::vector<std::unique_ptr<Item>> finished;  // freed outside the lock
        for (;;) {
            bool cut = false;
            bool ended = false;
            std::size_t filesTaken = 0;
            {
                std::unique_lock lock(mutex_);
                frontReady_.wait(lock, [this] {
                    return (!items_.empty() &&
                            (!items_.front()->entries.empty() || items_.front()->done)) ||
                           (items_.empty() && walkEnded_);
                });
                ended = items_.empty();
                // Everything ready at the front in one go: the entries of the
                // items that are done, and those so far of the first that is not.
                bool moved = false;
                for (std::size_t taken = 0; !items_.empty() && taken < PostBatch && !cut; ++taken) {
                    Item& front = *items_.front();
                    for (Entry& entry : front.entries) ready.push_back(std::move(entry));
                    front.entries.clear();
                    if (front.hitsHeld != 0) moved = true;
                    hitsWaiting_ -= front.hitsHeld;
                    front.hitsHeld = 0;
                    if (!front.done) break;
                    cut = front.cutShort;
                    if (front.isFile) ++filesTaken;
                    finished.push_back(std::move(items_.front()));
                    items_.pop_front();
                    moved = true;
                }
                // A waiting scanner may now be next, and the next file's
                // scanner may go on.
                if (moved) roomFree_.notify_all();
            }
            finished.clear();
            for (Entry& entry : ready) {
                if (HeadingRequest* heading = std::get_if<HeadingRequest>(&entry)) {
                    if (headingPosted && heading->visit == headingVisit) continue;
                    params_.target.post(ResultMessage(FileResult::NewHeading(heading->folder)));
                    headingVisit = heading->visit;
                    headingPosted = true;
                } else {
                    params_.target.post(std::move(std::get<Message>(entry)));
                }
            }
            ready.clear();
            // A file stays in flight until its messages are posted, so that
            // the walk hands out the next only once the reader has them.
            if (filesTaken != 0) {
                std::lock_guard lock(mutex_);
                filesInFlight_ -= filesTaken;
                roomFree_.notify_all();
            }
            if (cut) {
                stopAfterCut();
                return;
            }
            if (ended) return;
        }
    }

private:
    bool isFront(const Item& item) const {
        return !items_.empty() && items_.front().get() == &item;
    }

    // After a file cut short nothing more is posted; the rest of the sequence
    // is dropped once its scanners have stopped.
    void stopAfterCut() {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        roomFree_.notify_all();
    }

    SearchThreadParams& params_;
    const ParallelLimits limits_;
    std::mutex mutex_;
    std::condition_variable workReady_;   // scanners: work queued, or the walk has ended
    std::condition_variable frontReady_;  // the poster: the front item has entries or is done
    std::condition_variable roomFree_;    // the walk and waiting scanners: the front moved on
    std::deque<std::unique_ptr<Item>> items_;
    std::deque<Item*> work_;
    std::size_t filesInFlight_ = 0;
    std::size_t hitsWaiting_ = 0;
    bool walkEnded_ = false;
    bool stopped_ = false;
};

// What the walk posts and dispatches goes into the sequence.
class WalkTarget : public MessageTarget, public FileDispatcher {
public:
    WalkTarget(Sequence& sequence, std::size_t hitBatchLimit)
        : sequence_(sequence), hitBatchLimit_(hitBatchLimit) {}

    void post(Message message) override { sequence_.addMessage(std::move(message)); }
    std::size_t hitBatchLimit() const override { return hitBatchLimit_; }

    void file(int folderFd, const std::string& folderPath, const std::string& name,
              std::uint64_t visit) override {
        if (visit != folderVisit_ || !folder_) {
            // The scanners need the folder after the walk has moved on.
            folder_.reset();
            const int copy = platform::DuplicateFolder(folderFd);
            if (copy < 0) return;
            folder_ = std::make_shared<SharedFolder>(copy);
            folderVisit_ = visit;
        }
        auto item = std::make_unique<Item>();
        item->isFile = true;
        item->folder = folder_;
        item->folderPath = folderPath;
        item->name = name;
        item->visit = visit;
        sequence_.addFile(std::move(item));
    }

    void ended() { folder_.reset(); }

private:
    Sequence& sequence_;
    std::size_t hitBatchLimit_;
    std::shared_ptr<SharedFolder> folder_;
    std::uint64_t folderVisit_ = 0;
};

// What one scanner posts for its file goes into the file's entries.
class FileTarget : public MessageTarget {
public:
    FileTarget(Sequence& sequence, Item& item, const MessageTarget& target)
        : sequence_(sequence), item_(item), target_(target) {}
    // A status goes out at once, so that a long file's status shows while it
    // is read; the heading waits for the file's record, and the last record
    // for the end of the scan, to be handed over with it under one lock.
    void post(Message message) override {
        const bool result = message.number == WM_SEARCH_RESULT && message.result;
        if (result && message.result->isFile) {
            target_.prepareResult(message, firstPart_);
            firstPart_ = false;
        }
        const bool part = result && message.result->moreHitsFollow;
        held_.emplace_back(std::move(message));
        if (!result || part) sequence_.addEntries(item_, held_);
    }
    std::size_t hitBatchLimit() const override { return target_.hitBatchLimit(); }

    void heading(std::uint64_t visit, const std::string& folder) {
        held_.emplace_back(HeadingRequest{visit, folder});
    }
    void finish(bool cutShort) { sequence_.finish(item_, cutShort, held_); }

private:
    Sequence& sequence_;
    Item& item_;
    const MessageTarget& target_;  // the search's own target, which prepares the results
    bool firstPart_ = true;
    std::vector<Entry> held_;  // entries not handed over yet
};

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
        const std::vector<std::int64_t> bounds = rangeBounds(fd, size);
        std::vector<std::unique_ptr<Range>> ranges;
        for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
            auto range = std::make_unique<Range>();
            range->start = bounds[i];
            range->end = bounds[i + 1];
            ranges.push_back(std::move(range));
        }
        // The helpers stop when the search is cancelled or their ranges are
        // not wanted any more; the file's scanner tells them.
        std::atomic<int> stop{0};
        std::vector<std::unique_ptr<platform::WorkerThread>> helpers;
        for (const auto& range : ranges) {
            helpers.push_back(std::make_unique<platform::WorkerThread>());
            Range* r = range.get();
            const text::FileEncoding encoding = file.encoding;
            helpers.back()->start(
                [this, r, fd, &stop, encoding] { scanRange(*r, fd, stop, encoding); },
                priorityStep_);
        }

        RangeOutcome first = scanner.scanRange(file, cancelFlag, context, fd, 0, bounds[1]);
        bool failed = first.failed;
        bool complete = first.complete;
        std::int64_t linesBefore = first.lineFeeds;
        for (const auto& range : ranges) {
            if (!complete || failed) break;
            RangeOutcome outcome;
            if (!handOver(*range, file, context, cancelFlag, stop, linesBefore, outcome)) {
                complete = false;
                break;
            }
            failed = outcome.failed;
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
    std::vector<std::int64_t> rangeBounds(int fd, std::int64_t size) const {
        const std::int64_t count = std::clamp<std::int64_t>(size / limits_.rangeBytes, 2, threads_);
        std::vector<std::int64_t> bounds = {0};
        std::vector<char> probe(64 * 1024);
        for (std::int64_t i = 1; i < count; ++i) {
            std::int64_t at = std::max(size * i / count, bounds.back());
            const std::int64_t probeEnd = std::min(size, at + ProbeLimit);
            std::int64_t start = size;
            while (at < probeEnd) {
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
            for (const auto& part : taken) {
                for (const SearchHit* hit : part->hits) {
                    file.addHit(hit->lineText(), hit->offset, hit->startColumn, hit->endColumn,
                                hit->line + linesBefore, hit->column());
                    if (context.hitBatchLimit != 0 && context.flushHits &&
                        static_cast<std::size_t>(file.hits.count()) >= context.hitBatchLimit) {
                        context.flushHits(file);
                    }
                }
            }
            taken.clear();
            if (done) return true;
        }
    }

    static constexpr std::int64_t ProbeLimit = 1 << 20;

    const CompiledSearch& compiled_;
    const int threads_;
    const int priorityStep_;
    const ParallelLimits limits_;
};

void Scan(Sequence& sequence, SearchThreadParams& params, const CompiledSearch& compiled,
          RangeSplitter& ranges) {
    FileScanner scanner(compiled);
    while (Item* item = sequence.takeWork()) {
        if (sequence.cancelled()) {
            std::vector<Entry> none;
            sequence.finish(*item, true, none);
            continue;
        }
        FileTarget target(sequence, *item, params.target);
        WalkContext context{params.job, target, params.cancelFlag, scanner, item->folderPath};
        context.ranges = &ranges;
        const std::uint64_t visit = item->visit;
        const std::string& folder = item->folderPath;
        ScanFileOfFolder(context, item->folder->fd, folder, item->name,
                         [&] { target.heading(visit, folder); });
        item->folder.reset();
        target.finish(sequence.cancelled());
    }
}

}  // namespace

int SearchThreadCount(int requested) {
    if (requested <= 0) {
        const int cores = platform::UsableCoreCount();
        return std::clamp(cores, 1, DefaultSearchThreads);
    }
    return std::min(requested, MaxSearchThreads);
}

void RunParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled, int threads,
                     const ParallelLimits& limits) {
    const std::size_t hitBatchLimit = params.target.hitBatchLimit();
    Sequence sequence(params, limits);
    FileRanges ranges(compiled, threads, params.priorityStep, limits);
    std::vector<std::unique_ptr<platform::WorkerThread>> scanners;
    for (int i = 0; i < threads; ++i) {
        scanners.push_back(std::make_unique<platform::WorkerThread>());
        scanners.back()->start([&] { Scan(sequence, params, compiled, ranges); },
                               params.priorityStep);
    }
    platform::WorkerThread poster;
    poster.start([&] { sequence.post(); }, params.priorityStep);

    WalkTarget walkTarget(sequence, hitBatchLimit);
    std::uint64_t visits = 0;
    FileScanner unused(compiled);  // the walk's context names a scanner it does not use
    while (const std::string* folder = NextFolderPath(params.job)) {
        WalkContext walk{params.job, walkTarget, params.cancelFlag, unused, *folder};
        walk.dispatcher = &walkTarget;
        walk.visits = &visits;
        if (folder->back() == '/') {
            WalkFolder(walk, *folder);
        } else {
            ScanNamedFile(walk, *folder);
        }
        if (sequence.cancelled()) break;
    }
    walkTarget.ended();
    sequence.walkEnded();
    for (auto& scanner : scanners) scanner->join();
    poster.join();
}

}  // namespace search
