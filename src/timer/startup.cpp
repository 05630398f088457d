#include "platform/file_utils.h"
#include "platform/paths.h"
#include "timer/analytics_writer.h"
#include "timer/records_writer.h"
#include "timer/running_apps.h"
#include "timer/state_changes.h"
#include "timer/tick_support.h"
#include "timer/timer_process.h"

namespace wd {

void StartupInitialize(TimerState &state, const std::vector<std::string> &params) {
    DiagnosticLog &log = state.common.log;
    // The privacy code is written as a placeholder in every log line from here on.
    if (!state.common.settings.PrivacyCode.empty())
        log.SetSecret(state.common.settings.PrivacyCode);

    // 3: the log. Only an exact "+e" first turns it on this early.
    log.SetPath(JoinPath(state.common.UserDataFolder, "WendrakeError.log"));
    if (!params.empty() && params.front() == "+e")
        log.SetLoggingEnabled(true);
    if (!ForceDirectoryPath(ExtractFileDir(log.Path())))
        log.SetLoggingEnabled(false);
    log.AppendLogLine("");
    log.AppendLogLine("Initialize  " + std::string(91, '~'));
    // 1 and 2 come first in the order but have nothing to log to before 3.
    // 1: UsageAnalytics holds its start values from construction.
    // 2: programs here show their files' extensions in titles.
    state.ExtensionsShownInTitles = true;
    state.cache.CurrentDocIndex = -1;
    state.cache.CurrentUserIndex = -1;

    // 4.
    state.IniChecksum = IniFileChecksum(state.IniPath());
    // 5.
    AddDefaultApplications(state.common.ApplicationList);
    state.PreviousDocIndex = -1;
    state.SessionStart = state.clock->Now();
    // 6 to 9.
    if (state.services.desktop && state.services.processes) {
        RunningAppsEnv env = RunningAppsEnvironment(state);
        ScanRunningApps(state, env);
    }
    LoadUsageAnalytics(state);
    LoadRecentDocs(state);
    if (state.services.recent)
        state.services.recent->LoadAtStart(state);
    DropMissingRecentDocs(state);
    // 10.
    state.SessionActive = false;
    // 11 and 12: the recent-document sources are watched from the main loop (RecentWatch).
}

} // namespace wd
