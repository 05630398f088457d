#include "timer/front/running_apps.h"

#include "platform/text/text.h"
#include "shared/enum_stuff.h"
#include "timer/front/neighbours.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace wd {

namespace {

void UpdateCounts(RunningAppsState &apps, bool added) {
    apps.RunningAppCount =
        static_cast<int>(apps.RunningApps.MonitorApps.size() + apps.RunningApps.IgnoreApps.size());
    if (added)
        apps.RunningAppCountMark = apps.RunningAppCount;
}

bool ProcessShowsWindow(Desktop &desktop, const TAppData &app) {
    TWindowList windows;
    GetWindowList(desktop, app.ProcessId, app.ThreadId, false, windows);
    return !windows.empty();
}

// Appends app unless its process is already there; shows tells whether the process shows a
// window, asked only when needed (the scan already knows).
bool AddApp(RunningAppsState &apps, AppArray selector, const TAppData &app,
            const std::function<bool()> &shows) {
    if (FindRunningApp(apps, selector, app.ProcessId) >= 0) {
        UpdateCounts(apps, true);
        return false;
    }
    if (!shows()) {
        // A monitored process without a window is not counted; an ignored one still recounts.
        if (selector == AppArray::Ignore)
            UpdateCounts(apps, true);
        return false;
    }
    apps.RunningApps.Apps(selector).push_back(app);
    UpdateCounts(apps, true);
    return true;
}

// Removes the entry of the process searched from the end, the last entry taking its place.
void RemoveFrom(RunningAppsState &apps, RunningAppsEnv &env, AppArray selector, uint32_t processId) {
    std::vector<TAppData> &list = apps.RunningApps.Apps(selector);
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (list[static_cast<size_t>(i)].ProcessId != processId)
            continue;
        std::string name = list[static_cast<size_t>(i)].ExeName;
        env.analytics.WriteAppAnalytics(apps, name, selector, i);
        (selector == AppArray::Monitor ? apps.MonitorIndex : apps.IgnoreIndex) = -1;
        list[static_cast<size_t>(i)] = list.back();
        list.pop_back();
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

int FindRunningApp(RunningAppsState &apps, AppArray selector, uint32_t processId) {
    if (selector == AppArray::Ignore)
        apps.IgnoreIndex = -1;
    const std::vector<TAppData> &list = apps.RunningApps.Apps(selector);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].ProcessId != processId)
            continue;
        apps.ThisAppName = list[i].ExeName;
        apps.ThisExecutableName = list[i].ExecutableName;
        (selector == AppArray::Monitor ? apps.MonitorIndex : apps.IgnoreIndex) = static_cast<int>(i);
        return static_cast<int>(i);
    }
    return -1;
}

bool AddRunningApp(RunningAppsState &apps, RunningAppsEnv &env, AppArray selector, const TAppData &app) {
    return AddApp(apps, selector, app, [&] { return ProcessShowsWindow(env.desktop, app); });
}

void RemoveRunningApp(RunningAppsState &apps, RunningAppsEnv &env, uint32_t processId) {
    TProcessList &procs = apps.RunningProcesses;
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i].ProcessId == processId) {
            procs[i] = std::move(procs.back());
            procs.pop_back();
            break;
        }
    RemoveFrom(apps, env, AppArray::Monitor, processId);
    RemoveFrom(apps, env, AppArray::Ignore, processId);
    UpdateCounts(apps, false);
}

void ScanRunningApps(RunningAppsState &apps, RunningAppsEnv &env, const StringList &applicationList) {
    DesktopSnapshot view(env.desktop); // every window described as at one moment, asked for once
    TRunningApps &running = apps.RunningApps;
    running.OwnProcessId = env.processes.OwnProcessId();
    GetProcessList(env.processes, env.desktop, true, false, apps.RunningProcesses);

    // One listing of the application windows serves every process.
    TWindowList appWindows;
    GetWindowList(env.desktop, 0, 0, true, appWindows);
    std::unordered_map<uint32_t, int> appWindowCount;
    for (const TWindowEntry &w : appWindows)
        ++appWindowCount[w.ProcessId];

    const TProcessList &procs = apps.RunningProcesses;
    for (size_t k = procs.size(); k-- > 0;) {
        const TProcessEntry &p = procs[k];
        if (!EndsWithText(p.ExeName, ".exe") || p.Threads.empty())
            continue;
        auto setCurrent = [&] {
            running.Current.ExeName = p.ExeName;
            running.Current.ExecutableName = p.ExecutableName;
            running.Current.ProcessId = p.ProcessId;
            running.Current.ThreadId = p.Threads.front().ThreadId;
        };
        if (p.ProcessId == running.OwnProcessId) {
            // The timer is monitored while it runs, although it shows no window.
            setCurrent();
            AddApp(apps, AppArray::Monitor, running.Current, [] { return true; });
            continue;
        }
        if (appWindowCount.count(p.ProcessId) == 0 ||
            FindText(p.ExeName, "wendrakesetup") != std::string::npos)
            continue;
        setCurrent();
        bool listed = IsListedApplication(applicationList, p.ExeName, p.ExecutableName);
        AddApp(apps, listed ? AppArray::Monitor : AppArray::Ignore, running.Current, [] { return true; });
    }
    env.analytics.LoadAppAnalytics(apps, "AllApps");
}

