// SampleInputActivity: every 100 ms, whether the user gave input, for the weekly usage analytics
// and the counters of the application in front.
#include "timer/last_input.h"
#include "timer/running_apps.h"
#include "timer/timer_events.h"
#include "timer/timer_state.h"

#include <cmath>

namespace wd {

namespace {

TAppData *AppAt(RunningAppsState &running, AppArray which, int index) {
    auto &apps = running.RunningApps.Apps(which);
    return index >= 0 && index < static_cast<int>(apps.size()) ? &apps[static_cast<size_t>(index)] : nullptr;
}

} // namespace

void SampleInputActivity(TimerState &s, int limitSeconds) {
    if (s.UpdateInProgress)
        return;
    s.tick.SecondsSinceInput += 0.1;
    // Idle time and buttons in one request to the server; the buttons count only with new input.
    const InputSample input = s.services.desktop->SampleInput();
    const double lastInput = LastInputMs(s.clock->Now(), input.IdleMilliseconds);
    TAnalyticsRec &usage = s.records.UsageAnalytics;
    TAppData *monitored =
        s.apps.CurrentAppMonitored ? AppAt(s.apps, AppArray::Monitor, s.apps.MonitorIndex) : nullptr;
    TAppData *ignored = monitored ? nullptr : AppAt(s.apps, AppArray::Ignore, s.apps.IgnoreIndex);
    if (s.tick.SecondsSinceInput < limitSeconds) {
        usage.Mq5b += 1;
        if (s.apps.CurrentAppMonitored) {
            usage.Mq5a += 1;
            if (monitored) {
                monitored->ActiveTicks += 1;
                usage.Mq3b += 0.11;
            }
        } else if (AppAt(s.apps, AppArray::Ignore, s.apps.IgnoreIndex)) {
            AppAt(s.apps, AppArray::Ignore, s.apps.IgnoreIndex)->ActiveTicks += 1;
            usage.Mq2b += 0.11;
        }
    }
    if (!IsNewInput(lastInput, s.tick.LastSampledInputTick))
        return; // no new input
    const int weight = input.Buttons.Any() ? 5 : 1;
    TAppData *app = monitored ? monitored : ignored;
    if (app) {
        (monitored ? usage.Mq3a : usage.Mq2a) += 0.11;
        if (app->InputWeight < app->ActiveTicks - 5)
            app->InputWeight += weight;
    }
    s.tick.LastSampledInputTick = lastInput;
    s.tick.SecondsSinceInput = 0;
}

} // namespace wd
