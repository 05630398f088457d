// The injectable clock: local time as days since 1899-12-30 with millisecond resolution.
#pragma once

#include "platform/datetime.h"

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

// Test clock: stands still until moved.
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime now = 0) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }
    void AdvanceSeconds(double seconds) { now_ += seconds / 86400.0; }

private:
    DateTime now_;
};

} // namespace wd
