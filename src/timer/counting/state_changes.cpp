#include "timer/counting/state_changes.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shared/common_state.h"
#include "timer/front/neighbours.h"
#include "timer/front/running_apps.h"
#include "timer/records/analytics.h"
#include "timer/records/writer.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"
#include "timer/store/sync.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

namespace wd {

namespace {

// One step of a state change: a failure is logged and the following steps still run, so one
// file that cannot be written does not cost the others their data.
void Attempt(DiagnosticLog &log, std::string_view step, const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &e) {
        log.AppendLogLine(std::string(step) + " failed: " + e.what());
    }
}

uint32_t Fnv1a(uint32_t hash, const void *data, size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

bool HaveDesktop(const TimerServices &services) {
    return services.desktop != nullptr && services.processes != nullptr;
}

// Writes the stores of every tracked document; those written leave the cache. The time of one
// that cannot be written goes to the pending file (the entry stays: the timer may run on).
void WriteAllDocuments(TimerState &state) {
    // What the store thread still has comes first: its writes land, or their entries come back.
    Attempt(state.common.log, "Store thread", [&] { FinishStoreJobs(state); });
    // The timer's writes all run on the store thread, with its time limit: a save never waits
    // for a server that stopped answering. What failed there stays, and is tried once more here.
    bool offTick = false;
    Attempt(state.common.log, "Store thread", [&] { offTick = SaveOnStoreThread(state); });
    for (int i = static_cast<int>(state.cache.AllDocsArray.size()) - 1; i >= 0; --i) {
        Attempt(state.common.log, "WriteProps", [&] {
            const std::string &doc = DocEntry(state.cache, i).Doc.FullPath;
            if (!(offTick && FolderHung(state.store, doc)) &&
                WriteDocumentProps(state.cache, state.common, state.services.store, i))
                RemoveDocEntry(state.cache, i);
            else
                KeepEntryPending(state.cache, state.common, TickTimeOrNow(state.tick, *state.clock), i);
        });
    }
    Attempt(state.common.log, "Pending time", [&] {
        MergePendingStores(state.store, state.cache, state.common, state.services.store,
                           TickTimeOrNow(state.tick, *state.clock), true);
        FinishStoreJobs(state); // the merges handed to the store thread
    });
}

void Shutdown(TimerState &state) {
    Log(state, ">>> Attempting ShutDown");
    if (state.session.ActivityElapsed > 0)
        Attempt(state.common.log, "Activity record",
                [&] { ClosePendingActivity(state, " Wendrake Shutdown"); });
    Log(state, ">>> Attempting ShutDown - A");
    WriteAllDocuments(state);
    Log(state, ">>> Attempting ShutDown - B");
    Attempt(state.common.log, "Task record", [&] { CloseRunningTask(state); });
    Attempt(state.common.log, "Session record", [&] { CloseSession(state); });
    Attempt(state.common.log, "Usage analytics", [&] { WriteUsageAnalytics(state); });
    Attempt(state.common.log, "Application analytics", [&] { WriteAllAppAnalytics(state); });
    ClearRunningApps(state.apps);
    state.cache.PreviousDocIndex = -1;
    // Records kept from earlier failed writes get this last chance before the process may end.
    Attempt(state.common.log, "Pending records", [&] { FlushPendingRecords(state); });
    // What is still not written waits in the user's data folder for a later run.
    Attempt(state.common.log, "Kept records", [&] { KeepPendingRecords(state); });
    Log(state, ">>> Attempting ShutDown - Data Write Completed");
}

void Standby(TimerState &state) {
    Attempt(state.common.log, "Task record", [&] { CloseRunningTask(state); });
    if (state.session.ActivityElapsed > 0)
        Attempt(state.common.log, "Activity record",
                [&] { ClosePendingActivity(state, " Wendrake Standby"); });
    Attempt(state.common.log, "Session record", [&] { CloseSession(state); });
    Attempt(state.common.log, "Usage analytics", [&] { WriteUsageAnalytics(state); });
    state.session.SessionActive = false;
    Attempt(state.common.log, "Pending records", [&] { FlushPendingRecords(state); });
    Attempt(state.common.log, "Kept records", [&] { KeepPendingRecords(state); });
}

void Wakeup(TimerState &state) {
    const DateTime now = state.clock->Now();
    state.session.SessionEnd = now;
    state.session.SessionStart = now;
    state.session.SessionLength = 0;
    state.TimeChangeAdjusted = true;
    // A lock empties the application arrays but leaves the process running: without a new scan
    // the applications already open would count for nothing until they came to the front.
    const TRunningApps &apps = state.apps.RunningApps;
    if (apps.MonitorApps.empty() && apps.IgnoreApps.empty() && HaveDesktop(state.services)) {
        RunningAppsEnv env = RunningAppsEnvironment(state.services);
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
    }
}

// The settings file read into a state of its own; nullopt (with the reason logged) when it is
// missing or unusable, so the settings in force stay as they are.
struct FreshSettings {
    explicit FreshSettings(const Clock &clock) : common(ProgramKind::Timer, clock) {}
    CommonState common;
    IniReadOutcome outcome;
};

std::unique_ptr<FreshSettings> ReadFreshSettings(const std::string &path, const Clock &clock,
                                                 DiagnosticLog &log) {
    auto fresh = std::make_unique<FreshSettings>(clock);
    fresh->outcome = ReadIniSettings(path, fresh->common);
    const IniReadOutcome &o = fresh->outcome;
    const std::string problem = o.fileMissing             ? "missing"
                                : !o.unreadable.empty()   ? "not readable (" + o.unreadable + ")"
                                : o.readError             ? "not readable"
                                : o.commonLocationMissing ? "without CommonFileLocation"
                                                          : "";
    if (problem.empty())
        return fresh;
    log.AppendLogLine("Settings file " + path + " " + problem +
                      ": settings kept, read again at the next check");
    return nullptr;
}

void TakeSettings(CommonState &common, FreshSettings &fresh) {
    common.settings = std::move(fresh.common.settings);
    common.ApplicationList = std::move(fresh.common.ApplicationList);
    common.ExtensionList = std::move(fresh.common.ExtensionList);
    common.log.SetSecret(common.settings.PrivacyCode);
}

void Update(TimerState &state) {
    state.UpdateInProgress = true;
    std::unique_ptr<FreshSettings> fresh = ReadFreshSettings(state.IniPath(), *state.clock, state.common.log);
    if (!fresh) {
        state.IniChecksum = 0;
        return;
    }
    if (fresh->outcome.installRequested) {
        // The installation asks the running timer to save and end; the process does that once
        // the check returns. The other settings stay as they are.
        Log(state, "Ini file sends WM_CLOSE message");
        state.common.settings.InstallUpdate = fresh->common.settings.InstallUpdate;
        return;
    }
    // The counters go out under the settings they were counted with.
    WriteUsageAnalytics(state);
    WriteAllAppAnalytics(state);
    TakeSettings(state.common, *fresh);
    AddDefaultApplications(state.common.ApplicationList);

    ClearRunningApps(state.apps);
    if (HaveDesktop(state.services)) {
        RunningAppsEnv env = RunningAppsEnvironment(state.services);
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
    }
    if (OnlyTimerRunning(state.apps)) {
        state.session.SessionActive = false;
        CloseSession(state);
        state.session.SessionStart = state.clock->Now();
        state.session.SessionLength = 0; // no session runs: a save before the next tick records nothing
    }

    // Each list is placed by its own file; a missing one is an empty list.
    const std::string &common = state.common.settings.CommonFileLocation;
    LoadNameList(state.common.TaskList, JoinPath(NameListFolder(common, "TaskList.txt"), "TaskList.txt"));
    LoadNameList(state.common.ActivityList,
                 JoinPath(NameListFolder(common, "ActivityList.txt"), "ActivityList.txt"));
    state.services.prompts->SettingsChanged();
}

} // namespace

uint32_t IniFileChecksum(const std::string &path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return 0;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return 0;
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return 0;
    const long long stamp = written.time_since_epoch().count();
    uint32_t hash = 2166136261u;
    hash = Fnv1a(hash, &size, sizeof size);
    hash = Fnv1a(hash, &stamp, sizeof stamp);
    hash = Fnv1a(hash, bytes->data(), bytes->size());
    return hash == 0 ? 1 : hash;
}

void ClosePendingActivity(TimerState &state, std::string_view word) {
    state.session.ActivityElapsed = state.clock->Now() - state.session.ActivityStart;
    state.session.ActivityText += word;
    const DocCache &cache = state.cache;
    const int index = cache.CurrentDocIndex;
    if (index > -1 && index < static_cast<int>(cache.AllDocsArray.size()))
        state.session.ActivityText =
            cache.AllDocsArray[static_cast<size_t>(index)].Doc.FileName + "|" + state.session.ActivityText;
    else
        state.session.ActivityText = "No Document |" + state.session.ActivityText;
    WriteActivityRecord(state);
    state.session.ActivityStart = 0;
    state.session.ActivityElapsed = 0;
}

void CloseRunningTask(TimerState &state) {
    if (state.session.TaskName.empty())
        return;
    WriteTaskRecord(state);
    state.session.TaskPromptSuppressed = true;
    state.session.TaskName.clear();
}

void CloseSession(TimerState &state) {
    if (state.session.SessionLength > kMinSessionLength)
        WriteSessionRecord(state, BuildSessionRecord(*state.clock, state.common, state.session));
}

void HandleStateChange(TimerState &state, std::string_view what) {
    try {
        state.services.prompts->RefreshDisplays();
        if (what == "Shutdown")
            Shutdown(state);
        else if (what == "Standby")
            Standby(state);
        else if (what == "Wakeup")
            Wakeup(state);
        else if (what == "Update")
            Update(state);
    } catch (const std::exception &e) {
        Log(state, "HandleStateChange(" + std::string(what) + "): " + e.what());
        if (what == "Update")
            state.IniChecksum = 0;
    }
    state.UpdateInProgress = false;
}

void CheckIniModified(TimerState &state) {
    try {
        const std::string path = state.IniPath();
        const uint32_t sum = IniFileChecksum(path);
        if (sum != state.IniChecksum || state.IniChecksum == 0) {
            Log(state, "     ~~~~~~~~~~~~~~~~ Wendrake.ini Modified ~~~~~~~~~~~~~~~~");
            state.IniChecksum = IniFileChecksum(path);
            HandleStateChange(state, "Update");
        }
    } catch (const std::exception &e) {
        Log(state, std::string("CheckIniModified: ") + e.what());
        state.IniChecksum = 0;
    }
}

void AdjustForTimeChange(TimerState &state, DateTime now) {
    if (state.TimeChangeAdjusted)
        return;
    state.TimeChangeAdjusted = true;
    if (state.tick.TickTime <= 0)
        return; // no tick yet: nothing runs on the old clock
    const double shift = now - state.tick.TickTime;
    ShiftStartTimes(state.session, shift);
    // The open span of today ends where the old clock stood; the time from here on is a new span.
    state.tick.TickTime = now;
    if (state.tick.LastTickTime > 0)
        state.tick.LastTickTime += shift;
    AppendOpenSpan(state.cache, state.tick.TickTime, state.common.settings);
}

} // namespace wd
