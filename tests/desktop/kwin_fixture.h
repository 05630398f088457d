// A private KDE Plasma compositor for desktop tests: a copy of kwin_wayland (without the file
// capabilities the packaged binary carries, which some containers refuse) on a virtual screen
// with Xwayland, in a session of its own (runtime folder, session bus, home). Windows are made
// active through KWin scripts; input goes through KWin's fake-input protocol, which this
// compositor alone is let to offer without asking.
#pragma once

#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace wd::test {

class KWinFixture {
public:
    KWinFixture();
    ~KWinFixture();
    KWinFixture(const KWinFixture &) = delete;
    KWinFixture &operator=(const KWinFixture &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    const TestSession &Session() const { return session_; }
    // Xwayland's display, ":N".
    const std::string &Display() const { return display_; }
    // A program's whole environment in this Plasma session (XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP,
    // WAYLAND_DISPLAY and DISPLAY set), with overrides.
    std::map<std::string, std::string> Env(const std::map<std::string, std::string> &overrides = {}) const;
    bool Launch(ChildProcess &child, const std::vector<std::string> &argv,
                const std::map<std::string, std::string> &overrides = {}) const;
    // Makes the first window whose caption holds text the active one; true once KWin says it is.
    bool Activate(const std::string &text);
    // The active window's caption as KWin tells it; empty when none is active.
    std::string ActiveCaption();
    // Moves the pointer by a few pixels and back, through the compositor; false when KWin did
    // not offer the fake input.
    bool Nudge();
    // Presses and releases a key (a Linux key code: 24 is O, 29 left Ctrl) through the compositor,
    // with the keys held down meanwhile; false when KWin did not offer the fake keyboard.
    bool Key(uint32_t key, const std::vector<uint32_t> &held = {});
    // What KWin wrote to its standard error (its scripts' print() among it).
    std::string Log() const;

private:
    // Loads a script of that text into KWin, runs it and unloads it; the lines it printed.
    std::string RunScript(const std::string &text);
    bool ConnectFakeInput();

    TestSession session_;
    ChildProcess kwin_;
    std::string display_, logFile_;
    std::string error_;
    int scripts_ = 0;
    wl_display *wayland_ = nullptr;
    wl_registry *registry_ = nullptr;
    org_kde_kwin_fake_input *fakeInput_ = nullptr;
};

} // namespace wd::test
