// What the desktop cannot tell the timer, said plainly: on standard error and in the log once,
// and on screen once (the idle time: once per session).
#pragma once

namespace wd {

struct TimerState;

// At start: the window in front that this desktop cannot see (a Wayland session with no source
// of its own sees X11 windows only, or nothing).
void SayWhatTheDesktopCannotSee(TimerState &s);
// A second counted while the idle time is unknown.
void SayIdleTimeUnknown(TimerState &s);

} // namespace wd
