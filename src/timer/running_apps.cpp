#include "timer/running_apps.h"

#include "platform/text.h"
#include "shared/enum_stuff.h"
#include "timer/timer_state.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace wd {

namespace {

void UpdateCounts(TimerState &state, bool added) {
    const TRunningApps &apps = state.apps.RunningApps;
    state.apps.RunningAppCount = static_cast<int>(apps.MonitorApps.size() + apps.IgnoreApps.size());
    if (added)
        state.apps.RunningAppCountMark = state.apps.RunningAppCount;
}

bool ProcessShowsWindow(Desktop &desktop, const TAppData &app) {
    TWindowList windows;
    GetWindowList(desktop, app.ProcessId, app.ThreadId, false, windows);
    return !windows.empty();
}

// Appends app unless its process is already there; shows tells whether the process shows a
// window, asked only when needed (the scan already knows).
bool AddApp(TimerState &state, AppArray selector, const TAppData &app, const std::function<bool()> &shows) {
    if (FindRunningApp(state, selector, app.ProcessId) >= 0) {
        UpdateCounts(state, true);
        return false;
    }
    if (!shows()) {
        // A monitored process without a window is not counted; an ignored one still recounts.
        if (selector == AppArray::Ignore)
            UpdateCounts(state, true);
        return false;
    }
    state.apps.RunningApps.Apps(selector).push_back(app);
    UpdateCounts(state, true);
    return true;
}

// Removes the entry of the process searched from the end, the last entry taking its place.
void RemoveFrom(TimerState &state, RunningAppsEnv &env, AppArray selector, uint32_t processId) {
    std::vector<TAppData> &apps = state.apps.RunningApps.Apps(selector);
    for (int i = static_cast<int>(apps.size()) - 1; i >= 0; --i) {
        if (apps[static_cast<size_t>(i)].ProcessId != processId)
            continue;
        std::string name = apps[static_cast<size_t>(i)].ExeName;
        env.analytics.WriteAppAnalytics(state, name, selector, i);
        (selector == AppArray::Monitor ? state.apps.MonitorIndex : state.apps.IgnoreIndex) = -1;
        apps[static_cast<size_t>(i)] = apps.back();
        apps.pop_back();
        return;
    }
}

// Several processes of one program share one pair of counters: the largest of each.
void ShareCounters(std::vector<TAppData> &apps, const std::string &name) {
    int32_t weight = 0, ticks = 0;
    bool any = false;
    for (const TAppData &a : apps) {
        if (!SameText(a.ExeName, name))
            continue;
        weight = any ? std::max(weight, a.InputWeight) : a.InputWeight;
        ticks = any ? std::max(ticks, a.ActiveTicks) : a.ActiveTicks;
        any = true;
    }
    for (TAppData &a : apps)
        if (SameText(a.ExeName, name)) {
            a.InputWeight = weight;
            a.ActiveTicks = ticks;
        }
}

bool IsOwnToolName(std::string_view name) {
    for (std::string_view tool : kUntrackedProgramIds)
        if (SameText(name, tool))
            return true;
    return false;
}

// The one rule for application lines: the name before '=' (or the whole line) is either id of the
// program, ignoring case; with value, the line must also give that value.
bool ListedAs(const StringList &applicationList, std::string_view exeName, std::string_view executableName,
              std::optional<std::string_view> value) {
    for (const std::string &line : applicationList.Lines()) {
        std::string_view name = line, lineValue;
        bool hasValue = false;
        if (size_t eq = name.find('='); eq != std::string_view::npos) {
            lineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        std::string trimmed = Trim(name);
        bool named = (!exeName.empty() && SameText(trimmed, exeName)) ||
                     (!executableName.empty() && SameText(trimmed, executableName));
        if (named && (!value || (hasValue && Trim(lineValue) == *value)))
            return true;
    }
    return false;
}

} // namespace

void AddDefaultApplications(StringList &applicationList) {
    applicationList.SetSorted(true);
    applicationList.Add(std::string(kTimerProgramId) + "=0");
    for (std::string_view tool : kOwnToolProgramIds)
        applicationList.Add(std::string(tool) + "=0");
}

bool IsListedApplication(const StringList &applicationList, std::string_view exeName,
                         std::string_view executableName) {
    return ListedAs(applicationList, exeName, executableName, std::nullopt);
}

bool IsUntrackedApplication(const StringList &applicationList, std::string_view exeName,
                            std::string_view executableName) {
    return ListedAs(applicationList, exeName, executableName, "0");
}

int FindRunningApp(TimerState &state, AppArray selector, uint32_t processId) {
    if (selector == AppArray::Ignore)
        state.apps.IgnoreIndex = -1;
    const std::vector<TAppData> &apps = state.apps.RunningApps.Apps(selector);
    for (size_t i = 0; i < apps.size(); ++i) {
        if (apps[i].ProcessId != processId)
            continue;
        state.apps.ThisAppName = apps[i].ExeName;
        state.apps.ThisExecutableName = apps[i].ExecutableName;
        (selector == AppArray::Monitor ? state.apps.MonitorIndex : state.apps.IgnoreIndex) =
            static_cast<int>(i);
        return static_cast<int>(i);
    }
    return -1;
}

bool AddRunningApp(TimerState &state, RunningAppsEnv &env, AppArray selector, const TAppData &app) {
    return AddApp(state, selector, app, [&] { return ProcessShowsWindow(env.desktop, app); });
}

void RemoveRunningApp(TimerState &state, RunningAppsEnv &env, uint32_t processId) {
    TProcessList &procs = state.apps.RunningProcesses;
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i].ProcessId == processId) {
            procs[i] = std::move(procs.back());
            procs.pop_back();
            break;
        }
    RemoveFrom(state, env, AppArray::Monitor, processId);
    RemoveFrom(state, env, AppArray::Ignore, processId);
    UpdateCounts(state, false);
}

