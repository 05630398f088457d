// Idle time from the event-only idle protocols, which tell only "no input for N ms" (once per
// notification and threshold) and "input again": the time input stopped is derived from the
// moment a notice came less its threshold.
#pragma once

#include <cstdint>
#include <vector>

namespace wd {

// The thresholds a Wayland idle source registers, in milliseconds. The shortest, the input
// sampler's period, dates each pause almost to the sample; the longer ones confirm it where the
// timer's prompts decide (the idle and activity timers' defaults).
std::vector<uint32_t> DefaultIdleThresholdsMs();

struct IdleNotices {
    bool Idle = false;         // a notification said "idle" since the last input
    double InputStoppedMs = 0; // monotonic milliseconds when input stopped, while Idle
};

// A notification of that threshold said "idle" at nowMs. A notice comes at its threshold or
// later, so the earliest time derived is the closest.
void NoticeIdled(IdleNotices &notices, uint32_t thresholdMs, double nowMs);
// Input again.
void NoticeResumed(IdleNotices &notices);
// A reading of the idle time itself (idleMs at nowMs, as an idle counter tells it): input stopped
// then. It replaces any date derived from notices.
void NoticeIdleFor(IdleNotices &notices, uint64_t idleMs, double nowMs);
// Milliseconds since the last input at nowMs: 0 while no notification says idle.
uint64_t IdleMillisecondsAt(const IdleNotices &notices, double nowMs);

} // namespace wd
