// RunParallelWalk: a team of threads lists the folders and scans the files,
// each taking the task that comes first in the one-thread order; one poster
// thread follows that order through the tree of listed folders and posts
// what each place holds once it is ready.
//
// The order. A search on one thread posts, for each folder, its status, its
// matching files (each its status, the folder's heading before the first
// listed one, its records), then its subfolders in listing order, depth
// first. Here every folder is a node of a tree that grows as folders are
// listed: listing a node gives it its file slots and its child nodes, all
// in their places. The poster walks that tree in the one-thread order and
// waits only where the place it has come to is not ready yet.
//
// The tasks. A node's listing is one task, its files another. The tasks
// wait on one stack kept in the order, the first on top: each has its place
// as a path of indices from the top folder (files before subfolders), and a
// listing puts its node's tasks where the node stood, which may be below
// tasks pushed meanwhile by listings of earlier folders. So the top is
// always the pending task that comes first, and the threads work near the
// poster's place, not anywhere in the tree. A folder's files are claimed one
// by one with an atomic counter by every thread that has joined it, so that
// the files next to be posted are scanned beside each other, and joining
// costs one short lock for all the files a thread claims there. A finished
// file is handed over by an atomic store, and the poster is woken only when
// it waits for that very file.
//
// Bounds. A thread does not begin a listing or a claimed file while
// ParallelLimits::filesInFlight folders and files are taken and not yet
// posted or more than ParallelLimits::hitsWaiting hits wait, and a thread
// whose file is not at the poster's place waits while that many hits wait.
// The poster's place and the few files after it (one for each thread) are
// never held back, and the file at the place waits only while its own
// ParallelLimits::frontHits wait. So the poster's place always moves on:
// when its task is still on the stack, it is the top one, and the thread
// that pushed it is free to take it.
//
// Descriptors. A node keeps its descriptor for its files and subfolders
// (openat) while it has some, within a budget shared out when the search
// starts; beyond it, they open the folder again by its path.
#include "core/search/parallel_search.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/search/descriptor_budget.h"
#include "core/search/file_ranges.h"
#include "core/search/folder_walk.h"
#include "core/search/walk_tree.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "platform/worker_thread.h"

namespace search {

namespace {

using namespace parallel;

// Descriptors left to the rest of the program while a search runs (the
// output's spill file, the viewer's file).
constexpr std::size_t ReservedDescriptors = 4;
// The most descriptors of listed folders one search keeps for their tasks:
// enough for the folders near the poster's place, and room for the other
// searches of the program.
constexpr std::size_t MaxKeptFolders = 256;
// A thread waiting for room is woken once the files in flight and the hits
// waiting are down to this share of their limits (in quarters), so that the
// poster does not wake the waiters for every file it posts.
constexpr std::size_t WakeQuarters = 3;
// The size of a cache line: atomics that different threads change go on
// lines of their own.
constexpr std::size_t CacheLine = 64;
// How many tasks below the top a thread looks at for one that needs it more.
constexpr std::size_t MostLooksBelow = 2;

// How often the poster looks again at a place that is not ready before it
// sleeps, when every thread of the search has a core of its own: a file
// near the poster's place is mostly done within that time, and a sleep
// and a wake-up cost more.
constexpr int PosterSpinLooks = 512;

inline void PauseCpu() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

std::size_t HitsOf(const Message& message) {
    return message.result ? static_cast<std::size_t>(message.result->hits.count()) : 0;
}

class ParallelWalk;

// What a thread's scan posts for one file goes into its slot. Statuses are
// the poster's, and so is the heading, which comes before the first record
// of a folder's files.
class SlotTarget : public MessageTarget {
public:
    SlotTarget(ParallelWalk& walk, const MessageTarget& target) : walk_(walk), target_(target) {}
    void use(FileSlot& slot) {
        slot_ = &slot;
        firstPart_ = true;
    }
    void post(Message message) override;
    std::size_t hitBatchLimit() const override { return target_.hitBatchLimit(); }

private:
    ParallelWalk& walk_;
    const MessageTarget& target_;
    FileSlot* slot_ = nullptr;
    bool firstPart_ = true;
};

// What one thread of the team keeps from task to task.
struct Worker {
    Worker(ParallelWalk& walk, const CompiledSearch& compiled, const MessageTarget& target,
           DescriptorBudget& budget, const std::atomic<int>& cancelFlag)
        : scanner(compiled), slotTarget(walk, target), wait{budget, cancelFlag} {}
    FileScanner scanner;
    SlotTarget slotTarget;
    DescriptorWait wait;
    std::string folder;            // the folder path of the file being scanned
    FolderNode* joined = nullptr;  // the node whose files it claims
    bool busy = false;             // it counts among the active tasks
    // Its own descriptor of the joined node when the node keeps none.
    int ownFd = -1;
};

class ParallelWalk {
public:
    ParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled,
                 const ParallelLimits& limits, RangeSplitter& ranges, DescriptorBudget& budget)
        : params_(params), compiled_(compiled), limits_(limits), ranges_(ranges), budget_(budget) {}

