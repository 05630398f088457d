/*
 * Derives the settings file's path from the program folder.
 */
#include "timer/timer_state.h"

#include "platform/paths.h"

namespace wd {

std::string TimerState::IniPath() const {
    return JoinPath(JoinPath(common.ProgramFolder, "Configure"), "Wendrake.ini");
}

} // namespace wd
