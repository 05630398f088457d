// Kept apart from the Qt code: Xlib's macros (None, Status) clash with Qt names.
#include "platform/desktop/display_probe.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace wd {

bool WaylandSession(const char *sessionType, const char *waylandDisplay) {
    return (sessionType && std::string_view(sessionType) == "wayland") || (waylandDisplay && *waylandDisplay);
}

bool WaylandSession() {
    return WaylandSession(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
}

DisplayProbe::DisplayProbe() {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return;
    for (int attempt = 0; attempt < 5 && !display_; ++attempt) {
        if (attempt > 0)
            usleep(100 * 1000);
        display_ = XOpenDisplay(name);
    }
}

DisplayProbe::~DisplayProbe() {
    if (display_)
        XCloseDisplay(static_cast<Display *>(display_));
}

} // namespace wd
