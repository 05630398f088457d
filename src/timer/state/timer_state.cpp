/*
 * Builds the path of the timer's settings file under the program folder.
 */
#include "timer/state/timer_state.h"

#include "platform/files/paths.h"

namespace wd {

std::string TimerState::IniPath() const {
    return JoinPath(JoinPath(common.ProgramFolder, "Configure"), "Wendrake.ini");
}

} // namespace wd
