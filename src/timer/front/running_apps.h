// The running applications: which process is in front, whether it is a monitored application,
// and the two arrays of processes met so far, kept in the running-applications part.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/programs/process_source.h"
#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"
#include "shared/app_data.h"
#include "shared/enum_stuff.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

struct TimerServices;

// The running-applications part of the timer's state: the two arrays and the application in front.
struct RunningAppsState {
    TRunningApps RunningApps;
    TProcessList RunningProcesses; // the process list of the last scan
    int MonitorIndex = -1;         // index of the application in front in MonitorApps, -1 when none
    int IgnoreIndex = -1;          // the same in IgnoreApps
    bool CurrentAppMonitored = false;
    int RunningAppCount = 0;                      // entries in both arrays after the last change
    int RunningAppCountMark = 0;                  // the count after the last addition
    uint32_t ThisProcessId = 0, ThisThreadId = 0; // process and thread of the window in front
    std::string ThisAppName;
    std::string ThisExecutableName; // the executable's id of the process in front
};

// The weekly application counters that the running applications load and save; the counters
// live in the entries of the running-applications part.
class AppAnalyticsStore {
public:
    virtual ~AppAnalyticsStore() = default;
    // Sets the counters of the entries of exeName, or of every entry for "AllApps", from this week's line.
    virtual void LoadAppAnalytics(RunningAppsState &apps, const std::string &exeName) = 0;
    // Stores the counters of entry index of the selected array in this week's line.
    virtual void WriteAppAnalytics(const RunningAppsState &apps, const std::string &exeName,
                                   AppArray selector, int index) = 0;
};

// Keeps the counters in memory only.
class NoAppAnalytics final : public AppAnalyticsStore {
public:
    void LoadAppAnalytics(RunningAppsState &, const std::string &) override {}
    void WriteAppAnalytics(const RunningAppsState &, const std::string &, AppArray, int) override {}
};

// What the running-application logic talks to.
struct RunningAppsEnv {
    Desktop &desktop;
    ProcessSource &processes;
    AppAnalyticsStore &analytics;
};

// Our own programs' ids: the timer, then the maker's other tools. All are monitored ("=0") but
// never document-tracked.
inline constexpr std::string_view kTimerProgramId = "wendrake.exe";
inline constexpr std::string_view kOwnToolProgramIds[] = {"wendrakeview.exe", "ostrabatch.exe",
                                                          "ostrascript.exe", "ostrapublish.exe"};
// The programs whose windows never carry a tracked document: the timer and three of the tools.
inline constexpr std::string_view kUntrackedProgramIds[] = {"wendrake.exe", "wendrakeview.exe",
                                                            "ostrabatch.exe", "ostrascript.exe"};

// Makes the list sorted with duplicates ignored and adds the fixed "=0" lines of our own programs.
void AddDefaultApplications(StringList &applicationList);
// True when a line of the list names exactly this program (ignoring case), as "name=value" or
// "name", by its program id or by its executable's name (the id that older settings hold).
bool IsListedApplication(const StringList &applicationList, std::string_view exeName,
                         std::string_view executableName = {});
// True when a line "name=0" names it so: it counts for the session, its documents are not tracked.
bool IsUntrackedApplication(const StringList &applicationList, std::string_view exeName,
                            std::string_view executableName = {});

// Index of the process in the selected array, or -1. A hit sets ThisAppName (and
// ThisExecutableName) and the array's index;
// a search of Ignore resets IgnoreIndex first, a failed search of Monitor leaves MonitorIndex.
int FindRunningApp(RunningAppsState &apps, AppArray selector, uint32_t processId);
// Appends app when its process is not in the array yet and shows a window; true when appended.
bool AddRunningApp(RunningAppsState &apps, RunningAppsEnv &env, AppArray selector, const TAppData &app);
// Drops the process from the process list and from both arrays, saving the counters of what it drops.
void RemoveRunningApp(RunningAppsState &apps, RunningAppsEnv &env, uint32_t processId);
// Classifies every running process with an application window (at start and after a settings
// change) by the application list.
void ScanRunningApps(RunningAppsState &apps, RunningAppsEnv &env, const StringList &applicationList);

// What the identification of the application in front tells the tick and the session.
struct ForegroundApp {
    bool Monitored = false; // a monitored application is in front and a session runs
    bool OnlyTimer = false; // no monitored application other than the timer runs
};
// Identifies the process in front and classifies it by the application list.
ForegroundApp IdentifyForegroundApp(RunningAppsState &apps, RunningAppsEnv &env,
                                    const StringList &applicationList);
// The window in front when the application in front is one of our own programs (no document is
// tracked for it), else nothing.
std::optional<WindowId> OwnToolWindow(const RunningAppsState &apps, Desktop &desktop);

// The desktop, processes and application counters of the timer's services.
RunningAppsEnv RunningAppsEnvironment(const TimerServices &services);

// The program id of the application in front: its monitored name, else its executable's name.
inline const std::string &FrontProgramId(const RunningAppsState &apps) {
    return !apps.ThisAppName.empty() ? apps.ThisAppName : apps.ThisExecutableName;
}

// Empties both arrays, resets the indexes and recounts (the mark of the last addition stays).
void ClearRunningApps(RunningAppsState &apps);
// Monitored applications other than the timer's own process.
int OtherMonitoredAppCount(const RunningAppsState &apps);
// No monitored application other than the timer's own process is running.
inline bool OnlyTimerRunning(const RunningAppsState &apps) {
    return OtherMonitoredAppCount(apps) == 0;
}
// The timer's own entry (recognised by its process id).
inline bool IsTimerEntry(const RunningAppsState &apps, const TAppData &app) {
    return app.ProcessId != 0 && app.ProcessId == apps.RunningApps.OwnProcessId;
}
// The entry the input counters of the application in front go to (MonitorIndex while
// CurrentAppMonitored, else IgnoreIndex); nullptr when that index points nowhere.
TAppData *ForegroundAppEntry(RunningAppsState &apps);

} // namespace wd