    ParallelWalk(const ParallelWalk&) = delete;
    ParallelWalk& operator=(const ParallelWalk&) = delete;

    ~ParallelWalk() {
        // Nodes a cancelled search left behind may still hold descriptors.
        std::vector<FolderNode*> pending;
        for (auto& top : tops_) pending.push_back(top.get());
        while (!pending.empty()) {
            FolderNode* node = pending.back();
            pending.pop_back();
            if (node == nullptr) continue;
            closeDescriptor(*node);
            for (auto& child : node->children) pending.push_back(child.get());
        }
    }

    // The job's top entries, in order: folders and files named among them.
    void addTops() {
        while (const std::string* entry = NextFolderPath(params_.job)) {
            auto node = std::make_unique<FolderNode>();
            if (entry->back() == '/') {
                node->path = *entry;
            } else {
                const std::size_t slash = entry->rfind('/');
                node->path =
                    slash == std::string::npos ? std::string("./") : entry->substr(0, slash + 1);
                node->name = entry->substr(slash + 1);
                node->namedFile = true;
            }
            tops_.push_back(std::move(node));
        }
        for (std::size_t i = 0; i < tops_.size(); ++i) {
            tops_[i]->place.push_back(static_cast<std::uint32_t>(i));
        }
        for (auto it = tops_.rbegin(); it != tops_.rend(); ++it)
            tasks_.push_back({it->get(), false});
    }

    // A thread of the team: takes tasks until none is left and none runs.
    void work() {
        Worker worker(*this, compiled_, params_.target, budget_, params_.cancelFlag);
        for (;;) {
            if (worker.joined != nullptr && reserveClaim(*worker.joined)) {
                FolderNode& node = *worker.joined;
                const std::size_t index = node.nextFile.fetch_add(1);
                if (index < node.fileCount) {
                    scanFile(node, index, worker);
                    continue;
                }
                --filesInFlight_;  // nothing was left to claim
            }
            Task task;
            if (!takeTask(task, worker)) return;
            if (!task.files) list(*task.node, worker);
        }
    }

    // The poster: follows the one-thread order through the tree and posts.
    void post() {
        postTree();
        // Posting has ended, at the end or after a file cut short: threads
        // that wait for the poster look at the cancel flag again.
        std::lock_guard lock(mutex_);
        posterEnded_ = true;
        roomFree_.notify_all();
    }

    // A part of a file's hits, handed over while the file is scanned. The
    // thread waits while too many hits wait: the file at the poster's place
    // while its own do, another while all files' together are too many.
    void addPart(FileSlot& slot, Message part) {
        const std::size_t hits = HitsOf(part);
        std::unique_lock lock(mutex_);
        slot.parts.push_back(std::move(part));
        slot.partHits += hits;
        hitsWaiting_ += hits;
        if (waitingFor_.load() == &slot.state) posterWake_.notify_one();
        if (hits == 0) return;
        slot.waitsForRoom.store(true);
        waitForRoom(lock, [&] {
            if (frontPlace_.load() == &slot) {
                return slot.partHits <= std::min(limits_.frontHits, limits_.hitsWaiting);
            }
            return hitsWaiting_.load() <= limits_.hitsWaiting;
        });
        slot.waitsForRoom.store(false);
    }

