#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "timer/counting/state_changes.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer_process.h"
#include "timer/records/analytics.h"
#include "timer/records/writer.h"
#include "timer/store/entries.h"

namespace wd {

void StartupInitialize(TimerState &state, const std::vector<std::string> &params) {
    DiagnosticLog &log = state.common.log;
    // The privacy code is written as a placeholder in every log line from here on.
    if (!state.common.settings.PrivacyCode.empty())
        log.SetSecret(state.common.settings.PrivacyCode);

    // The log. Only an exact "+e" first turns it on this early.
    log.SetPath(JoinPath(state.common.UserDataFolder, "WendrakeError.log"));
    if (!params.empty() && params.front() == "+e")
        log.SetLoggingEnabled(true);
    if (!ForcePrivateFolder(state.common.UserDataFolder))
        log.SetLoggingEnabled(false);
    log.AppendLogLine("");
    log.AppendLogLine("Initialize  " + std::string(91, '~'));
    // UsageAnalytics holds its start values from construction. Programs here show their files'
    // extensions in titles.
    state.tick.ExtensionsShownInTitles = true;
    state.cache.CurrentDocIndex = -1;
    state.cache.CurrentUserIndex = -1;

    state.IniChecksum = IniFileChecksum(state.IniPath());
    AddDefaultApplications(state.common.ApplicationList);
    state.cache.PreviousDocIndex = -1;
    state.session.SessionStart = state.clock->Now();
    // The sources of documents and applications, the analytics and the timer's recent list.
    if (state.services.desktop && state.services.processes) {
        RunningAppsEnv env = RunningAppsEnvironment(state.services);
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
    }
    LoadUsageAnalytics(state.records, state.common, *state.clock);
    LoadRecentDocs(state.records, state.common);
    if (state.services.recent)
        state.services.recent->LoadAtStart(RecentViewOf(state), state.records.RecentDocsList);
    DropMissingRecentDocs(state.records);
    state.session.SessionActive = false;
    // The recent-document sources are watched from the main loop (RecentWatch).
}

} // namespace wd
