// The 100 ms input samples of a desktop that tells input by events, derived from the changes it
// learnt (input stopped, input again, buttons held) on a fixed grid when the main loop takes them:
// each slot gets the idle time and buttons its moment had, as a sample asked for then would.
#pragma once

#include "platform/desktop/idle_notices.h"
#include "platform/desktop/input_changes.h"
#include "timer/front/last_input.h"

#include <cstddef>
#include <vector>

namespace wd {

struct InputSlots {
    IdleNotices Idle;                 // as of the last slot handed over
    MouseButtons Buttons;             // the same
    std::vector<InputChange> Pending; // learnt but later than that slot, by date
    double NextMs = 0;                // the next slot's moment (monotonic milliseconds)
    double LastResumedMs = -1e300;    // the latest input again learnt
    double PeriodMs = 100;
};

// The grid starts a period after nowMs: the time before (the timer stopped, the machine slept) gets
// no samples. What the changes said so far is kept.
void StartInputSlots(InputSlots &slots, double nowMs, double periodMs);
// A stop is never dated before the input again learnt before it: an X server reads its clock for
// an alarm's time and for the counter's value apart, so the stop that ends a click may read a
// millisecond earlier than the click.
void AddInputChanges(InputSlots &slots, const std::vector<InputChange> &changes);
// Appends a sample for each slot up to completeToMs, the moment up to which every change has been
// learnt; of more than maxSamples slots only the newest maxSamples get one.
void TakeInputSlots(InputSlots &slots, double completeToMs, size_t maxSamples, std::vector<TakenInput> &out);

} // namespace wd