    // Whether the poster looks a while before it sleeps, and how many
    // threads the team has.
    void setTeam(bool spins, std::size_t threads) {
        spins_ = spins;
        nearFront_ = std::clamp<std::size_t>(threads, 1, limits_.filesInFlight);
    }

    // Before anything is posted: the team drops every task as if the search
    // were cancelled, and ends, leaving the search to the calling thread.
    void dropTasks() {
        std::lock_guard lock(mutex_);
        dropped_.store(true);
        roomFree_.notify_all();
        taskReady_.notify_all();
    }

private:
    bool cancelled() const {
        return params_.cancelFlag.load(std::memory_order_relaxed) != 0 ||
               dropped_.load(std::memory_order_relaxed);
    }

    // Waits under `lock` until `roomFree()` holds or posting has ended. The
    // waiter is counted before it looks, so that the poster, which changes
    // what it looks at without the lock and then looks at the count, either
    // wakes it or is seen. The cancel flag is set without a signal: it is
    // looked at every CancelLookInterval.
    template <typename RoomFree>
    void waitForRoom(std::unique_lock<std::mutex>& lock, RoomFree roomFree) {
        ++roomWaiters_;
        while (!cancelled() && !posterEnded_ && !roomFree()) {
            roomFree_.wait_for(lock, CancelLookInterval);
        }
        --roomWaiters_;
    }

    void postTree() {
        struct Level {
            FolderNode* node;
            std::size_t nextChild;
        };
        std::vector<Level> levels;
        for (auto& top : tops_) {
            if (!postNode(*top)) return;
            levels.push_back({top.get(), 0});
            while (!levels.empty()) {
                Level& level = levels.back();
                if (level.nextChild == level.node->children.size()) {
                    levels.pop_back();
                    if (!levels.empty()) {
                        Level& parent = levels.back();
                        release(parent.node->children[parent.nextChild - 1]);
                    }
                    continue;
                }
                FolderNode& child = *level.node->children[level.nextChild++];
                if (!postNode(child)) return;
                levels.push_back({&child, 0});
            }
            release(top);
        }
    }

    // Frees a node whose subtree is posted, once no thread has it joined: a
    // thread that claimed nothing more is on its way out of it.
    void release(std::unique_ptr<FolderNode>& node) {
        frontPlace_.store(nullptr);  // its address may be given to a new place
        while (node->joined.load() != 0) std::this_thread::yield();
        node.reset();
    }

    // ---- The team's side.

    // Leaves the node the worker has joined, and takes the top task: a
    // listing is popped; a node's files are joined and stay on the stack
    // until all are claimed. Waits before a listing while there is no room,
    // and while the stack is empty but tasks still run (they may push more).
    // False once everything is done.
    bool takeTask(Task& task, Worker& worker) {
        std::unique_lock lock(mutex_);
        if (worker.joined != nullptr) {
            // When every file of the node is claimed its task goes, before
            // the node may be freed.
            FolderNode* node = worker.joined;
            // It is mostly near the top; once gone, nobody looks for it.
            for (auto it = tasks_.rbegin();
                 !node->filesTaskGone && node->nextFile.load() >= node->fileCount &&
                 it != tasks_.rend();
                 ++it) {
                if (it->node == node && it->files) {
                    tasks_.erase(std::next(it).base());
                    node->filesTaskGone = true;
                    break;
                }
            }
            platform::CloseFolder(worker.ownFd);
            worker.ownFd = -1;
            node->joined.fetch_sub(1);
            worker.joined = nullptr;
        }
        if (worker.busy) {
            --activeTasks_;
            worker.busy = false;
        }
        for (;;) {
            dropClaimedTops();
            if (!tasks_.empty()) {
                if (!cancelled() && !posterEnded_ && !roomFree() && !topIsFront()) {
                    waitForRoom(lock, [&] { return roomFree() || topIsFront(); });
                    continue;
                }
                const std::size_t pick = pickTask();
                task = tasks_[pick];
                if (task.files) {
                    worker.joined = task.node;
                    task.node->joined.fetch_add(1);
                } else {
                    // A listing takes its place in flight as a claim does.
                    if (topIsFront() || cancelled() || posterEnded_) {
                        ++filesInFlight_;
                    } else if (!reserveRoom()) {
                        continue;
                    }
                    tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(pick));
                }
                ++activeTasks_;
                worker.busy = true;
                return true;
            }
            if (activeTasks_ == 0) {
                taskReady_.notify_all();
                return false;
            }
            ++idle_;
            taskReady_.wait(lock);
            --idle_;
        }
    }

