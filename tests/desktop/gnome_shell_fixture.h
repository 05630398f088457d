// GNOME Shell on Wayland for desktop tests, headless, in a session of its own: a private system
// bus with the logind stand-in, a session bus with dconf's service, GNOME Shell with a virtual
// monitor of 1366x768 and Xwayland, and keys pressed through mutter's remote desktop (they reach
// X11 and Wayland windows alike, and the idle monitor). On request the project's own install
// (`cmake --install` into the session's ~/.local) puts the shell extension in place and turns it
// on before the shell starts, as at a log-in after the install. Everything started here is stopped
// by the destructor.
#pragma once

#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"
#include "platform/desktop/front_source.h"

#include <QDBusConnection>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wd::test {

class GnomeShellFixture {
public:
    struct Options {
        bool installFirst = true; // the install runs before the shell starts
        std::chrono::milliseconds timeout{120000};
    };
    GnomeShellFixture() : GnomeShellFixture(Options{}) {}
    explicit GnomeShellFixture(Options options);
    ~GnomeShellFixture();
    GnomeShellFixture(const GnomeShellFixture &) = delete;
    GnomeShellFixture &operator=(const GnomeShellFixture &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    const TestSession &Session() const { return session_; }
    // The whole environment of a program in this GNOME session: the session's, the Wayland and
    // X displays, the session's kind and desktop, and overrides.
    std::map<std::string, std::string> Env(const std::map<std::string, std::string> &overrides = {}) const;
    bool Launch(ChildProcess &child, const std::vector<std::string> &argv,
                const std::map<std::string, std::string> &overrides = {}) const;
    // Installs the programs of this build into the session's ~/.local as a user does; what the
    // install printed when it failed, else empty.
    std::string Install() const;
    // What GNOME Shell printed so far.
    std::string ShellLog() const;

    // Presses and releases a key (an X keysym: 0xff1b is Escape) through the remote desktop, with
    // the keys held down meanwhile (0xffe9: Alt).
    bool Key(uint32_t keysym, const std::vector<uint32_t> &held = {});
    // The window the extension says has the focus; nothing when none has or it does not answer.
    std::optional<SourceWindow> Focus();
    // GNOME Shell's word on whether its overview is shown; nothing when it does not answer.
    std::optional<bool> OverviewActive();
    // Waits until the extension says a window titled so has the focus and no overview covers it
    // (at log-on the shell shows the overview over a new window it gave the focus).
    bool WaitForFocus(const std::string &title, std::chrono::milliseconds timeout);

private:
    bool Send(uint32_t keysym, bool pressed);
    bool WaitForName(const char *name, std::chrono::steady_clock::time_point deadline);

    TestSession session_;
    ChildProcess logind_, dconf_, shell_;
    std::string display_, wayland_, xauthority_;
    std::string connectionName_;
    std::optional<QDBusConnection> bus_;
    std::string remoteSession_;
    std::string error_;
};

} // namespace wd::test
