#pragma once
// Holds the process's clock (the desk's and the in-process server's) at one
// local date and time while it exists, and gives the system clock back after.
//
//   FixedClock clock(2026, 6, 15, 10, 0);   // now: 2026-06-15 10:00:00 local
//   clock.set(2026, 12, 31, 23, 59, 59);    // somewhere else
#include "common/Clock.h"

#include <ctime>

namespace quorvel::testing {

class FixedClock {
public:
    FixedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        set(year, month, day, hour, minute, second);
    }
    ~FixedClock() { clearFixedNow(); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        setFixedNow(std::chrono::time_point_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::from_time_t(std::mktime(&local))));
    }
};

}  // namespace quorvel::testing
