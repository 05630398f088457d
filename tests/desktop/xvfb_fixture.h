// A private desktop for desktop tests: a session of its own (folders and buses), Xvfb started with
// -displayfd and, on request, the openbox window manager; plus child processes with pipes,
// time-outs and an environment made only of what the test names. Everything started here is
// stopped by the destructors, and dies with the test process if that ends early.
#pragma once

#include "desktop/test_session.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wd::test {

// The whole environment a child gets: env plus the test runner's PATH and sanitizer options.
// Nothing else of this process's environment is passed on.
std::map<std::string, std::string> ChildEnvironment(const std::map<std::string, std::string> &env);

// A child process in its own process group, with its standard input and output as pipes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv[0] with ChildEnvironment(env); a bare name is looked up on the PATH the child
    // gets, as a shell does, and stays its argv[0]. Error() tells why not.
    bool Start(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env = {});
    bool Running();
    pid_t Pid() const { return pid_; }
    const std::string &Error() const { return error_; }

    bool WriteLine(const std::string &line);
    // The next line of its standard output without the newline; nullopt at the end or after timeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Waits for the exit; its status (as waitpid gives it), or nullopt after timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // SIGTERM to the process group, SIGKILL after a grace period; reaps the process.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    void CloseFds();

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::string error_;
};

class XvfbFixture {
public:
    struct Options {
        bool windowManager = true;                     // openbox, unless named below
        std::vector<std::string> windowManagerCommand; // another window manager and its arguments
        std::chrono::milliseconds timeout{15000};
        std::string screen = "1024x768x24";
        std::vector<std::string> serverArgs; // more arguments of Xvfb ("-extension", "MIT-SCREEN-SAVER")
        // Xvfb's monotonic clock this far ahead of ours (a time namespace of its own), as a
        // display on another host would date its events.
        std::chrono::seconds serverClockAhead{0};
        TestSession::Options session;
    };
    XvfbFixture() : XvfbFixture(Options{}) {}
    explicit XvfbFixture(Options options);
    ~XvfbFixture();
    XvfbFixture(const XvfbFixture &) = delete;
    XvfbFixture &operator=(const XvfbFixture &) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string &Error() const { return error_; }
    // ":N"
    const std::string &Display() const { return display_; }
    const TestSession &Session() const { return session_; }
    // The whole environment of a program on this display: the session's, overrides, DISPLAY.
    std::map<std::string, std::string> Env(const std::map<std::string, std::string> &overrides = {}) const;
    // Starts a program on this display with Env(overrides).
    bool Launch(ChildProcess &child, const std::vector<std::string> &argv,
                const std::map<std::string, std::string> &overrides = {}) const;
    // Runs a helper program on this display; the first line it printed (empty when none came
    // within five seconds), after it ended.
    std::string FirstLine(const std::vector<std::string> &argv) const;

private:
    TestSession session_; // outlives the programs
    ChildProcess xvfb_, wm_;
    std::string display_;
    std::string error_;
};

// twm, which keeps no client list and sets no active window, placing windows without asking;
// its settings file is written to folder.
std::vector<std::string> TwmCommand(const std::string &folder);

// Polls cond every step until it holds or the timeout passes; true when it held.
bool WaitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

// Copies the file to folder/name with the execute bits (a symlink would not change the program
// id, as /proc/PID/exe resolves links). Returns the new path, empty on failure.
std::string CopyExecutable(const std::string &from, const std::string &folder, const std::string &name);

// The folder of the project's built programs: WENDRAKE_BIN if set, else the test program's own.
std::string BinFolder();

// One QApplication for the whole test program, so tests that show widgets and tests that only
// run an event loop share it; on the offscreen platform unless one is named.
void EnsureGuiApp();

} // namespace wd::test
