// The timer's weekly analytics: the usage measures (UsageAnalytics) and the running applications'
// counters, loaded from and stored into Analytics/VarnAnalytics.dat and Analytics/AppAnalytics.dat.
// The values belong to the week they were counted in: when the week changes during a run, the old
// week's values are stored under the old week's key and the counting starts over.
#pragma once

#include "shared/analytics_lines.h"
#include "shared/app_data.h"
#include "timer/front/running_apps.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

class Clock;
struct CommonState;
struct RecordsState;
struct TimerState;

inline constexpr std::string_view kAllApps = "AllApps";

// The counters a load or write of the analytics gives the running applications: every entry of
// the program id takes the pair, only the first one when FirstOnly.
struct AppCounter {
    std::string ExeName;
    CountPair Pair;
    bool FirstOnly = false;
};
void SetAppCounters(RunningAppsState &apps, const std::vector<AppCounter> &counters);

// This week's usage line into UsageAnalytics (the start values stay when there is none).
void LoadUsageAnalytics(RecordsState &records, const CommonState &common, const Clock &clock);
// UsageAnalytics as the usage line of its week.
void WriteUsageAnalytics(TimerState &state);
// Counters of the running-application entries from this week's line: kAllApps sets every entry
// (a program without an item gets 1 and 1), a program id sets the first entry of that id.
void LoadAppAnalytics(TimerState &state, std::string_view exeName);
// The counters of entry index of the selected array as that program's item of this week.
void WriteAppAnalytics(TimerState &state, std::string_view exeName, AppArray selector, int index);
// Every entry of MonitorApps, then of IgnoreApps, each from the last to the first, in one write.
void WriteAllAppAnalytics(TimerState &state);
// When the analytics week has changed since the values were loaded: the old week's values are
// stored under its key and the counters start over for the new week. Cheap when nothing changed.
void CheckAnalyticsWeek(TimerState &state);
// Writes analytics values kept from failed writes: Done when nothing is left, and the counters
// this week's written pairs give the running applications.
struct AnalyticsFlush {
    bool Done = true;
    std::vector<AppCounter> Counters;
};
AnalyticsFlush FlushPendingAnalytics(RecordsState &records, CommonState &common);

// The application counters of the running-application logic, kept in AppAnalytics.dat. Bound to
// one timer: the counters are its running-applications part, the files and weeks its records.
class FileAppAnalytics final : public AppAnalyticsStore {
public:
    explicit FileAppAnalytics(TimerState &state) : state_(&state) {}
    void LoadAppAnalytics(RunningAppsState &apps, const std::string &exeName) override;
    void WriteAppAnalytics(const RunningAppsState &apps, const std::string &exeName, AppArray selector,
                           int index) override;

private:
    TimerState *state_;
};

} // namespace wd
