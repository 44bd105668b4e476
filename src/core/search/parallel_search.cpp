// RunParallelWalk: the walk hands its messages and its matching files, in
// order, to one sequence; scanner threads fill the files' entries of the
// sequence; a poster thread takes the sequence from its front and posts it.
#include "core/search/parallel_search.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "core/search/folder_walk.h"
#include "platform/file_system.h"
#include "platform/worker_thread.h"

namespace search {

namespace {

// How long a thread that waits for a descriptor or a range sleeps before it
// looks at the cancel flag again, which is set without a signal.
constexpr auto CancelLookInterval = std::chrono::milliseconds(20);

// The descriptors the walk may hold as copies of the folders of the files
// in flight: the walk waits for one to be given back before it takes more.
class FolderCopies {
public:
    explicit FolderCopies(std::size_t most) : left_(most), most_(most) {}

    // Takes one, waiting while none is left; false once the search is cancelled.
    bool take(const std::atomic<int>& cancelFlag) {
        std::unique_lock lock(mutex_);
        while (left_ == 0) {
            if (cancelFlag.load(std::memory_order_relaxed) != 0) return false;
            returned_.wait_for(lock, CancelLookInterval);
        }
        --left_;
        return true;
    }
    void giveBack() {
        std::lock_guard lock(mutex_);
        ++left_;
        ++givenBack_;
        returned_.notify_all();
    }
    // For a file that could not be opened for want of descriptors: waits
    // until a copy is given back. False when none is held (nothing will be
    // freed), after a wait without one, or once the search is cancelled.
    bool waitForOne(const std::atomic<int>& cancelFlag) {
        std::unique_lock lock(mutex_);
        const std::uint64_t seen = givenBack_;
        for (int looks = 0; looks < MostLooks && givenBack_ == seen; ++looks) {
            if (left_ == most_ || cancelFlag.load(std::memory_order_relaxed) != 0) return false;
            returned_.wait_for(lock, CancelLookInterval);
        }
        return givenBack_ != seen;
    }

private:
    static constexpr int MostLooks = 50;  // a second without any copy given back
    std::mutex mutex_;
    std::condition_variable returned_;
    std::size_t left_;
    const std::size_t most_;
    std::uint64_t givenBack_ = 0;
};

// A folder descriptor shared by the files of one visit, closed with the last.
struct SharedFolder {
    SharedFolder(int descriptor, FolderCopies* copies) : fd(descriptor), copies_(copies) {}
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    ~SharedFolder() {
        platform::CloseFolder(fd);
        if (copies_ != nullptr) copies_->giveBack();
    }
    int fd;

private:
    FolderCopies* copies_;  // where its descriptor is counted, if it has one
};

// The heading a scanner asks for; posted only before the first listed file
// of its visit.
struct HeadingRequest {
    std::uint64_t visit = 0;
    std::string folder;
};

using Entry = std::variant<Message, HeadingRequest>;

// Descriptors left to the rest of the program while a search runs (the
// output's spill file, the viewer's file).
constexpr std::size_t ReservedDescriptors = 4;
// The most copies of folder descriptors one search holds: enough folders
// ahead of the scanners, and room for the other searches of the program.
constexpr std::size_t MaxFolderCopies = 64;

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
    WalkTarget(Sequence& sequence, std::size_t hitBatchLimit, FolderCopies& copies,
               const std::atomic<int>& cancelFlag)
        : sequence_(sequence),
          hitBatchLimit_(hitBatchLimit),
          copies_(copies),
          cancelFlag_(cancelFlag) {}

    void post(Message message) override { sequence_.addMessage(std::move(message)); }
    std::size_t hitBatchLimit() const override { return hitBatchLimit_; }

