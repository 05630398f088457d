// Scripted time for tests: the clock stands still until a test moves it.
#pragma once

#include "platform/time/clock.h"

namespace wd {

class FakeClock final : public FrozenClock {
public:
    using FrozenClock::FrozenClock;
    void AdvanceSeconds(double seconds) { Set(Now() + seconds / 86400.0); }
};

} // namespace wd
