/*
 * Reads the real-time clock as a local DateTime to the millisecond, and the monotonic clock as
 * milliseconds for timing intervals.
 */
#include "platform/time/clock.h"

#include <time.h>

namespace wd {

DateTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return DateTimeFromUnix(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace wd
