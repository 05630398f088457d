#include "platform/desktop/kwin_script.h"

#include "platform/text/text.h"

#include <limits>

namespace wd {

namespace {

// Plasma 5 names the active window a client (workspace.activeClient, clientActivated), Plasma 6 a
// window (activeWindow, windowActivated, windowRemoved). An X11 window has a windowId; a Wayland
// one has none. A dialog names the window it belongs to (transientFor). A window that closes is
// told, as the timer keeps the windows it was told of.
constexpr const char *kScript =
    R"JS(// Reports the active window to the Wendrake timer that loaded this script.
(function () {
    var service = "@SERVICE@";
    var path = "@PATH@";
    var face = "@INTERFACE@";
    var watched = null;
    function text(v) {
        return v === undefined || v === null ? "" : String(v);
    }
    function report(w) {
        if (!w) {
            callDBus(service, path, face, "NoWindow");
            return;
        }
        var xid = typeof w.windowId === "number" && w.windowId > 0 ? w.windowId : 0;
        var owner = w.transientFor ? text(w.transientFor.internalId) : "";
        callDBus(service, path, face, "Window", text(w.internalId), text(w.caption), text(w.pid),
                 text(w.resourceClass), String(xid), owner);
    }
    function captionChanged() {
        report(watched);
    }
    function activated(w) {
        if (watched) {
            try {
                watched.captionChanged.disconnect(captionChanged);
            } catch (e) {
            }
        }
        watched = w || null;
        if (watched)
            watched.captionChanged.connect(captionChanged);
        report(watched);
    }
    function removed(w) {
        if (w)
            callDBus(service, path, face, "Closed", text(w.internalId));
    }
    if (workspace.windowActivated) {
        workspace.windowActivated.connect(activated);
        workspace.windowRemoved.connect(removed);
    } else {
        workspace.clientActivated.connect(activated);
        workspace.clientRemoved.connect(removed);
    }
    activated(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
})();
)JS";

bool IsUniqueBusName(std::string_view name) {
    if (name.size() < 2 || name.size() > 255 || name[0] != ':')
        return false;
    for (char c : name.substr(1))
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

// A plain decimal that fits 32 bits, else 0.
uint32_t DecimalOrZero(std::string_view s) {
    if (!IsDigits(s) || s.size() > 10)
        return 0;
    long long v = 0;
    if (!TryStrToInt(s, v) || v < 0 || v > std::numeric_limits<uint32_t>::max())
        return 0;
    return static_cast<uint32_t>(v);
}

} // namespace

std::optional<std::string> KWinFrontScript(std::string_view service) {
    if (!IsUniqueBusName(service))
        return std::nullopt;
    std::string script = ReplaceAll("@SERVICE@", service, kScript);
    script = ReplaceAll("@PATH@", kKWinFrontPath, script);
    return ReplaceAll("@INTERFACE@", kKWinFrontInterface, script);
}

std::optional<SourceWindow> WindowOfReport(const KWinWindowReport &report) {
    if (report.Key.empty() || report.Key.size() > kMaxReportedKey)
        return std::nullopt;
    SourceWindow w;
    w.Title = std::string(Utf8Prefix(report.Title, kMaxReportedTitle));
    w.AppId = std::string(Utf8Prefix(report.AppId, kMaxReportedAppId));
    w.Pid = DecimalOrZero(report.Pid);
    w.X11Id = DecimalOrZero(report.X11Id);
    w.X11 = w.X11Id != 0;
    return w;
}

} // namespace wd
