// The one-second tick: the second that passed is charged to the document found one second
// earlier, the session is kept, and the document in front is found again; plus the 100 ms input
// sampler of the weekly usage analytics.
#pragma once

#include "platform/desktop.h"
#include "timer/timer_events.h" // DetectActiveDocument, SampleInputActivity

namespace wd {

struct TimerState;

// The window inside W that holds the document, or 0.
WindowId GetActiveMdiChild(TimerState &state, WindowId w);
// Charges the second that passed to entry docIndex and its user userIndex.
void AccumulateDocumentTime(TimerState &state, int docIndex, int userIndex);
// Session start and end, the midnight split, closed documents written and dropped, ended
// applications removed.
void SessionTick(TimerState &state);

// A pause of ticks longer than this starts a new span instead of stretching the open one.
inline constexpr double kTickGapSeconds = 5.0;
// The last-input time read from the idle counter jitters; changes within this are no input.
inline constexpr double kInputToleranceMs = 50.0;

// Milliseconds of a date-time, the scale of the last-input stamps.
inline double DateTimeMs(double dt) {
    return dt * 86400000.0;
}

} // namespace wd
