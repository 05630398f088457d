// The desktop over X11 (EWMH window manager properties; input from the SYNC idle counter's alarms
// and XInput2 raw buttons, else XScreenSaver's idle time asked for), on a connection of its own. What windows
// show is cached and kept current by the server's events, so a tick costs one round trip while nothing
// changes. A window that vanishes between two requests reads as empty, never as an error.
#pragma once

#include "platform/desktop/desktop.h"

#include <chrono>
#include <memory>
#include <string>

namespace wd {

class X11Desktop final : public Desktop {
public:
    // displayName empty: $DISPLAY. Without a display every query answers "nothing". In a Wayland
    // session the display is Xwayland's, which sees X11 windows only.
    explicit X11Desktop(const std::string &displayName = {}, bool waylandSession = false);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    bool Connected() const;

    WindowId ForegroundWindow() override;
    std::vector<WindowId> TopLevelWindows() override;
    std::vector<WindowId> Children(WindowId w) override;
    WindowId Parent(WindowId w) override;
    WindowId Owner(WindowId w) override;
    std::string WindowText(WindowId w) override;
    std::string ClassName(WindowId w) override;
    uint32_t WindowProcessId(WindowId w) override;
    WindowKind Kind(WindowId w) override;
    bool IsVisible(WindowId w) override;
    bool IsEnabled(WindowId w) override;
    WindowRect Rect(WindowId w) override;
    bool TopLevelWindowWithTitleExists(std::string_view title) override;
    std::optional<uint64_t> IdleMilliseconds() override;
    MouseButtons ButtonsDown() override;
    // Idle time and buttons in one round trip. Safe beside the other calls: XCB serialises the
    // connection, and what it reads of ours is set once when the connection is made.
    InputSample SampleInput() override;
    // Where the server dates its events on this machine's monotonic clock and has the idle
    // counter and raw button events, input is learnt from events read with the others (nothing
    // is asked and nothing wakes while no input comes), complete up to kInputChangesLate ago.
    bool TakeInputChanges(InputChanges &changes) override;
    bool InputByEvents() const;
    DesktopSight Sight() override;
    // The snapshot reads the events that came, so the cache is current; until it ends, what is
    // cached is answered without asking the server. It takes the idle time from a sample taken
    // within kSampleFresh (then it asks nothing at all), else it asks in one round trip.
    void BeginSnapshot() override;
    void EndSnapshot() override;
    static constexpr std::chrono::milliseconds kSampleFresh{250};

    // Requests sent on the connection so far (this call sends one more): what the cost checks count.
    uint32_t RequestsSent();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace wd
