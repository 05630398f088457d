#include "platform/desktop/session_desktop.h"

#include "platform/desktop/display_probe.h"
#include "platform/text/text.h"

#include <cstdlib>
#include <string>

namespace wd {

SessionDesktop DesktopOfSession(const char *sessionType, const char *currentDesktop,
                                const char *waylandDisplay) {
    if (!WaylandSession(sessionType, waylandDisplay))
        return SessionDesktop::X11;
    for (const std::string &name : SplitFields(currentDesktop ? currentDesktop : "", ':')) {
        if (SameText(name, "GNOME"))
            return SessionDesktop::Gnome;
        if (SameText(name, "KDE"))
            return SessionDesktop::Plasma;
    }
    return SessionDesktop::OtherWayland;
}

SessionDesktop DesktopOfSession() {
    return DesktopOfSession(std::getenv("XDG_SESSION_TYPE"), std::getenv("XDG_CURRENT_DESKTOP"),
                            std::getenv("WAYLAND_DISPLAY"));
}

} // namespace wd