    // Whether the worker may claim the next file of the node it has joined:
    // while there is no room, only the file at the poster's place; else it
    // leaves the node and waits for room to take the first task there is.
    // A place in flight is taken for the claim when it may go on.
    bool reserveClaim(const FolderNode& node) {
        if (nextIsFront(node) || cancelled() || posterEnded_.load()) {
            ++filesInFlight_;
            return true;
        }
        return reserveRoom();
    }

    // Takes a place in flight when there is room; the count never goes
    // beyond the limit this way.
    bool reserveRoom() {
        if (hitsWaiting_.load() > limits_.hitsWaiting) return false;
        std::size_t now = filesInFlight_.load();
        while (now < limits_.filesInFlight) {
            if (filesInFlight_.compare_exchange_weak(now, now + 1)) return true;
        }
        return false;
    }

    // Whether the node's next file to claim is at the poster's place or
    // among the few after it that every thread may scan beside it (so that
    // the files there are not scanned one after the other while there is no
    // room), or none is left (the claim then fails and the worker leaves).
    bool nextIsFront(const FolderNode& node) const {
        const std::size_t next = node.nextFile.load();
        if (next >= node.fileCount) return true;
        const void* front = frontPlace_.load();
        if (front == &node) return next < nearFront_;
        const auto at = reinterpret_cast<std::uintptr_t>(front);
        const auto first = reinterpret_cast<std::uintptr_t>(&node.files[0]);
        if (at < first || at >= reinterpret_cast<std::uintptr_t>(&node.files[node.fileCount]))
            return false;
        const std::size_t frontIndex = (at - first) / sizeof(FileSlot);
        return next < frontIndex + nearFront_;
    }

    // Whether the top task is the one of the poster's place; under the lock.
    bool topIsFront() {
        dropClaimedTops();
        if (tasks_.empty()) return false;
        const Task& top = tasks_.back();
        const void* front = frontPlace_.load();
        if (!top.files) return front == top.node;
        return nextIsFront(*top.node);
    }

    // The task to take, under the lock: the top one, or while there is room
    // one of the next few below it when the folders above already have a
    // thread for each of their unclaimed files (joining them would only cost
    // a lock and a claim that fails).
    std::size_t pickTask() const {
        const std::size_t top = tasks_.size() - 1;
        if (!roomFree()) return top;
        for (std::size_t pick = top, looks = 0; looks <= MostLooksBelow; --pick, ++looks) {
            const Task& task = tasks_[pick];
            if (!task.files) return pick;
            const std::size_t claimed = std::min(task.node->nextFile.load(), task.node->fileCount);
            if (task.node->fileCount - claimed > task.node->joined.load()) return pick;
            if (pick == 0) break;
        }
        return top;
    }

    // Pops the tasks of nodes whose files are all claimed from the top.
    void dropClaimedTops() {
        while (!tasks_.empty() && tasks_.back().files &&
               tasks_.back().node->nextFile.load() >= tasks_.back().node->fileCount) {
            tasks_.back().node->filesTaskGone = true;
            tasks_.pop_back();
        }
    }

    bool roomFree() const {
        return filesInFlight_.load() < limits_.filesInFlight &&
               hitsWaiting_.load() <= limits_.hitsWaiting;
    }

    // Wakes the poster if it waits for exactly this state.
    void published(const std::atomic<int>& state) {
        if (waitingFor_.load() != &state) return;
        std::lock_guard lock(mutex_);
        posterWake_.notify_one();
    }

    void releaseUse(FolderNode& node) {
        if (node.uses.fetch_sub(1) == 1) closeDescriptor(node);
    }

    void closeDescriptor(FolderNode& node) {
        if (node.fd < 0) return;
        platform::CloseFolder(node.fd);
        node.fd = -1;
        if (node.fdCounted) budget_.giveBack();
        node.fdCounted = false;
    }

