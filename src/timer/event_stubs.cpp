// Stand-ins for the routines of timer_events.h until their own code exists. Delete a stand-in
// here when its routine is implemented.
#include "timer/timer_events.h"

#include "timer/timer_state.h"

#include <string>

namespace wd {

void DetectActiveDocument(TimerState &state) {
    state.common.log.AppendLogLine("DetectActiveDocument: not built yet");
}

void SampleInputActivity(TimerState &state, int limitSeconds) {
    state.common.log.AppendLogLine("SampleInputActivity(" + std::to_string(limitSeconds) + "): not built yet");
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
