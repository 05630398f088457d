#include "platform/text/text.h"
#include "timer/process/timer_process.h"

namespace wd {

void ProcessCommandLine(TimerProcess &process, const std::vector<std::string> &lines) {
    TimerState &state = process.State();
    for (const std::string &line : lines) {
        if (SameText(line, "t")) {
            state.common.settings.TaskPrompt = true;
            state.session.TaskPromptSuppressed = false;
            process.Routines().ShowTaskWindow(state);
        } else if (SameText(line, "-t")) {
            state.session.TaskPromptSuppressed = true;
            state.common.settings.TaskPrompt = false;
        } else if (SameText(line, "d")) {
            state.session.DisplayTimerRequested = true;
        } else if (SameText(line, "+e")) {
            state.common.log.SetLoggingEnabled(true);
        } else if (SameText(line, "-e")) {
            state.common.log.SetLoggingEnabled(false);
        } else if (SameText(line, "q")) {
            state.common.log.AppendLogLine("Quit Parameter Received");
            process.OnQueryEndSession();
            process.Quit(0);
        }
    }
}

} // namespace wd