    // Lists a node as a walk on one thread visits a folder: its matching
    // files and, with subfolders on, its subfolders (no mount point of a
    // whole-computer search, which is a top folder of its own).
    void list(FolderNode& node, Worker& worker) {
        FolderNode* parent = node.parent;
        if (cancelled()) {
            if (parent != nullptr) releaseUse(*parent);
            node.state.store(Skipped);
            published(node.state);
            return;
        }
        node.state.store(Listing);
        published(node.state);
        if (node.namedFile) {
            listNamedFile(node);
        } else {
            listFolder(node, worker);
        }
        pushTasks(node);
        node.state.store(Listed);
        published(node.state);
    }

    void listNamedFile(FolderNode& node) {
        const int fd = platform::OpenFolderFd(node.path, true);
        if (fd < 0) return;
        if (!IsExcluded(params_.job, fd, node.name)) {
            node.files = std::make_unique<FileSlot[]>(1);
            node.files[0].name = node.name;
            node.fileCount = 1;
        }
        keepDescriptor(node, fd);
    }

    void listFolder(FolderNode& node, Worker& worker) {
        const SearchJob& job = params_.job;
        FolderNode* parent = node.parent;
        platform::FolderListing listing;
        worker.wait.waits = 0;
        for (;;) {
            // A folder the user named is used even when it is a link.
            bool opened = false;
            if (parent == nullptr) {
                opened = listing.open(node.path, true);
            } else if (parent->fd >= 0) {
                opened = listing.openAt(parent->fd, node.name, false, parent->device);
            } else {
                opened = listing.open(node.path, false);
            }
            if (opened || (listing.error() != EMFILE && listing.error() != ENFILE) ||
                !worker.wait()) {
                break;
            }
        }
        if (parent != nullptr) releaseUse(*parent);
        if (listing.descriptor() < 0) {
            // A folder that cannot be listed is a row of its own; an entry
            // that is no folder any more (a link put in its place) is left
            // out, as links are.
            const int error = listing.error();
            if (error != ELOOP && error != ENOTDIR) node.error = error;
            return;
        }
        if (listing.onPseudoFileSystem()) return;

        std::vector<std::string> names;
        std::vector<const std::string*> folders;
        for (const platform::FolderEntry& entry : listing.entries()) {
            if (cancelled()) {
                node.cutShort = true;
                break;
            }
            if (entry.kind == platform::EntryKind::folder) {
                if (job.includeSubfolders) folders.push_back(&entry.name);
                continue;
            }
            if (entry.kind != platform::EntryKind::regularFile) continue;
            if (!NameMatches(job, platform::LowerFileName(entry.name))) continue;
            if (IsExcluded(job, listing.descriptor(), entry.name)) continue;
            names.push_back(entry.name);
        }
        if (!names.empty()) {
            node.files = std::make_unique<FileSlot[]>(names.size());
            for (std::size_t i = 0; i < names.size(); ++i) node.files[i].name = std::move(names[i]);
            node.fileCount = names.size();
        }
        if (!node.cutShort) {
            node.children.reserve(folders.size());
            for (const std::string* name : folders) {
                auto child = std::make_unique<FolderNode>();
                child->parent = &node;
                child->name = *name;
                child->path = node.path;
                AppendName(child->path, *name);
                if (isMountPoint(child->path)) continue;
                node.children.push_back(std::move(child));
            }
        }
        node.device = listing.device();
        keepDescriptor(node, listing.releaseDescriptor());
    }

    // Whether a folder is a mount point a whole-computer walk leaves to a
    // walk of its own.
    bool isMountPoint(std::string& path) const {
        const SearchJob& job = params_.job;
        if (!job.wholeComputer || job.mountPoints.empty()) return false;
        path += '/';
        const bool found = job.mountPoints.count(path) != 0;
        path.pop_back();
        return found;
    }

    // Keeps a listed node's descriptor for its tasks when the budget allows
    // and it has tasks; else they open it by its path.
    void keepDescriptor(FolderNode& node, int fd) {
        const std::size_t uses = node.fileCount + node.children.size();
        if (uses != 0 && fd >= 0 && budget_.tryTake()) {
            node.fd = fd;
            node.fdCounted = true;
            node.uses.store(uses);
            return;
        }
        platform::CloseFolder(fd);
    }