ForegroundApp IdentifyForegroundApp(RunningAppsState &apps, RunningAppsEnv &env,
                                    const StringList &applicationList) {
    TRunningApps &running = apps.RunningApps;
    running.OwnProcessId = env.processes.OwnProcessId();
    bool result = true;
    WindowId fg = env.desktop.ForegroundWindow();
    apps.ThisProcessId = fg != 0 ? env.desktop.WindowProcessId(fg) : 0;
    apps.ThisThreadId = apps.ThisProcessId;

    if (fg == 0) {
        // No window in front, or one the desktop cannot see (a native Wayland window): a second
        // in a program that is not monitored. The drawing in front before is not charged for it.
        apps.ThisAppName.clear();
        apps.ThisExecutableName.clear();
        result = false;
    } else if (FindRunningApp(apps, AppArray::Monitor, apps.ThisProcessId) >= 0) {
        // found among the monitored applications
    } else if (FindRunningApp(apps, AppArray::Ignore, apps.ThisProcessId) >= 0) {
        result = false;
    } else {
        ProcessInfo front = GetWindowProcess(env.desktop, env.processes, fg);
        apps.ThisAppName = front.ProgramId;
        apps.ThisExecutableName = front.ExecutableName;
        if (apps.ThisAppName.empty()) {
            // A window of no process known here (another host's, or the window manager's stand-in
            // for a native Wayland window): not a monitored program either.
            result = false;
        } else if (IsDesktopOrDock(env.desktop.Kind(fg))) {
            // The desktop or a task bar in front: no application, looked at again next second.
            result = false;
        } else if (FindText(apps.ThisAppName, ".exe") != std::string::npos) {
            running.Current = TAppData{
                apps.ThisAppName, fg, apps.ThisProcessId, apps.ThisThreadId, 0, 0, apps.ThisExecutableName};
            if (IsListedApplication(applicationList, apps.ThisAppName, apps.ThisExecutableName)) {
                AddRunningApp(apps, env, AppArray::Monitor, running.Current);
            } else if (FindRunningApp(apps, AppArray::Ignore, apps.ThisProcessId) >= 0 ||
                       AddRunningApp(apps, env, AppArray::Ignore, running.Current)) {
                result = false;
            }
            env.analytics.LoadAppAnalytics(apps, apps.ThisAppName);
        }
    }

    ShareCounters(running.MonitorApps, apps.ThisAppName);
    ShareCounters(running.IgnoreApps, apps.ThisAppName);
    const bool onlyTimer = OnlyTimerRunning(apps);
    if (onlyTimer)
        result = false;
    apps.CurrentAppMonitored = result;
    return ForegroundApp{result, onlyTimer};
}

std::optional<WindowId> OwnToolWindow(const RunningAppsState &apps, Desktop &desktop) {
    const bool own = IsOwnToolName(apps.ThisAppName) || IsOwnToolName(apps.ThisExecutableName) ||
                     (apps.ThisProcessId != 0 && apps.ThisProcessId == apps.RunningApps.OwnProcessId);
    if (!own)
        return std::nullopt;
    return desktop.ForegroundWindow();
}

RunningAppsEnv RunningAppsEnvironment(const TimerServices &services) {
    static NoAppAnalytics noAnalytics; // stateless
    AppAnalyticsStore &analytics = services.appAnalytics ? *services.appAnalytics : noAnalytics;
    return RunningAppsEnv{*services.desktop, *services.processes, analytics};
}

void ClearRunningApps(RunningAppsState &apps) {
    apps.RunningApps.MonitorApps.clear();
    apps.RunningApps.IgnoreApps.clear();
    apps.MonitorIndex = -1;
    apps.IgnoreIndex = -1;
    UpdateCounts(apps, false); // the mark stays: the session logic sees the drop
}

int OtherMonitoredAppCount(const RunningAppsState &apps) {
    return static_cast<int>(std::count_if(apps.RunningApps.MonitorApps.begin(),
                                          apps.RunningApps.MonitorApps.end(),
                                          [&](const TAppData &a) { return !IsTimerEntry(apps, a); }));
}

TAppData *ForegroundAppEntry(RunningAppsState &apps) {
    AppArray selector = apps.CurrentAppMonitored ? AppArray::Monitor : AppArray::Ignore;
    int index = apps.CurrentAppMonitored ? apps.MonitorIndex : apps.IgnoreIndex;
    std::vector<TAppData> &list = apps.RunningApps.Apps(selector);
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

} // namespace wd
