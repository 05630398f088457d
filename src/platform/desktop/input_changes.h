// Input as a desktop that tells it by events records it: when input stopped, when it came again
// and which buttons are held, each dated on the monotonic clock, and the moment up to which every
// change has been read.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/desktop/idle_notices.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wd {

struct InputChange {
    enum class Kind {
        Stopped, // no input from AtMs on
        Resumed, // input again at AtMs
        Buttons, // the buttons held from AtMs on
    };
    Kind What = Kind::Stopped;
    double AtMs = 0; // monotonic milliseconds
    MouseButtons Buttons;
};

struct InputChanges {
    std::vector<InputChange> Changes; // in the order they were learnt
    // Every change dated before this has been learnt (monotonic milliseconds).
    double CompleteToMs = 0;
    // False while the desktop cannot tell the idle time (its source is gone or has not answered):
    // the samples up to CompleteToMs say "unknown".
    bool IdleKnown = true;
};

// The state after a change: a stop keeps the earliest date of its pause, as the notices do.
void ApplyInputChange(IdleNotices &idle, MouseButtons &buttons, const InputChange &change);

// A display server's event time (milliseconds of this machine's monotonic clock, cut to 32 bits)
// on the monotonic clock: the moment nearest nowMs with those low bits, so the wrap every 49.7
// days falls between two events like any other millisecond.
double LocalFromServerTime(uint32_t serverTime, double nowMs);

// The change from before to after of an idle source's notices at nowMs, kept: a stop (or an
// earlier date of it) or input again.
void KeepIdleTransition(std::vector<InputChange> &kept, const IdleNotices &before, const IdleNotices &after,
                        double nowMs);

// A stop is learnt when the first idle threshold's notice comes (DefaultIdleThresholdsMs), so the
// changes a desktop hands over are complete up to this long ago: the threshold and a margin for
// the notice's way.
inline constexpr std::chrono::milliseconds kInputChangesLate{200};

// Changes kept for a reader that does not come (the timer's sampler stopped, e.g. while the
// machine sleeps): beyond this many, the oldest are folded into the state they left.
inline constexpr size_t kMaxKeptInputChanges = 4096;

// Appends a change; past kMaxKeptInputChanges the kept changes become the two that give the same
// state at the end: the buttons held and whether input stopped (and when) or came last.
void KeepInputChange(std::vector<InputChange> &kept, const InputChange &change);

} // namespace wd