    // Pushes a listed node's tasks, the first in the order on top, where the
    // node stood.
    void pushTasks(FolderNode& node) {
        const std::size_t count = (node.fileCount != 0 ? 1 : 0) + node.children.size();
        if (count == 0) return;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            FolderNode& child = *node.children[i];
            child.place.reserve(node.place.size() + 1);
            child.place = node.place;
            child.place.push_back(static_cast<std::uint32_t>(1 + i));
        }
        std::vector<Task> mine;
        mine.reserve(count);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            mine.push_back({it->get(), false});
        }
        if (node.fileCount != 0) mine.push_back({&node, true});
        const Task at{&node, false};
        std::lock_guard lock(mutex_);
        const auto where = std::partition_point(tasks_.begin(), tasks_.end(),
                                                [&](const Task& t) { return Later(t, at); });
        tasks_.insert(where, mine.begin(), mine.end());
        if (idle_ == 0) return;
        if (count == 1 && node.fileCount == 0) {
            taskReady_.notify_one();
        } else {
            taskReady_.notify_all();  // a node's files are for every thread
        }
    }

    // Scans the claimed file `index` of a node. Its use of the node's
    // descriptor ends before it is handed over: once the last file is, the
    // poster may free the node (when no thread has it joined any more).
    void scanFile(FolderNode& node, std::size_t index, Worker& worker) {
        FileSlot& slot = node.files[index];
        if (cancelled()) {
            releaseUse(node);
            slot.state.store(Dropped);
            published(slot.state);
            return;
        }
        slot.state.store(Scanning);
        published(slot.state);
        int fd = node.fd;
        if (fd < 0) {
            if (worker.ownFd < 0) {
                worker.ownFd = platform::OpenFolderFd(node.path, node.parent == nullptr);
            }
            fd = worker.ownFd;
        }
        WalkContext context{params_.job, worker.slotTarget, params_.cancelFlag, worker.scanner,
                            std::string()};
        context.ranges = &ranges_;
        const std::function<bool()> waitForDescriptor = [&worker] { return worker.wait(); };
        context.waitForDescriptor = &waitForDescriptor;
        context.postsFileStatus = false;
        worker.slotTarget.use(slot);
        worker.wait.waits = 0;
        worker.folder = node.path;
        ScanFileOfFolder(context, fd, worker.folder, slot.name, [] {});
        slot.cutShort = cancelled();
        hitsWaiting_ += slot.recordHits;
        releaseUse(node);
        slot.state.store(Done);
        published(slot.state);
    }

    // ---- The poster's side.

    // Waits until `state` is no longer `from`; returns the new state.
    int awaitChange(const std::atomic<int>& state, int from) {
        int now = spinWhile(state, from);
        if (now != from) return now;
        waitingFor_.store(&state);
        std::unique_lock lock(mutex_);
        while ((now = state.load(std::memory_order_acquire)) == from) posterWake_.wait(lock);
        waitingFor_.store(nullptr);
        return now;
    }

    // The state after looking a while for a change from `from` (when the
    // poster may spin).
    int spinWhile(const std::atomic<int>& state, int from) const {
        int now = state.load(std::memory_order_acquire);
        for (int i = 0; spins_ && now == from && i < PosterSpinLooks; ++i) {
            PauseCpu();
            now = state.load(std::memory_order_acquire);
        }
        return now;
    }

    void inFlightPosted(std::size_t count) {
        filesInFlight_ -= count;
        roomMayBeFree();
    }

    // The poster has come to `place`: its task may now be taken, and its
    // file's thread waits no more as one behind.
    void moveFront(const void* place) {
        frontPlace_.store(place);
        // A listing not yet taken is the top task.
        if (roomWaiters_.load() == 0) return;
        std::lock_guard lock(mutex_);
        if (!tasks_.empty() && tasks_.back().node == place) roomFree_.notify_all();
    }

    // After files were posted or hits taken: wakes the threads that wait
    // for room once there is room enough again.
    void roomMayBeFree() {
        if (roomWaiters_.load() == 0) return;
        if (filesInFlight_.load() * 4 > limits_.filesInFlight * WakeQuarters ||
            hitsWaiting_.load() * 4 > limits_.hitsWaiting * WakeQuarters) {
            return;
        }
        std::lock_guard lock(mutex_);
        roomFree_.notify_all();
    }

    void wakeRoomWaiters(std::size_t most = SIZE_MAX) {
        const std::size_t waiters = roomWaiters_.load();
        if (waiters == 0) return;
        std::lock_guard lock(mutex_);
        if (most >= waiters) {
            roomFree_.notify_all();
            return;
        }
        for (std::size_t i = 0; i < most; ++i) roomFree_.notify_one();
    }

    // The poster has come to `slot`, whose thread may wait for room.
    void wakeAt(const FileSlot& slot) {
        if (!slot.waitsForRoom.load()) return;
        std::lock_guard lock(mutex_);
        roomFree_.notify_all();
    }

    // Posts a node and its files; false when the posting ends there (the
    // search was cancelled).
    bool postNode(FolderNode& node) {
        MessageTarget& target = params_.target;
        moveFront(&node);
        if (awaitChange(node.state, Unlisted) == Skipped) return false;
        target.post(StatusMessage(StatusText(node.path)));
        awaitChange(node.state, Listing);
        inFlightPosted(1);
        if (node.error != 0) {
            target.post(ResultMessage(FileResult::NewHeading(node.path)));
            target.post(ResultMessage(FileResult::NewFolderError(node.path, node.error)));
        }
        if (node.cutShort) return false;
        bool headingPosted = false;
        for (std::size_t i = 0; i < node.fileCount; ++i) {
            if (!postFile(node, i, headingPosted)) return false;
        }
        return true;
    }

    bool postFile(FolderNode& node, std::size_t index, bool& headingPosted) {
        MessageTarget& target = params_.target;
        FileSlot& slot = node.files[index];
        frontPlace_.store(&slot);
        if (const std::size_t next = node.nextFile.load(); next < index + nearFront_) {
            // Files here are not claimed yet: as many of those waiting for
            // room may claim them now.
            wakeRoomWaiters(index + nearFront_ - next);
        } else {
            wakeAt(slot);
        }
        if (awaitChange(slot.state, Untaken) == Dropped) return false;
        std::string status = node.path;
        AppendName(status, slot.name);
        target.post(StatusMessage(StatusText(status)));

        const auto postRecords = [&](std::vector<Message>& records, std::size_t hits) {
            if (records.empty()) return;
            if (!headingPosted) {
                target.post(ResultMessage(FileResult::NewHeading(node.path)));
                headingPosted = true;
            }
            for (Message& record : records) target.post(std::move(record));
            records.clear();
            hitsWaiting_ -= hits;
            roomMayBeFree();
        };
        std::vector<Message> parts;
        for (;;) {
            if (spinWhile(slot.state, Scanning) == Done) break;
            std::size_t hits = 0;
            {
                waitingFor_.store(&slot.state);
                std::unique_lock lock(mutex_);
                while (slot.parts.empty() && slot.state.load(std::memory_order_acquire) != Done)
                    posterWake_.wait(lock);
                waitingFor_.store(nullptr);
                parts.swap(slot.parts);
                hits = slot.partHits;
                slot.partHits = 0;
            }
            postRecords(parts, hits);
            wakeAt(slot);  // its thread may go on
        }
        // Done: its thread touches the slot no more.
        const std::size_t partHits = slot.partHits;
        slot.partHits = 0;
        postRecords(slot.parts, partHits);
        postRecords(slot.records, slot.recordHits);
        inFlightPosted(1);
        return !slot.cutShort;
    }

    SearchThreadParams& params_;
    const CompiledSearch& compiled_;
    const ParallelLimits limits_;
    RangeSplitter& ranges_;
    DescriptorBudget& budget_;
    std::vector<std::unique_ptr<FolderNode>> tops_;
    bool spins_ = false;
    std::size_t nearFront_ = 1;  // files from the poster's place on claimed without room

    std::mutex mutex_;
    std::condition_variable taskReady_;   // the team: tasks pushed, or all done
    std::condition_variable roomFree_;    // the team: files posted, hits taken, the front moved
    std::condition_variable posterWake_;  // the poster: the state it waits for changed
    std::vector<Task> tasks_;             // guarded by mutex_
    std::size_t activeTasks_ = 0;         // guarded by mutex_
    std::size_t idle_ = 0;                // guarded by mutex_
    // Apart from each other on cache lines: the counters every thread changes
    // for every file, what the poster changes for every file, and what the
    // threads mostly only read.
    alignas(CacheLine) std::atomic<std::size_t> filesInFlight_{0};
    alignas(CacheLine) std::atomic<std::size_t> hitsWaiting_{0};
    alignas(CacheLine) std::atomic<const void*> frontPlace_{
        nullptr};  // the node or slot the poster is at
    std::atomic<const std::atomic<int>*> waitingFor_{nullptr};
    alignas(CacheLine) std::atomic<std::size_t> roomWaiters_{0};
    std::atomic<bool> posterEnded_{false};
    std::atomic<bool> dropped_{false};
};

