// Month-relative time stamp from the local clock, and the rounding rule for reals.
#include "data/sDataUnit.h"

#include <chrono>  // Required for: std::chrono::system_clock
#include <cmath>   // Required for: std::nearbyint
#include <ctime>   // Required for: std::localtime

#include "data/sLock.h"  // Required for: Mutex, LockGuard, GUARDED_BY

namespace {

struct ClockState {
    Mutex lock;  // guards the injected clock and std::localtime's shared buffer
    LocalClock injected GUARDED_BY(lock);
};
ClockState clockState;

// std::localtime fills one buffer shared by the whole process.
const std::tm* LocalTimeLocked(const std::time_t& seconds) REQUIRES(clockState.lock) {
    return std::localtime(&seconds);
}

LocalClockReading ReadSystemClock() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    LocalClockReading reading;
    LockGuard guard(clockState.lock);
    if (const std::tm* local = LocalTimeLocked(seconds)) {
        reading.day = local->tm_mday;
        reading.hour = local->tm_hour;
        reading.minute = local->tm_min;
        reading.second = local->tm_sec;
        reading.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
        reading.year = local->tm_year + 1900;
        reading.month = local->tm_mon + 1;
    }
    return reading;
}

}  // namespace

void SetLocalClock(LocalClock clock) {
    LockGuard guard(clockState.lock);
    clockState.injected = std::move(clock);
}

LocalClockReading ReadLocalClock() {
    LocalClock injected;
    {
        LockGuard guard(clockState.lock);
        injected = clockState.injected;
    }
    return injected ? injected() : ReadSystemClock();
}

float TimeStamp(const LocalClockReading& t) {
    const double seconds = t.day * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
    return static_cast<float>(seconds);
}

float TimeStamp() { return TimeStamp(ReadLocalClock()); }

int DaysInPreviousMonth(const LocalClockReading& t) {
    if (t.month < 1 || t.month > 12) return 31;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int previous = t.month == 1 ? 12 : t.month - 1;
    const int year = t.month == 1 ? t.year - 1 : t.year;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return previous == 2 && leap ? 29 : kDays[previous - 1];
}

double StampInThisMonth(double stamp, double storedAt, const LocalClockReading& now) {
    // Within a month the clock never falls back a day (a clock set back for summer time falls an
    // hour); a month change sets it back by 27 days or more.
    constexpr double kMonthChangeFall = 86400;
    if (storedAt - TimeStamp(now) <= kMonthChangeFall) return stamp;
    return stamp - DaysInPreviousMonth(now) * 86400.0;
}

int DayOfMonth() { return ReadLocalClock().day; }

int32_t RoundEven(double value) {
    // nearbyint honours the current rounding mode, which is to-nearest-even unless someone changed it;
    // out-of-range values are clamped and NaN gives 0 rather than undefined behaviour.
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r < -2147483648.0) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}
