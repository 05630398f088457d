/*
 * Runs the start-up both programs share, in order: the program folder (kept when already set), a
 * check that its file system keeps sidecar streams, the user data folder, the timer's settings
 * file, then the current user. Each failure shows its message and returns false before the later
 * fields are set.
 */
#include "shared/common_state.h"

#include "platform/files/fs_check.h"
#include "platform/files/paths.h"
#include "platform/session/user.h"

namespace wd {

bool InitCommonOps(CommonState &state, Prompter &prompter) {
    if (state.ProgramFolder.empty())
        state.ProgramFolder = ProgramFolder();
    if (!CanKeepSidecarStreams(state.ProgramFolder)) {
        prompter.ShowMessage("Wendrake Message", "The file system must be NTFS.", MessageIcon::Error);
        return false;
    }
    state.UserDataFolder = UserDataFolderPath();
    if (state.program == ProgramKind::Timer) {
        std::string iniPath = JoinPath(JoinPath(state.ProgramFolder, "Configure"), "Wendrake.ini");
        if (ReportIniProblems(iniPath, ReadIniSettings(iniPath, state), prompter))
            return false;
    }
    state.CurrentUser = CurrentUserName();
    return true;
}

} // namespace wd