void SlotTarget::post(Message message) {
    if (message.number != WM_SEARCH_RESULT || !message.result) return;
    if (message.result->isFile) {
        target_.prepareResult(message, firstPart_);
        firstPart_ = false;
    }
    if (message.result->moreHitsFollow) {
        walk_.addPart(*slot_, std::move(message));
        return;
    }
    slot_->recordHits += HitsOf(message);
    slot_->records.push_back(std::move(message));
}

// How a search on several threads shares the descriptors it may open.
struct DescriptorPlan {
    int threads = 0;  // 0: too few for a search on several threads
    std::size_t keptFolders = 0;
};

DescriptorPlan PlanDescriptors(std::size_t free, int threads) {
    DescriptorPlan plan;
    const std::size_t usable = free > ReservedDescriptors ? free - ReservedDescriptors : 0;
    // Each thread of the team and the poster: a folder it lists and a file
    // it scans (range helpers read through the file's descriptor); besides
    // them at least one kept folder.
    constexpr std::size_t PerThread = 2;
    constexpr std::size_t Least = 2 * PerThread + 1;
    if (usable < Least) return plan;
    const std::size_t forTeam = (usable - PerThread) / 2;  // half for the kept folders
    plan.threads = static_cast<int>(
        std::clamp<std::size_t>(forTeam / PerThread, 1, static_cast<std::size_t>(threads)));
    plan.keptFolders =
        std::min(MaxKeptFolders, usable - PerThread * (static_cast<std::size_t>(plan.threads) + 1));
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
    if (requested <= 0) return std::clamp(platform::UsableCoreCount(), 1, MaxSearchThreads);
    return std::min(requested, MaxSearchThreads);
}