    void file(int folderFd, const std::string& folderPath, const std::string& name,
              std::uint64_t visit) override {
        if (visit != folderVisit_ || !folder_) {
            // The scanners need the folder after the walk has moved on: a
            // copy of its descriptor, once one may be held.
            folder_.reset();
            int copy = -1;
            for (;;) {
                if (!copies_.take(cancelFlag_)) return;  // cancelled
                copy = platform::DuplicateFolder(folderFd);
                const int error = errno;
                if (copy >= 0) break;
                copies_.giveBack();
                // The process is out of descriptors beyond those counted: wait
                // for one of the copies to be closed.
                if ((error != EMFILE && error != ENFILE) || !copies_.waitForOne(cancelFlag_)) break;
            }
            // Without a copy the file is reported at its place as one that
            // could not be read.
            folder_ = std::make_shared<SharedFolder>(copy, copy >= 0 ? &copies_ : nullptr);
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
    FolderCopies& copies_;
    const std::atomic<int>& cancelFlag_;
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

// A scanner's way to wait for a descriptor: up to MostWaits copies given
// back for one file.
struct DescriptorWait {
    FolderCopies& copies;
    const std::atomic<int>& cancelFlag;
    int waits = 0;
    static constexpr int MostWaits = 16;
    bool operator()() { return ++waits <= MostWaits && copies.waitForOne(cancelFlag); }
};

void Scan(Sequence& sequence, SearchThreadParams& params, const CompiledSearch& compiled,
          RangeSplitter& ranges, FolderCopies& copies) {
    FileScanner scanner(compiled);
    DescriptorWait wait{copies, params.cancelFlag};
    const std::function<bool()> waitForDescriptor = [&wait] { return wait(); };
    while (Item* item = sequence.takeWork()) {
        if (sequence.cancelled()) {
            std::vector<Entry> none;
            sequence.finish(*item, true, none);
            continue;
        }
        FileTarget target(sequence, *item, params.target);
        WalkContext context{params.job, target, params.cancelFlag, scanner, item->folderPath};
        context.ranges = &ranges;
        context.waitForDescriptor = &waitForDescriptor;
        wait.waits = 0;
        const std::uint64_t visit = item->visit;
        const std::string& folder = item->folderPath;
        ScanFileOfFolder(context, item->folder->fd, folder, item->name,
                         [&] { target.heading(visit, folder); });
        item->folder.reset();
        target.finish(sequence.cancelled());
    }
}

// How a search on several threads shares the descriptors it may open.
struct DescriptorPlan {
    int scanners = 0;  // 0: too few for a search on several threads
    std::size_t keptFolders = 0;
    std::size_t folderCopies = 0;
};

DescriptorPlan PlanDescriptors(std::size_t free, int threads) {
    DescriptorPlan plan;
    const std::size_t usable = free > ReservedDescriptors ? free - ReservedDescriptors : 0;
    // The walk: its kept folders, the one it lists and the one it climbs
    // from; each scanner: its file (its range helpers read through the same
    // descriptor); the rest: copies of the folders of the files in flight.
    constexpr std::size_t WalkExtra = 2;
    constexpr std::size_t Least = 1 + WalkExtra + 1 + 1;
    if (usable < Least) return plan;
    const std::size_t walk =
        std::clamp<std::size_t>(usable / 2, 1 + WalkExtra, DefaultKeptFolders + WalkExtra);
    const std::size_t rest = usable - walk;
    plan.scanners =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), rest / 2));
    plan.keptFolders = walk - WalkExtra;
    plan.folderCopies = std::min(MaxFolderCopies, rest - static_cast<std::size_t>(plan.scanners));
    return plan;
}

}  // namespace

std::size_t KeptFoldersFor(std::size_t free) {
    // Besides the kept folders: the folder listed, the one climbed from and
    // the file scanned.
    constexpr std::size_t Extra = 3;
    const std::size_t usable =
        free > ReservedDescriptors + Extra ? free - ReservedDescriptors - Extra : 1;
    return std::clamp<std::size_t>(usable, 1, DefaultKeptFolders);
}

int SearchThreadCount(int requested) {
    if (requested <= 0) {
        const int cores = platform::UsableCoreCount();
        return std::clamp(cores, 1, DefaultSearchThreads);
    }
    return std::min(requested, MaxSearchThreads);
}

bool RunParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled, int threads,
                     const ParallelLimits& limits) {
    const DescriptorPlan plan = PlanDescriptors(platform::FreeDescriptorCount(), threads);
    if (plan.scanners < 1) return false;
    const std::size_t hitBatchLimit = params.target.hitBatchLimit();
    // Declared before the sequence, whose items give their copies back to it.
    FolderCopies copies(plan.folderCopies);
    Sequence sequence(params, limits);
    FileRanges ranges(compiled, plan.scanners, params.priorityStep, limits);
    // The poster, and as many scanners as the system gives threads; without
    // both the search runs on the calling thread alone.
    platform::WorkerThread poster;
    if (!platform::RoomForAnotherThread() ||
        !poster.start([&] { sequence.post(); }, params.priorityStep)) {
        return false;
    }
    std::vector<std::unique_ptr<platform::WorkerThread>> scanners;
    for (int i = 0; i < plan.scanners; ++i) {
        auto scanner = std::make_unique<platform::WorkerThread>();
        if (!platform::RoomForAnotherThread() ||
            !scanner->start([&] { Scan(sequence, params, compiled, ranges, copies); },
                            params.priorityStep)) {
            break;
        }
        scanners.push_back(std::move(scanner));
    }
    if (scanners.empty()) {
        sequence.walkEnded();  // the poster finds nothing to post and ends
        poster.join();
        return false;
    }

    WalkTarget walkTarget(sequence, hitBatchLimit, copies, params.cancelFlag);
    std::uint64_t visits = 0;
    FileScanner unused(compiled);  // the walk's context names a scanner it does not use
    while (const std::string* folder = NextFolderPath(params.job)) {
        WalkContext walk{params.job, walkTarget, params.cancelFlag, unused, *folder};
        walk.dispatcher = &walkTarget;
        walk.visits = &visits;
        walk.keptFolders = plan.keptFolders;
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
    return true;
}

}  // namespace search
