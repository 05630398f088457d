// Whether the X display named by DISPLAY answers, asked before Qt connects to it, and whether the
// session is a Wayland one (the X display then is Xwayland's).
#pragma once

namespace wd {

// XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY is set.
bool WaylandSession(const char *sessionType, const char *waylandDisplay);
// The same from this process's environment.
bool WaylandSession();

// The connection stays open while the probe lives: an X server that just saw a client leave
// refuses a new one now and then, and Qt ends the program when its own connection fails, so Qt
// must connect while this one is still open.
class DisplayProbe {
public:
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe &) = delete;
    DisplayProbe &operator=(const DisplayProbe &) = delete;
    bool Available() const { return display_ != nullptr; }

private:
    void *display_ = nullptr;
};

} // namespace wd
