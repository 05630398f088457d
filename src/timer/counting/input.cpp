// SampleInputActivity: every 100 ms, whether the user gave input, for the weekly usage analytics
// and the counters of the application in front.
#include "timer/counting/input.h"

#include "timer/counting/events.h"
#include "timer/state/timer_state.h"

namespace wd {

namespace {

TAppData *AppAt(RunningAppsState &running, AppArray which, int index) {
    auto &apps = running.RunningApps.Apps(which);
    return index >= 0 && index < static_cast<int>(apps.size()) ? &apps[static_cast<size_t>(index)] : nullptr;
}

} // namespace

void CountInputSample(const TakenInput &taken, int limitSeconds, TickFront &tick, RunningAppsState &apps,
                      TAnalyticsRec &usage) {
    tick.SecondsSinceInput += 0.1;
    TAppData *monitored =
        apps.CurrentAppMonitored ? AppAt(apps, AppArray::Monitor, apps.MonitorIndex) : nullptr;
    TAppData *ignored = monitored ? nullptr : AppAt(apps, AppArray::Ignore, apps.IgnoreIndex);
    if (tick.SecondsSinceInput < limitSeconds) {
        usage.Mq5b += 1;
        if (apps.CurrentAppMonitored) {
            usage.Mq5a += 1;
            if (monitored) {
                monitored->ActiveTicks += 1;
                usage.Mq3b += 0.11;
            }
        } else if (ignored) {
            ignored->ActiveTicks += 1;
            usage.Mq2b += 0.11;
        }
    }
    // The buttons count only with new input; an unknown idle time is none.
    if (!taken.Input.IdleMilliseconds)
        return;
    const double lastInput = taken.TakenMs - static_cast<double>(*taken.Input.IdleMilliseconds);
    if (!IsNewInput(lastInput, tick.LastSampledInputTick))
        return; // no new input
    const int weight = taken.Input.Buttons.Any() ? 5 : 1;
    TAppData *app = monitored ? monitored : ignored;
    if (app) {
        (monitored ? usage.Mq3a : usage.Mq2a) += 0.11;
        if (app->InputWeight < app->ActiveTicks - 5)
            app->InputWeight += weight;
    }
    tick.LastSampledInputTick = lastInput;
    tick.SecondsSinceInput = 0;
}

void SampleInputActivity(TimerState &s, const TakenInput &taken, int limitSeconds) {
    if (s.UpdateInProgress)
        return;
    CountInputSample(taken, limitSeconds, s.tick, s.apps, s.records.UsageAnalytics);
}

} // namespace wd
