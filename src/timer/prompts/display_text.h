// The text of the timer display: the current document's and user's times, the session, the task
// and, extended, the idle and activity times.
#pragma once

#include <optional>
#include <string>

namespace wd {

struct CommonState;
struct DocCache;
struct SessionState;
struct TickFront;

// A path cut to at most about 72 characters for the display: the folder is shortened with "...",
// a file name over 72 characters as well.
std::string ShortDisplayPath(const std::string &path, const std::string &fileName);
// The display text, and the document part the session keeps in LastDisplayText when a current
// document's part was built (it is shown again until the session ends).
struct TimerDisplayText {
    std::string Text;
    std::optional<std::string> LastDisplayText;
};
// BuildTimerDisplayText; the parts are only read.
TimerDisplayText BuildTimerDisplayText(const CommonState &common, const SessionState &session,
                                       const DocCache &cache, const TickFront &tick);

} // namespace wd
