// The desktop the timer looks at, chosen at start from the session and from what answers.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/desktop/session_desktop.h"
#include "platform/desktop/wayland_desktop.h"

#include <memory>

namespace wd {

// An X11 session: the X11 desktop. A Wayland session: Xwayland's X11 windows together with the
// desktop's own sources for the window in front and idle time, where it has them; what it could
// not learn of a window's program goes to note.
std::unique_ptr<Desktop> MakeSessionDesktop(SessionDesktop session, DesktopNote note = {});

} // namespace wd
