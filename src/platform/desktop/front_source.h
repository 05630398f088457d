// What a Wayland desktop tells of the window in front and of idle time, each through a source of
// its own (a shell extension, a compositor script, a protocol). WaylandDesktop puts them together
// with the X11 desktop of Xwayland.
#pragma once

#include "platform/desktop/input_changes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd {

// A window as a source knows it.
struct SourceWindow {
    // The source's own id of the window, unique while the source lives; never 0.
    uint64_t Key = 0;
    std::string Title;
    std::string AppId;  // the app id, WM class or resource class
    uint32_t Pid = 0;   // 0 when the source does not tell it
    bool X11 = false;   // an Xwayland window
    uint32_t X11Id = 0; // its X window id when the source tells it, else 0
    // The Key of the window it belongs to (a dialog's main window); 0 when none or not told.
    uint64_t ParentKey = 0;
};

// The window in front. Called on the timer's main thread only.
class FrontSource {
public:
    virtual ~FrontSource() = default;
    // Takes in what arrived since the last call without waiting; called when a tick begins.
    virtual void Update() {}
    // Whether the source is there and answers (false: the Xwayland windows are all that is seen).
    virtual bool Answers() = 0;
    // The focused window as of the last Update; nothing when no window has the focus.
    virtual std::optional<SourceWindow> Front() = 0;
    // Whether the source tells the windows' processes (sway's IPC answering): a window it gives
    // none is then not matched by its app id.
    virtual bool TellsProcesses() { return false; }
    // When it does not answer: what the user can do about it, in a sentence or two; empty when
    // there is nothing.
    virtual std::string Advice() { return {}; }
    // The windows the source knows of, the one in front among them; by default that one only.
    virtual std::vector<SourceWindow> Windows() {
        std::optional<SourceWindow> f = Front();
        return f ? std::vector<SourceWindow>{*f} : std::vector<SourceWindow>{};
    }
};

// Milliseconds since the last keyboard or mouse input. Called from the input sampler's thread
// while the main thread runs: implementations are safe to call so.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Nothing when the source cannot tell (gone, or not answering).
    virtual std::optional<uint64_t> IdleMilliseconds() = 0;
    // A source told by notices keeps each stop and each input again it learnt, dated on the
    // monotonic clock, and moves them into changes here (from the main loop's thread); it answers
    // false while it cannot tell. One that can only be asked keeps none.
    virtual bool TellsChanges() const { return false; }
    virtual bool TakeInputChanges(std::vector<InputChange> &) { return false; }
};

} // namespace wd
