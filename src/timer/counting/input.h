// Counting the input sampler's answers: the seconds since the last input, the usage analytics and
// the active and input counters of the application in front.
#pragma once

#include "timer/front/last_input.h"
#include "timer/front/running_apps.h"
#include "timer/front/this_tick.h"
#include "timer/state/records_state.h"

namespace wd {

// One answer, taken limitSeconds after the last input or later, counts as idle.
void CountInputSample(const TakenInput &taken, int limitSeconds, TickFront &tick, RunningAppsState &apps,
                      TAnalyticsRec &usage);

} // namespace wd
