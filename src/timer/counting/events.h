// The routines the timer's events lead to, each living with its own subject (the tick, the state
// changes).
#pragma once

#include "platform/time/datetime.h"
#include "timer/front/last_input.h"

#include <string_view>

namespace wd {

struct TimerState;

// The one-second tick; it reads the clock once (TickTime).
void DetectActiveDocument(TimerState &state);
// Counts one answer of the 100 ms input sampler; limitSeconds is the idle limit it works with (15).
void SampleInputActivity(TimerState &state, const TakenInput &taken, int limitSeconds);
// The 15-second settings change check.
void CheckIniModified(TimerState &state);
// what: "Shutdown", "Standby", "Wakeup" or "Update".
void HandleStateChange(TimerState &state, std::string_view what);
// The wall clock was set; now is the new time.
void AdjustForTimeChange(TimerState &state, DateTime now);

} // namespace wd
