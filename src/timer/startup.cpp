#include "platform/file_utils.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "timer/state_changes.h"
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
    log.AppendLogLine("Usage analytics start values: not built yet");
    log.AppendLogLine("Document indexes: not built yet");

    // 4.
    state.IniChecksum = IniFileChecksum(state.IniPath());
    // 5.
    log.AppendLogLine("AddDefaultApplications: not built yet");
    state.SessionStart = state.clock->Now();
    // 6 to 9.
    log.AppendLogLine("Recent folder: not built yet");
    log.AppendLogLine("ScanRunningApps: not built yet");
    log.AppendLogLine("LoadUsageAnalytics: not built yet");
    log.AppendLogLine("RecentDocs.txt and dialog histories: not built yet");
    // 10.
    state.SessionActive = false;
    // 11 and 12.
    log.AppendLogLine("Watcher threads: not built yet");
}

bool InstallRequested(const std::string &iniPath) {
    IniFile ini(iniPath);
    return ini.ReadString("Install", "Install_Update", "0") == "Install";
}

} // namespace wd
