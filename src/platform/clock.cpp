// Time services on POSIX: steady_clock and localtime_r.
#include "platform/clock.h"

#include <chrono>

namespace platform {

std::int64_t TickCountMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime ToLocalTime(std::time_t time) {
    std::tm parts{};
    LocalTime local;
    // A time that cannot be converted yields the struct's defaults, 1970-01-01 00:00:00, with no
    // error reported.
    if (localtime_r(&time, &parts) == nullptr) return local;
    // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    return local;
}

}  // namespace platform
