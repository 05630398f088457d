// The window in front on a wlroots compositor (sway, labwc, Hyprland, ...): the foreign-toplevel
// protocol tells each window's title, app id and whether it is activated; sway's IPC adds its
// process and whether it is an Xwayland window.
#pragma once

#include "platform/desktop/front_source.h"

#include <memory>
#include <string>

namespace wd {

// A source on a connection of its own to the compositor of WAYLAND_DISPLAY (or display); sway's
// tree is asked on swaySocket (SWAYSOCK when not given; none when empty). nullptr when no
// compositor answers or it does not offer zwlr_foreign_toplevel_manager_v1.
std::unique_ptr<FrontSource> MakeWlrootsFrontSource(const char *display = nullptr,
                                                    const char *swaySocket = nullptr);

} // namespace wd
