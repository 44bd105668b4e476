// Time services: the millisecond tick count and local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

/// Milliseconds of a steady clock; only differences are meaningful.
std::int64_t TickCountMs();

struct LocalTime {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// `time` (seconds since 1970) in the local time zone.
LocalTime ToLocalTime(std::time_t time);

}  // namespace platform
