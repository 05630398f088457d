// sway's IPC socket (SWAYSOCK): its tree of windows tells what the foreign-toplevel protocol
// does not, each window's process and whether it is an Xwayland window.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// A window of sway's tree.
struct SwayView {
    uint32_t Pid = 0;
    std::string Title;
    std::string AppId; // the app id, or an Xwayland window's class
    bool X11 = false;
    uint32_t X11Id = 0;
    bool Focused = false;
};

// The windows of a GET_TREE answer; none when it is not one.
std::vector<SwayView> SwayViewsOfTree(std::string_view json);

// The one view of that title and app id; when several are, the focused one for a window that is
// in front. Nothing when none or no single one is.
std::optional<SwayView> MatchSwayView(const std::vector<SwayView> &views, std::string_view title,
                                      std::string_view appId, bool inFront);

// Asks the sway listening on socketPath for its tree, waiting at most timeout; nothing when it
// does not answer.
std::optional<std::string> SwayGetTree(const std::string &socketPath,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

} // namespace wd
