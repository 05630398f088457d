// The KWin script that tells the timer which window is active, and the checks on what it reports:
// the script runs inside the compositor, but its fields are read as untrusted text.
#pragma once

#include "platform/desktop/front_source.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// The D-Bus interface and methods the script calls on the timer's object.
inline constexpr const char *kKWinFrontInterface = "org.wendrake.KWinFront";
inline constexpr const char *kKWinFrontPath = "/org/wendrake/KWinFront";

// The script's text: on start and on every change of the active window or of its caption it
// calls Window(key, caption, pid, resourceClass, x11Id, ownerKey) or NoWindow() on service's object at
// kKWinFrontPath. service is a unique bus name (":1.42"); nothing else is accepted.
std::optional<std::string> KWinFrontScript(std::string_view service);

// One report of the script as it arrived.
struct KWinWindowReport {
    std::string Key; // KWin's own id of the window
    std::string Title;
    std::string Pid;   // decimal
    std::string AppId; // resource class
    std::string X11Id; // decimal; "0" for a Wayland window
};

// The longest title and app id kept (in bytes, cut at a character boundary) and the longest key.
inline constexpr size_t kMaxReportedTitle = 1024;
inline constexpr size_t kMaxReportedAppId = 256;
inline constexpr size_t kMaxReportedKey = 64;

// The window a report describes, key left 0 for the caller to give; nothing when the report is
// malformed (an empty or overlong key). A pid or X id that is not a plain decimal in range reads
// as 0 (not told); overlong texts are cut.
std::optional<SourceWindow> WindowOfReport(const KWinWindowReport &report);

} // namespace wd
