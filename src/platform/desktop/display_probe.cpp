// Kept apart from the Qt code: Xlib's macros (None, Status) clash with Qt names.
#include "platform/desktop/display_probe.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <unistd.h>

namespace wd {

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