bool RunParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled, int threads,
                     const ParallelLimits& limits) {
    const DescriptorPlan plan = PlanDescriptors(platform::FreeDescriptorCount(), threads);
    if (plan.threads < 1) return false;
    // Declared before the walk, whose nodes give their descriptors back to it.
    DescriptorBudget budget(plan.keptFolders);
    const std::unique_ptr<RangeSplitter> ranges =
        MakeFileRanges(compiled, plan.threads, params.priorityStep, limits);
    ParallelWalk walk(params, compiled, limits, *ranges, budget);
    const long long firstTop = params.job.nextFolder;
    walk.addTops();
    walk.setTeam(plan.threads < platform::UsableCoreCount(),
                 static_cast<std::size_t>(plan.threads));
    // The team, as many as the system gives threads, and the poster; without
    // one of the team and the poster the search runs on the calling thread.
    std::vector<std::unique_ptr<platform::WorkerThread>> team;
    const auto stopTeam = [&] {
        // Nothing has been posted: the team finds no task left and ends.
        walk.dropTasks();
        for (auto& thread : team) thread->join();
    };
    for (int i = 0; i < plan.threads; ++i) {
        auto thread = std::make_unique<platform::WorkerThread>();
        if (!platform::RoomForAnotherThread() ||
            !thread->start([&walk] { walk.work(); }, params.priorityStep)) {
            break;
        }
        team.push_back(std::move(thread));
    }
    platform::WorkerThread poster;
    if (team.empty() || !platform::RoomForAnotherThread() ||
        !poster.start([&walk] { walk.post(); }, params.priorityStep)) {
        stopTeam();
        params.job.nextFolder = firstTop;  // the top folders are handed out again
        return false;
    }
    poster.join();
    for (auto& thread : team) thread->join();
    return true;
}

}  // namespace search
