// Which desktop this session runs, as far as the session's variables tell; what answers is asked
// by the sources themselves.
#pragma once

namespace wd {

enum class SessionDesktop {
    X11,          // an X11 session
    Gnome,        // GNOME Shell on Wayland
    Plasma,       // KDE Plasma (KWin) on Wayland
    OtherWayland, // any other compositor: the wlroots protocols are tried
};

// From XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP (a colon-separated list) and WAYLAND_DISPLAY.
SessionDesktop DesktopOfSession(const char *sessionType, const char *currentDesktop,
                                const char *waylandDisplay);
// The same from this process's environment.
SessionDesktop DesktopOfSession();

} // namespace wd
