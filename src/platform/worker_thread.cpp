// WorkerThread on std::thread; the priority becomes the thread's nice value.
#include "platform/worker_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace platform {

int NiceValueOfPriorityStep(int step) {
    static constexpr int NiceValues[] = {10, 5, 0, -5, -10};
    if (step < 0) step = 0;
    if (step > 4) step = 4;
    return NiceValues[step];
}

WorkerThread::~WorkerThread() {
    join();
}

bool WorkerThread::start(std::function<void()> work, int priorityStep) {
    join();
    {
        std::lock_guard lock(mutex_);
        ended_ = false;
    }
    const int nice = NiceValueOfPriorityStep(priorityStep);
    try {
        thread_ = std::thread([this, work = std::move(work), nice] {
            // On Linux the nice value of a thread id applies to that thread alone.
            const auto tid = static_cast<id_t>(syscall(SYS_gettid));
            // Named, so that tools (top -H, perf, gdb) tell the searches apart.
            pthread_setname_np(pthread_self(), "deltrove-search");
            if (nice != 0 && setpriority(PRIO_PROCESS, tid, nice) != 0 && nice < 0) {
                setpriority(PRIO_PROCESS, tid, 0);
            }
            work();
            std::lock_guard lock(mutex_);
            ended_ = true;
            endedSignal_.notify_all();
        });
    } catch (const std::exception&) {
        // EAGAIN (no memory for the thread's stack, the limit of threads) or
        // no memory for what the thread is handed.
        std::lock_guard lock(mutex_);
        ended_ = true;
        return false;
    }
    return true;
}

bool WorkerThread::waitFor(int milliseconds) {
    std::unique_lock lock(mutex_);
    return endedSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [this] { return ended_; });
}

void WorkerThread::join() {
    if (thread_.joinable()) thread_.join();
}

void NameThisThread(const char* name) {
    char shortName[16] = {};
    std::snprintf(shortName, sizeof shortName, "%s", name);
    pthread_setname_np(pthread_self(), shortName);
}

bool RoomForAnotherThread() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    // A thread's stack takes the stack limit (8 MiB unless set otherwise).
    constexpr rlim_t DefaultStack = rlim_t{8} << 20;
    constexpr rlim_t HeapMargin = rlim_t{16} << 20;  // bytes left for the threads' work
    struct rlimit stack;
    const rlim_t stackBytes =
        getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur
                                                                                : DefaultStack;
    // The first field of statm: the pages of address space in use.
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    return used + stackBytes + HeapMargin <= limit.rlim_cur;
}

int UsableCoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace platform
