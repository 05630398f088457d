#include "platform/desktop/idle_notices.h"

#include <cmath>

namespace wd {

std::vector<uint32_t> DefaultIdleThresholdsMs() {
    return {100, 300'000, 1'500'000};
}

void NoticeIdled(IdleNotices &notices, uint32_t thresholdMs, double nowMs) {
    const double stopped = nowMs - thresholdMs;
    if (!notices.Idle || stopped < notices.InputStoppedMs)
        notices.InputStoppedMs = stopped;
    notices.Idle = true;
}

void NoticeResumed(IdleNotices &notices) {
    notices.Idle = false;
}

void NoticeIdleFor(IdleNotices &notices, uint64_t idleMs, double nowMs) {
    notices.Idle = true;
    notices.InputStoppedMs = nowMs - static_cast<double>(idleMs);
}

uint64_t IdleMillisecondsAt(const IdleNotices &notices, double nowMs) {
    if (!notices.Idle || nowMs <= notices.InputStoppedMs)
        return 0;
    return static_cast<uint64_t>(std::llround(nowMs - notices.InputStoppedMs));
}

} // namespace wd
