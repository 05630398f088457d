// The text of the timer display: the current document's and user's times, the session, the task
// and, extended, the idle and activity times.
#pragma once

#include <string>

namespace wd {

struct TimerState;

// A path cut to at most about 72 characters for the display: the folder is shortened with "...",
// a file name over 72 characters as well.
std::string ShortDisplayPath(const std::string &path, const std::string &fileName);
// BuildTimerDisplayText; keeps the document part in LastDisplayText.
std::string BuildTimerDisplayText(TimerState &state);

} // namespace wd
