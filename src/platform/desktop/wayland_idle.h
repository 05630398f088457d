// Idle time on a Wayland desktop from the compositor's idle notifications: ext_idle_notifier_v1,
// else org_kde_kwin_idle.
#pragma once

#include "platform/desktop/front_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wd {

// A source registered at each threshold (milliseconds; DefaultIdleThresholdsMs() when empty), on
// a connection of its own to the compositor of WAYLAND_DISPLAY (or display). nullptr when no
// compositor answers or it offers neither protocol. Once the connection is lost it answers
// nothing.
std::unique_ptr<IdleSource> MakeWaylandIdleSource(const std::vector<uint32_t> &thresholdsMs = {},
                                                  const char *display = nullptr);

} // namespace wd
