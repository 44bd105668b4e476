// A worker thread that can be waited for with a time-out, started with a
// priority step.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

/// Nice value of a priority step 0..4 (lowest .. highest): 10, 5, 0, -5, -10.
int NiceValueOfPriorityStep(int step);

/// Names the calling thread for tools (top -H, perf, gdb, /proc); at most
/// 15 bytes are kept.
void NameThisThread(const char* name);

/// The processor cores this process may run on (its affinity mask, which a
/// container or `taskset` narrows), at least 1.
int UsableCoreCount();

/// Whether the process's limit of address space (ulimit -v) leaves room for
/// the stack of one more thread and for what it will allocate; always true
/// without such a limit. Where the limit is near, a thread that could still
/// be started would take the memory the others need for their work.
bool RoomForAnotherThread();

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    /// Joins a thread that is still running.
    ~WorkerThread();

    /// Starts `work` on a new thread with the nice value of `priorityStep`.
    /// Raising the priority needs privileges; when refused the thread stays at 0.
    /// False when the system gives no new thread (no memory for its stack, the
    /// process's limit of threads): `work` does not run and started() is false.
    bool start(std::function<void()> work, int priorityStep);

    /// Waits at most `milliseconds` for the thread's end; true when it has ended
    /// (or was never started).
    bool waitFor(int milliseconds);

    /// Waits without a time limit for the thread's end.
    void join();

    bool started() const { return thread_.joinable(); }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = true;
};

}  // namespace platform
