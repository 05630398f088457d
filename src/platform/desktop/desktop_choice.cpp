#include "platform/desktop/desktop_choice.h"

#include "platform/desktop/gnome_shell_front.h"
#include "platform/desktop/kwin_front_source.h"
#include "platform/desktop/mutter_idle.h"
#include "platform/desktop/wayland_desktop.h"
#include "platform/desktop/wayland_idle.h"
#include "platform/desktop/wlroots_front.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/programs/process_source.h"

namespace wd {

std::unique_ptr<Desktop> MakeSessionDesktop(SessionDesktop session, DesktopNote note) {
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
        front = MakeKWinFrontSource();
        idle = MakeWaylandIdleSource();
        break;
    case SessionDesktop::OtherWayland:
        front = MakeWlrootsFrontSource();
        idle = MakeWaylandIdleSource();
        break;
    case SessionDesktop::X11:
        break;
    }
    return std::make_unique<WaylandDesktop>(std::make_unique<X11Desktop>(std::string(), true),
                                            std::move(front), std::move(idle),
                                            std::make_unique<ProcProcessSource>(), std::move(note));
}

} // namespace wd
