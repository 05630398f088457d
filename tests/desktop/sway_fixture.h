// A private sway session for desktop tests: sway headless (no GPU, no input devices) with
// Xwayland, run as the unprivileged account "nobody" (sway refuses root) with a session of its
// own; programs, input (wtype) and focus (swaymsg) go to it as the same user, so processes and
// runtime folders match. Everything started here is stopped by the destructor.
#pragma once

#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace wd::test {

class SwayFixture {
public:
    SwayFixture();
    ~SwayFixture();
    SwayFixture(const SwayFixture &) = delete;
    SwayFixture &operator=(const SwayFixture &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    uid_t User() const { return user_; }
    const TestSession &Session() const { return session_; }
    // The Xwayland display, ":N".
    const std::string &Display() const { return display_; }
    // A program's whole environment in this session: the session's, the Wayland and X displays,
    // sway's socket and the session's desktop variables, then overrides.
    std::map<std::string, std::string> Env(const std::map<std::string, std::string> &overrides = {}) const;
    // Starts a program of the session's user.
    bool Launch(ChildProcess &child, const std::vector<std::string> &argv,
                const std::map<std::string, std::string> &overrides = {}) const;
    // Runs a program of the session's user to its end; its output, nothing when it failed.
    std::optional<std::string> Run(const std::vector<std::string> &argv,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // A sway command through swaymsg; true when sway carried it out.
    bool Command(const std::string &command) const;
    // sway's tree of windows (swaymsg -t get_tree).
    std::string Tree() const;
    // Keys typed through the compositor's virtual keyboard (wtype).
    bool Type(const std::string &text) const;

private:
    uid_t user_;
    TestSession session_;
    ChildProcess sway_;
    std::string waylandDisplay_, display_, swaySocket_;
    std::string error_;
};

} // namespace wd::test
