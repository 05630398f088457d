// The desktop as the timer sees it: windows with titles, owners, children and processes, the
// window in front, idle time and mouse buttons, and what of these it cannot learn. X11
// implementation in x11_desktop.h, scripted fake for tests in tests/support/. Thread ids are
// process ids on this platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// A window id; 0 means no window. X11 windows keep their X id (29 bits); a source that shows
// native Wayland windows gives them ids from kNativeWindowIdBase up.
using WindowId = uint64_t;
inline constexpr WindowId kNativeWindowIdBase = WindowId{1} << 32;
inline bool IsNativeWindowId(WindowId w) {
    return w >= kNativeWindowIdBase;
}

// Which windows in front a desktop can see. A window it cannot see reads as no window in front.
enum class FrontSight {
    Every,     // every window (an X11 session, or a Wayland session with a source of its own)
    X11Only,   // X11 windows only (Xwayland): a native Wayland window in front reads as none
    NoWindows, // none: no source for the window in front
};

// What the desktop can learn; the timer says what is missing.
struct DesktopSight {
    FrontSight Front = FrontSight::Every;
    bool IdleTime = true; // false: IdleMilliseconds() answers "unknown"
};

enum class WindowKind {
    Normal,  // an ordinary application or dialog window
    Tool,    // utility, tool bar, menu, splash, or a window that asks for no task-bar button
    Desktop, // the desktop background
    Dock,    // a panel or task bar
};

struct WindowRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Mouse buttons held at the moment of the query.
struct MouseButtons {
    bool Left = false, Middle = false, Right = false;
    bool Any() const { return Left || Middle || Right; }
};

// What the input sample reads ten times a second, asked for together. No idle time: the desktop
// cannot learn it, which never means input just now.
struct InputSample {
    std::optional<uint64_t> IdleMilliseconds = 0;
    MouseButtons Buttons;
};

struct InputChanges;

class Desktop {
public:
    virtual ~Desktop() = default;

    // The active window, else the top-level window holding the input focus; 0 when none or when
    // the window in front is one this desktop cannot see (a second in another program).
    virtual WindowId ForegroundWindow() = 0;
    // Managed top-level windows in stacking-list order (the window manager's client list).
    virtual std::vector<WindowId> TopLevelWindows() = 0;
    // Direct child windows in stacking order, bottom first.
    virtual std::vector<WindowId> Children(WindowId w) = 0;
    // For a child window its parent window; for a top-level window its owner (as a dialog's
    // parent is its owner); 0 for an unowned top-level window.
    virtual WindowId Parent(WindowId w) = 0;
    // The owner of a top-level window (transient-for); 0 when none.
    virtual WindowId Owner(WindowId w) = 0;
    // The title; empty when the window has none or is gone.
    virtual std::string WindowText(WindowId w) = 0;
    virtual std::string ClassName(WindowId w) = 0;
    // The local process showing the window; 0 when unknown, gone or on another host.
    virtual uint32_t WindowProcessId(WindowId w) = 0;
    virtual WindowKind Kind(WindowId w) = 0;
    virtual bool IsVisible(WindowId w) = 0;
    virtual bool IsEnabled(WindowId w) = 0;
    virtual WindowRect Rect(WindowId w) = 0;
    // A top-level window whose title equals title ignoring ASCII case exists.
    virtual bool TopLevelWindowWithTitleExists(std::string_view title) = 0;
    // Milliseconds since the last keyboard or mouse input; nothing when the desktop cannot tell.
    virtual std::optional<uint64_t> IdleMilliseconds() = 0;
    virtual MouseButtons ButtonsDown() = 0;
    // The input sampler asks this on a thread of its own while the tick asks the rest: an
    // implementation keeps it safe to call so.
    virtual InputSample SampleInput() { return {IdleMilliseconds(), ButtonsDown()}; }
    // A desktop that learns input by events moves the changes learnt since the last call into
    // changes (appended), with the moment up to which they are complete, and answers true; one that
    // can only be asked answers false and its input is sampled by asking.
    virtual bool TakeInputChanges(InputChanges &) { return false; }
    // What this desktop can see, as of now.
    virtual DesktopSight Sight() { return {}; }
    // When Sight() does not see every window in front: what the user can do so that it does, in a
    // sentence or two; empty when there is nothing.
    virtual std::string FrontAdvice() { return {}; }

    // Between these two calls the answers describe the desktop as it was when the snapshot began
    // (a tick sees one moment, as it reads the clock once); outside, every answer is current.
    // Snapshots nest; only the outermost counts.
    virtual void BeginSnapshot() {}
    virtual void EndSnapshot() {}
};

// A snapshot for the length of a scope.
class DesktopSnapshot {
public:
    explicit DesktopSnapshot(Desktop &desktop) : desktop_(&desktop) { desktop_->BeginSnapshot(); }
    ~DesktopSnapshot() { desktop_->EndSnapshot(); }
    DesktopSnapshot(const DesktopSnapshot &) = delete;
    DesktopSnapshot &operator=(const DesktopSnapshot &) = delete;

private:
    Desktop *desktop_;
};

// Desktop and dock windows are the "desktop or task bar" of the timer's rules.
inline bool IsDesktopOrDock(WindowKind kind) {
    return kind == WindowKind::Desktop || kind == WindowKind::Dock;
}

} // namespace wd
