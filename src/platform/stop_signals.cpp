// StopSignals on POSIX: blocked signals taken by sigtimedwait; SIGUSR1 wakes.
#include "platform/stop_signals.h"

#include <cerrno>
#include <ctime>

namespace platform {

void ReportWriteLimitsAsErrors() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

StopSignals::StopSignals() : waiter_(pthread_self()) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

int StopSignals::wait(long timeoutMs) {
    const timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000};
    for (;;) {
        const int received = sigtimedwait(&signals_, nullptr, &timeout);
        if (received == SIGUSR1) return WokenUp;
        if (received >= 0) return received;
        if (errno == EAGAIN) return 0;
        // EINTR: another signal came in between; wait again.
    }
}

void StopSignals::wake() {
    pthread_kill(waiter_, SIGUSR1);
}

}  // namespace platform
