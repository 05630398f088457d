// Kept apart from the Qt code: Xlib's macros (None, Status) clash with Qt names.
#include "platform/qt_prompter.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace wd {

bool DisplayAvailable() {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display *display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace wd
