// The signals a command-line run waits for: Ctrl+C and SIGTERM to stop, and a
// wake-up from its own worker thread when the work is done.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace platform {

/// Writes to a reader that has gone fail with EPIPE, and writes beyond a
/// file-size limit with EFBIG, instead of ending the process.
void ReportWriteLimitsAsErrors();

/// Made on the thread that waits, before any other thread starts: SIGINT,
/// SIGTERM and the wake-up are blocked in it and in every thread started
/// after, so that only wait() receives them.
class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// What wait() returns for wake(), besides a stop signal's number and 0
    /// when the time ran out.
    static constexpr int WokenUp = -1;

    /// Waits at most `timeoutMs` milliseconds.
    int wait(long timeoutMs);
    /// Wakes the waiting thread; may be called from any thread.
    void wake();

private:
    pthread_t waiter_;
    sigset_t signals_;
};

}  // namespace platform
