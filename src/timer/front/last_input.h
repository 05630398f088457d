// The time of the user's last input, as the tick and the 100 ms sampler derive it from the
// desktop's idle counter.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/time/datetime.h"

#include <cmath>
#include <cstdint>

namespace wd {

// The last-input time read from the idle counter jitters; changes within this are no input.
inline constexpr double kInputToleranceMs = 50.0;

// Milliseconds of a date-time, the scale of the last-input stamps.
inline double DateTimeMs(double dt) {
    return dt * 86400000.0;
}

// The last input's time in milliseconds, from now and the idle counter.
inline double LastInputMs(DateTime now, uint64_t idleMilliseconds) {
    return DateTimeMs(now) - static_cast<double>(idleMilliseconds);
}

// The stamp differs from the one seen before (negative: none yet) by more than the jitter.
inline bool IsNewInput(double lastInput, double seenBefore) {
    return seenBefore < 0 || std::fabs(lastInput - seenBefore) > kInputToleranceMs;
}

// One answer of the input sampler and the monotonic milliseconds when it came.
struct TakenInput {
    InputSample Input;
    double TakenMs = 0;
};

} // namespace wd
