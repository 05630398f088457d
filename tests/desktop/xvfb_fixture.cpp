/*
 * Test support for desktop programs: it starts a private Xvfb server and, if asked, a window
 * manager as child processes, then hands out an environment with DISPLAY set so tests can launch
 * programs against that server. ChildProcess wraps fork and execve with pipes to the child's stdin
 * and stdout, and puts the child in its own process group so that Stop can signal the whole group.
 * ReadLine keeps partial output between calls. The XvfbFixture constructor runs its steps in order
 * under one shared deadline: check the session, start Xvfb, read the display number, start the
 * window manager and wait until it manages a probe window. It stops at the first failure and
 * stores it in error_.
 */
#include "desktop/xvfb_fixture.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace wd::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to zero so that a passed deadline makes poll return at once, because poll treats a
// negative timeout as waiting forever.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// The window is in the window manager's client list, or (for one that keeps none) carries the
// WM_STATE the window manager puts on the windows it manages.
bool Managed(Display *dpy, Window w) {
    // Only the presence of at least one WM_STATE item counts; its contents are not inspected.
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom stateType = 0;
    int stateFormat = 0;
    unsigned long stateItems = 0, stateAfter = 0;
    unsigned char *state = nullptr;
    const bool hasState = XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &stateType, &stateFormat,
                                             &stateItems, &stateAfter, &state) == Success &&
                          state && stateItems > 0;
    if (state)
        XFree(state);
    if (hasState)
        return true;
    Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    bool found = false;
    // At most 4096 entries of the root's client list are read, so a window listed beyond that is
    // not found. Xlib returns format-32 items as unsigned longs, which is why the cast below
    // matches.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                           &n, &after, &data) == Success &&
        data && format == 32) {
        auto *items = reinterpret_cast<unsigned long *>(data);
        for (unsigned long i = 0; i < n; ++i)
            found = found || items[i] == w;
    }
    if (data)
        XFree(data);
    return found;
}

// True once the window manager manages new windows: a probe window mapped now shows up in its
// client list or is marked managed. (A window mapped while openbox is still starting can be left
// unmanaged.)
bool WindowManagerReady(const std::string &display) {
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    // XSync flushes the map request so the window manager can see the probe before polling starts.
    Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    // This polls for up to 500 ms with WaitUntil's default step. The probe is destroyed either
    // way, and the caller retries with a fresh probe until its own deadline.
    bool managed = WaitUntil([&] { return Managed(dpy, probe); }, std::chrono::milliseconds(500));
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return managed;
}

} // namespace

// Only PATH and the sanitizer options are inherited from this process; everything else comes from
// env. An entry in env wins on a clash, so env {PATH: "/x"} replaces the inherited PATH.
std::map<std::string, std::string> ChildEnvironment(const std::map<std::string, std::string> &env) {
    std::map<std::string, std::string> all;
    // How the tests are run, not where: the programs are found and checked the same way.
    for (const char *name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char *value = std::getenv(name))
            all[name] = value;
    }
    for (const auto &[name, value] : env)
        all[name] = value;
    return all;
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept {
    *this = std::move(other);
}

