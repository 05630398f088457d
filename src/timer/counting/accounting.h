// Charging the second that passed: the document and user found one second earlier get their edit
// and elapsed seconds, and the user's open span of today ends at this tick.
#pragma once

namespace wd {

struct TimerState;

// A pause of ticks longer than this starts a new span instead of stretching the open one.
inline constexpr double kTickGapSeconds = 5.0;

// Charges the second that passed to entry docIndex and its user userIndex.
void AccumulateDocumentTime(TimerState &state, int docIndex, int userIndex);

} // namespace wd
