// The injectable clock: local time as days since 1899-12-30 with millisecond resolution.
#pragma once

#include "platform/time/datetime.h"

namespace wd {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime Now() const override;
};

// A clock that stands still at the time it was given: a tick reads the real clock once and
// everything it calls sees that one time.
class FrozenClock : public Clock {
public:
    explicit FrozenClock(DateTime now = 0) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }

private:
    DateTime now_;
};

// Milliseconds of the monotonic clock, which no one sets and which does not jump when the wall
// clock does; only differences mean anything.
double MonotonicMs();

} // namespace wd
