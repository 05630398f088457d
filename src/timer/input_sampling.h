// Counting the input sampler's answers: the seconds since the last input, the usage analytics and
// the active and input counters of the application in front.
#pragma once

#include "timer/last_input.h"
#include "timer/records_state.h"
#include "timer/running_apps.h"
#include "timer/tick_front.h"

namespace wd {

// One answer, taken limitSeconds after the last input or later, counts as idle.
void CountInputSample(const TakenInput &taken, int limitSeconds, TickFront &tick, RunningAppsState &apps,
                      TAnalyticsRec &usage);

} // namespace wd