// Any child this object already owns is stopped first. Other is left with -1 handles so that a
// later Stop on it does nothing.
ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
    if (this != &other) {
        Stop();
        pid_ = std::exchange(other.pid_, -1);
        in_ = std::exchange(other.in_, -1);
        out_ = std::exchange(other.out_, -1);
        buffer_ = std::move(other.buffer_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool ChildProcess::Start(const std::vector<std::string> &argv,
                         const std::map<std::string, std::string> &env) {
    // Stopping first and clearing stale output and errors lets one object be started again.
    Stop();
    error_.clear();
    buffer_.clear();
    if (argv.empty()) {
        error_ = "no program";
        return false;
    }
    std::string program = argv[0];
    // A bare name is looked up in the child's PATH (env's if given, else ours), and the first
    // executable match wins. With no match the bare name goes to execve, which fails, and the
    // child exits with 127.
    if (program.find('/') == std::string::npos) {
        const char *ownPath = std::getenv("PATH");
        std::string searchPath = env.count("PATH") ? env.at("PATH") : ownPath ? ownPath : "";
        for (const std::string &folder : SplitFields(searchPath, ':'))
            if (!folder.empty() && access(JoinPath(folder, argv[0]).c_str(), X_OK) == 0) {
                program = JoinPath(folder, argv[0]);
                break;
            }
    }
    // Everything is prepared before fork: the child only calls async-signal-safe functions.
    std::vector<std::string> envStrings;
    for (const auto &[k, v] : ChildEnvironment(env))
        envStrings.push_back(k + "=" + v);
    // These pointers into envStrings and argvCopy stay valid because neither vector is resized
    // afterwards.
    std::vector<char *> envp, args;
    for (std::string &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string &s : argvCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    int inPipe[2], outPipe[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program, except the two copied onto fds 0
    // and 1, since dup2 clears close-on-exec on the new descriptor.
    if (pipe2(inPipe, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        close(inPipe[0]);
        close(inPipe[1]);
        return false;
    }
    // The parent's pid is taken before fork so the child can tell whether the parent died before
    // PDEATHSIG was armed; in that case getppid differs and the child exits.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        error_ = std::strerror(errno);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        // The child leads its own group, with group id equal to its pid, so kill(-pid) also
        // reaches the programs it starts. The parent calls setpgid as well, so the group exists
        // whichever side runs first.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
        if (getppid() != parent)
            _exit(127);
        dup2(inPipe[0], STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        execve(program.c_str(), args.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
    // Closing the parent's copy of the child's stdout end lets read see end-of-file once the child
    // and its descendants exit.
    close(inPipe[0]);
    close(outPipe[1]);
    pid_ = pid;
    in_ = inPipe[1];
    out_ = outPipe[0];
    return true;
}

// This is a non-blocking check. An exited child is reaped and its pid forgotten, but the pipes
// stay open so buffered output can still be read.
bool ChildProcess::Running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        pid_ = -1;
        return false;
    }
    return r == 0;
}

// The loop writes until every byte is sent and retries on EINTR. It blocks if the child stops
// reading and the pipe fills.
bool ChildProcess::WriteLine(const std::string &line) {
    if (in_ < 0)
        return false;
    std::string data = line + "\n";
    const char *p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(in_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The line is returned without its newline. Otherwise the method polls and reads up to 4096 bytes
// per round until a newline, the deadline, end-of-file or an error. A trailing fragment without a
// newline stays in buffer_ and is not returned at end-of-file.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0)
            return std::nullopt;
        pollfd pfd{out_, POLLIN, 0};
        int r = poll(&pfd, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return std::nullopt;
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

// Checks every 10 ms. On exit it closes the pipes and returns the raw wait status, to be decoded
// with WIFEXITED and related macros; ECHILD ends the wait with status 0. On timeout it returns
// nullopt and leaves the child running.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return std::nullopt;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            pid_ = -1;
            CloseFds();
            return status;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// SIGTERM goes to the whole group first, then after the grace period SIGKILL, followed by up to 5
// s more of waiting.
void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        if (!Wait(grace)) {
            kill(-pid_, SIGKILL);
            Wait(std::chrono::milliseconds(5000));
        }
    }
    CloseFds();
    pid_ = -1;
}

void ChildProcess::CloseFds() {
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
    in_ = out_ = -1;
}

XvfbFixture::XvfbFixture(Options options) : session_(options.session) {
    auto deadline = Clock::now() + options.timeout;
    if (!session_.Ok()) {
        error_ = session_.Error();
        return;
    }
    const char *xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) {
        error_ = "Xvfb is not installed";
        return;
    }
    // Xvfb writes the display number to standard output (fd 1 here) once it accepts clients.
    std::vector<std::string> argv = {xvfb,  "-displayfd", "1", "-nolisten",
                                     "tcp", "-screen",    "0", options.screen};
    argv.insert(argv.end(), options.serverArgs.begin(), options.serverArgs.end());
    // With unshare, Xvfb runs in a new time namespace whose monotonic clock is shifted by the
    // count, which unshare reads as seconds. --fork is needed because the namespace applies to
    // children, and --kill-child ends Xvfb when unshare dies.
    if (options.serverClockAhead.count() != 0)
        argv.insert(argv.begin(),
                    {"/usr/bin/unshare", "--time", "--monotonic",
                     std::to_string(options.serverClockAhead.count()), "--fork", "--kill-child"});
    if (!xvfb_.Start(argv, session_.Env())) {
        error_ = "cannot start Xvfb: " + xvfb_.Error();
        return;
    }
    // Xvfb's first output line is the display number, for example "99", which becomes ":99".
    auto number = xvfb_.ReadLine(std::chrono::milliseconds(RemainingMs(deadline)));
    if (!number || number->empty()) {
        error_ = "Xvfb did not report a display";
        xvfb_.Stop();
        return;
    }
    display_ = ":" + *number;
    // Without a window manager the fixture is ready as soon as the display is known.
    if (!options.windowManager)
        return;
    const std::vector<std::string> wm = options.windowManagerCommand.empty()
                                            ? std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}
                                            : options.windowManagerCommand;
    if (access(wm.front().c_str(), X_OK) != 0) {
        error_ = wm.front() + " is not installed";
        return;
    }
    // Launch supplies Env(), so the window manager connects to this server through DISPLAY.
    if (!Launch(wm_, wm)) {
        error_ = "cannot start " + wm.front() + ": " + wm_.Error();
        return;
    }
    // Each attempt opens a new connection and a new probe window until the shared deadline runs
    // out.
    if (!WaitUntil([&] { return WindowManagerReady(display_); },
                   std::chrono::milliseconds(RemainingMs(deadline)))) {
        error_ = wm.front() + " did not start on " + display_;
    }
}

XvfbFixture::~XvfbFixture() {
    // The window manager is stopped before the server it is connected to.
    wm_.Stop();
    xvfb_.Stop();
}

std::map<std::string, std::string>
XvfbFixture::Env(const std::map<std::string, std::string> &overrides) const {
    std::map<std::string, std::string> env = session_.Env(overrides);
    // DISPLAY is set after the overrides are applied, so an override cannot redirect it.
    env["DISPLAY"] = display_;
    return env;
}

bool XvfbFixture::Launch(ChildProcess &child, const std::vector<std::string> &argv,
                         const std::map<std::string, std::string> &overrides) const {
    return child.Start(argv, Env(overrides));
}

// Returns the program's first stdout line, or an empty string if it cannot start or prints nothing
// within 5 s. It then waits up to 5 s for the program to exit.
std::string XvfbFixture::FirstLine(const std::vector<std::string> &argv) const {
    ChildProcess p;
    if (!Launch(p, argv))
        return {};
    std::string line = p.ReadLine(std::chrono::milliseconds(5000)).value_or("");
    p.Wait(std::chrono::milliseconds(5000));
    return line;
}

std::vector<std::string> TwmCommand(const std::string &folder) {
    const std::string rc = folder + "/twmrc";
    // If the file cannot be opened, the command is still returned and points at a missing file.
    if (FILE *f = std::fopen(rc.c_str(), "w")) {
        // The server's built-in font: twm ends when its default fonts are missing.
        std::fputs("RandomPlacement\nUsePPosition \"on\"\n", f);
        for (const char *font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            std::fprintf(f, "%s \"fixed\"\n", font);
        std::fclose(f);
    }
    return {"/usr/bin/twm", "-f", rc};
}

// cond is checked before any sleep, so it runs at least once even with a zero timeout. The total
// time can exceed timeout by one step plus one call of cond.
bool WaitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

// Copies with overwrite and sets mode 0750, returning the new path, for example "/tmp/x/app" for
// folder "/tmp/x" and name "app". Any failure returns an empty string.
std::string CopyExecutable(const std::string &from, const std::string &folder, const std::string &name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path to = fs::path(folder) / name;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return {};
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
    return ec ? std::string() : to.string();
}

std::string BinFolder() {
    // The test programs are built beside the programs they start.
    const char *bin = std::getenv("WENDRAKE_BIN");
    // The environment variable takes precedence; without it, the folder of the running test
    // program is used.
    return bin ? bin : ProgramFolder();
}

void EnsureGuiApp() {
    // Only one QApplication is created per process. An existing QT_QPA_PLATFORM is kept, and
    // otherwise the offscreen platform is chosen.
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // argc and argv are static because QApplication keeps references to them for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "test_desktop";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
}

} // namespace wd::test
