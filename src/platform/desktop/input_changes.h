// Input as a desktop that tells it by events records it: when input stopped, when it came again
// and which buttons are held, each dated on the monotonic clock, and the moment up to which every
// change has been read.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/desktop/idle_notices.h"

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
};

// The state after a change: a stop keeps the earliest date of its pause, as the notices do.
void ApplyInputChange(IdleNotices &idle, MouseButtons &buttons, const InputChange &change);

// A display server's event time (milliseconds of this machine's monotonic clock, cut to 32 bits)
// on the monotonic clock: the moment nearest nowMs with those low bits, so the wrap every 49.7
// days falls between two events like any other millisecond.
double LocalFromServerTime(uint32_t serverTime, double nowMs);

// Changes kept for a reader that does not come (the timer's sampler stopped, e.g. while the
// machine sleeps): beyond this many, the oldest are folded into the state they left.
inline constexpr size_t kMaxKeptInputChanges = 4096;

// Appends a change; past kMaxKeptInputChanges the kept changes become the two that give the same
// state at the end: the buttons held and whether input stopped (and when) or came last.
void KeepInputChange(std::vector<InputChange> &kept, const InputChange &change);

} // namespace wd