void ScanRunningApps(TimerState &state, RunningAppsEnv &env) {
    TRunningApps &apps = state.apps.RunningApps;
    apps.OwnProcessId = env.processes.OwnProcessId();
    GetProcessList(env.processes, env.desktop, true, false, state.apps.RunningProcesses);

    // One listing of the application windows serves every process.
    TWindowList appWindows;
    GetWindowList(env.desktop, 0, 0, true, appWindows);
    std::unordered_map<uint32_t, int> appWindowCount;
    for (const TWindowEntry &w : appWindows)
        ++appWindowCount[w.ProcessId];

    const TProcessList &procs = state.apps.RunningProcesses;
    for (size_t k = procs.size(); k-- > 0;) {
        const TProcessEntry &p = procs[k];
        if (!EndsWithText(p.ExeName, ".exe") || p.Threads.empty())
            continue;
        auto setCurrent = [&] {
            apps.Current.ExeName = p.ExeName;
            apps.Current.ExecutableName = p.ExecutableName;
            apps.Current.ProcessId = p.ProcessId;
            apps.Current.ThreadId = p.Threads.front().ThreadId;
        };
        if (p.ProcessId == apps.OwnProcessId) {
            // The timer is monitored while it runs, although it shows no window.
            setCurrent();
            AddApp(state, AppArray::Monitor, apps.Current, [] { return true; });
            continue;
        }
        if (appWindowCount.count(p.ProcessId) == 0 ||
            FindText(p.ExeName, "wendrakesetup") != std::string::npos)
            continue;
        setCurrent();
        bool listed = IsListedApplication(state.common.ApplicationList, p.ExeName, p.ExecutableName);
        AddApp(state, listed ? AppArray::Monitor : AppArray::Ignore, apps.Current, [] { return true; });
    }
    env.analytics.LoadAppAnalytics(state, "AllApps");
}

