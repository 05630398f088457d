// Stand-ins for the prompt windows until their own code exists: each only writes a log line.
#include "timer/timer_routines.h"
#include "timer/timer_state.h"

namespace wd {

void StandardTimerRoutines::CreatePromptWindows(TimerState &state) {
    state.common.log.AppendLogLine("Prompt windows: not built yet");
}

void StandardTimerRoutines::ShowTaskWindow(TimerState &state) {
    state.common.log.AppendLogLine("ShowTimerWindow(TaskWin): not built yet");
}

} // namespace wd
