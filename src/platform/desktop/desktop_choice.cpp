#include "platform/desktop/desktop_choice.h"

#include "platform/desktop/gnome_shell_front.h"
#include "platform/desktop/mutter_idle.h"
#include "platform/desktop/wayland_desktop.h"
#include "platform/desktop/x11_desktop.h"

namespace wd {

std::unique_ptr<Desktop> MakeSessionDesktop(SessionDesktop session) {
    if (session == SessionDesktop::X11)
        return std::make_unique<X11Desktop>();
    std::unique_ptr<FrontSource> front;
    std::unique_ptr<IdleSource> idle;
    switch (session) {
    case SessionDesktop::Gnome:
        front = MakeGnomeShellFront();
        idle = MakeMutterIdleSource();
        break;
    case SessionDesktop::Plasma:
        break;
    case SessionDesktop::OtherWayland:
        break;
    case SessionDesktop::X11:
        break;
    }
    return std::make_unique<WaylandDesktop>(std::make_unique<X11Desktop>(std::string(), true),
                                            std::move(front), std::move(idle));
}

} // namespace wd