bool IdentifyForegroundApp(TimerState &state, RunningAppsEnv &env, DateTime now) {
    TRunningApps &apps = state.apps.RunningApps;
    apps.OwnProcessId = env.processes.OwnProcessId();
    bool result = true;
    WindowId fg = env.desktop.ForegroundWindow();
    state.apps.ThisProcessId = fg != 0 ? env.desktop.WindowProcessId(fg) : 0;
    state.apps.ThisThreadId = state.apps.ThisProcessId;

    if (FindRunningApp(state, AppArray::Monitor, state.apps.ThisProcessId) >= 0) {
        // found among the monitored applications
    } else if (FindRunningApp(state, AppArray::Ignore, state.apps.ThisProcessId) >= 0) {
        result = false;
    } else {
        ProcessInfo front = GetWindowProcess(env.desktop, env.processes, fg);
        state.apps.ThisAppName = front.ProgramId;
        state.apps.ThisExecutableName = front.ExecutableName;
        if (fg != 0 && IsDesktopOrDock(env.desktop.Kind(fg))) {
            // The desktop or a task bar in front: no application, looked at again next second.
            result = false;
        } else if (!state.apps.ThisAppName.empty() &&
                   FindText(state.apps.ThisAppName, ".exe") != std::string::npos) {
            apps.Current = TAppData{state.apps.ThisAppName,       fg, state.apps.ThisProcessId,
                                    state.apps.ThisThreadId,      0,  0,
                                    state.apps.ThisExecutableName};
            if (IsListedApplication(state.common.ApplicationList, state.apps.ThisAppName,
                                    state.apps.ThisExecutableName)) {
                AddRunningApp(state, env, AppArray::Monitor, apps.Current);
            } else if (FindRunningApp(state, AppArray::Ignore, state.apps.ThisProcessId) >= 0 ||
                       AddRunningApp(state, env, AppArray::Ignore, apps.Current)) {
                result = false;
            }
            env.analytics.LoadAppAnalytics(state, state.apps.ThisAppName);
        }
    }

    ShareCounters(apps.MonitorApps, state.apps.ThisAppName);
    ShareCounters(apps.IgnoreApps, state.apps.ThisAppName);
    if (OnlyTimerRunning(state.apps)) {
        result = false;
        state.session.SessionActive = false;
        state.session.SessionStart = now;
    } else {
        state.session.SessionActive = true;
    }
    state.apps.CurrentAppMonitored = result;
    return result;
}

bool IsOwnToolApp(TimerState &state, Desktop &desktop) {
    bool own =
        IsOwnToolName(state.apps.ThisAppName) || IsOwnToolName(state.apps.ThisExecutableName) ||
        (state.apps.ThisProcessId != 0 && state.apps.ThisProcessId == state.apps.RunningApps.OwnProcessId);
    if (own)
        state.tick.ThisParentWnd = desktop.ForegroundWindow();
    return own;
}

RunningAppsEnv RunningAppsEnvironment(TimerState &state) {
    static NoAppAnalytics noAnalytics; // stateless
    AppAnalyticsStore &analytics = state.services.appAnalytics ? *state.services.appAnalytics : noAnalytics;
    return RunningAppsEnv{*state.services.desktop, *state.services.processes, analytics};
}

void ClearRunningApps(TimerState &state) {
    state.apps.RunningApps.MonitorApps.clear();
    state.apps.RunningApps.IgnoreApps.clear();
    state.apps.MonitorIndex = -1;
    state.apps.IgnoreIndex = -1;
    UpdateCounts(state, false); // the mark stays: the session logic sees the drop
}

int OtherMonitoredAppCount(const RunningAppsState &apps) {
    return static_cast<int>(std::count_if(apps.RunningApps.MonitorApps.begin(),
                                          apps.RunningApps.MonitorApps.end(),
                                          [&](const TAppData &a) { return !IsTimerEntry(apps, a); }));
}

TAppData *ForegroundAppEntry(TimerState &state) {
    AppArray selector = state.apps.CurrentAppMonitored ? AppArray::Monitor : AppArray::Ignore;
    int index = state.apps.CurrentAppMonitored ? state.apps.MonitorIndex : state.apps.IgnoreIndex;
    std::vector<TAppData> &apps = state.apps.RunningApps.Apps(selector);
    if (index < 0 || static_cast<size_t>(index) >= apps.size())
        return nullptr;
    return &apps[static_cast<size_t>(index)];
}

} // namespace wd
