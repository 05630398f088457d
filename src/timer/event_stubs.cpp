// Stand-ins for the routines of timer_events.h until their own code exists. Delete a stand-in
// here when its routine is implemented.
#include "timer/timer_events.h"

#include "timer/timer_state.h"

#include <string>

namespace wd {

void CheckIniModified(TimerState &state) { state.common.log.AppendLogLine("CheckIniModified: not built yet"); }

void HandleStateChange(TimerState &state, std::string_view what) {
    state.common.log.AppendLogLine("HandleStateChange(" + std::string(what) + "): not built yet");
}

void AdjustForTimeChange(TimerState &state, DateTime) {
    state.common.log.AppendLogLine("AdjustForTimeChange: not built yet");
}

} // namespace wd

#include "timer/timer_routines.h"

namespace wd {

void StandardTimerRoutines::CreatePromptWindows(TimerState &state) {
    state.common.log.AppendLogLine("Prompt windows: not built yet");
}

void StandardTimerRoutines::ShowTaskWindow(TimerState &state) {
    state.common.log.AppendLogLine("ShowTimerWindow(TaskWin): not built yet");
}

} // namespace wd
