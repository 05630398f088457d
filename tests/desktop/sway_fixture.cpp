/*
 * Starts sway headless as the nobody account inside a test session. It then finds sway's IPC
 * socket and its Wayland and X display names, and waits until Xwayland answers; the first failure
 * is stored in error_ and ends setup. Launch, Run, Command, Tree and Type all start programs as
 * that user. Env builds their environment from the session's variables, then sway's displays,
 * socket and desktop variables, then the caller's overrides. Command, Tree and Type are Run calls
 * to swaymsg or wtype. The destructor stops sway and kills its process group.
 */
#include "desktop/sway_fixture.h"

#include "platform/text/text.h"

#include <csignal>
#include <filesystem>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd::test {

namespace {

using namespace std::chrono_literals;

uid_t NobodyUid() {
    const passwd *p = getpwnam("nobody");
    // Without a nobody account, uid 65534 is used.
    return p ? p->pw_uid : 65534;
}

// sway's IPC socket in the session's runtime folder, empty until there is one.
std::string SwaySocketIn(const std::string &runtimeFolder) {
    std::error_code ec;
    // An unreadable folder sets ec instead of throwing, so it yields an empty result. The first
    // entry named sway-ipc.*.sock is taken.
    for (const auto &entry : std::filesystem::directory_iterator(runtimeFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("sway-ipc.") && name.ends_with(".sock"))
            return entry.path().string();
    }
    return {};
}

} // namespace

// Each failed step below sets error_ and returns, so Ok() is false and the later steps never run.
SwayFixture::SwayFixture() : user_(NobodyUid()), session_(TestSession::Options{false, NobodyUid()}) {
    if (!session_.Ok()) {
        error_ = session_.Error();
        return;
    }
    for (const char *program : {"/usr/bin/sway", "/usr/bin/swaymsg", "/usr/bin/wtype", "/usr/bin/Xwayland"})
        if (access(program, X_OK) != 0) {
            error_ = std::string(program) + " is not installed";
            return;
        }
    // Xwayland from the start, one output of the size the layouts are made for.
    const std::string config = session_.Folder("sway.conf");
    WriteTextFile(config, "xwayland force\noutput HEADLESS-1 resolution 1366x768\n");
    const std::string log = session_.Folder("sway.log");
    // The empty log and the config are handed to sway's user, so sway can read and write them.
    WriteTextFile(log, "");
    if (!GiveTree(config, user_) || !GiveTree(log, user_)) {
        error_ = "cannot give sway's files to its user";
        return;
    }
    const std::map<std::string, std::string> env = session_.Env(
        {{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}});
    // The config and log paths arrive as $0 and $1, so paths with spaces stay whole. exec makes
    // sway take the shell's place, so sway_ tracks sway itself.
    if (!sway_.Start(AsUser(user_, {"/bin/sh", "-c", "exec /usr/bin/sway -c \"$0\" 2>\"$1\"", config, log}),
                     env)) {
        error_ = "cannot start sway: " + sway_.Error();
        return;
    }
    const std::string runtime = session_.Env().at("XDG_RUNTIME_DIR");
    // The loop stops early if sway exits; the empty socket check then tells that exit apart from
    // success.
    if (!WaitUntil([&] { return !(swaySocket_ = SwaySocketIn(runtime)).empty() || !sway_.Running(); }, 30s,
                   50ms) ||
        swaySocket_.empty()) {
        error_ = "sway did not start: " + ReadTextFile(log);
        return;
    }
    // sway tells its programs both displays.
    const std::string displays = session_.Folder("displays");
    // sway's exec runs echo in sway's own environment, so the file receives the display names sway
    // gives its programs. The wait is for the newline that ends the write.
    if (!Command("exec echo \"$WAYLAND_DISPLAY $DISPLAY\" > '" + displays + "'") ||
        !WaitUntil([&] { return ReadTextFile(displays).find('\n') != std::string::npos; }, 20s, 50ms)) {
        error_ = "sway did not tell its displays: " + ReadTextFile(log);
        return;
    }
    const std::vector<std::string> names = SplitFields(Trim(ReadTextFile(displays)), ' ');
    // An empty second name means DISPLAY was unset, so there is no Xwayland.
    if (names.size() != 2 || names[1].empty()) {
        error_ = "sway runs no Xwayland: " + ReadTextFile(displays);
        return;
    }
    waylandDisplay_ = names[0];
    display_ = names[1];
    if (!WaitUntil(
            [&] {
                // xdpyinfo exiting with 0 within 5 s counts as Xwayland answering.
                return Run({"/usr/bin/xdpyinfo", "-display", display_}, 5s).has_value();
            },
            30s, 200ms))
        error_ = "Xwayland does not answer on " + display_ + ": " + ReadTextFile(log);
}

SwayFixture::~SwayFixture() {
    // sway's helpers (the process that waits for Xwayland, and Xwayland) may outlive a SIGTERM
    // that sway itself obeys: its whole group goes.
    const pid_t group = sway_.Pid();
    sway_.Stop();
    if (group > 0)
        kill(-group, SIGKILL);
}

std::map<std::string, std::string>
SwayFixture::Env(const std::map<std::string, std::string> &overrides) const {
    std::map<std::string, std::string> env = session_.Env({{"WAYLAND_DISPLAY", waylandDisplay_},
                                                           {"DISPLAY", display_},
                                                           {"SWAYSOCK", swaySocket_},
                                                           {"XDG_SESSION_TYPE", "wayland"},
                                                           {"XDG_CURRENT_DESKTOP", "sway"}});
    // Overrides replace the fixture's own values. For example, SWAYSOCK set to "" hides the
    // socket.
    for (const auto &[name, value] : overrides)
        env[name] = value;
    return env;
}

bool SwayFixture::Launch(ChildProcess &child, const std::vector<std::string> &argv,
                         const std::map<std::string, std::string> &overrides) const {
    return child.Start(AsUser(user_, argv), Env(overrides));
}

std::optional<std::string> SwayFixture::Run(const std::vector<std::string> &argv,
                                            std::chrono::milliseconds timeout) const {
    ChildProcess p;
    if (!Launch(p, argv))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out;
    // Each ReadLine gets only the time left before one shared deadline. With a 10 s timeout and 7
    // s spent reading, 3 s remain. The loop ends when no line comes.
    while (std::optional<std::string> line = p.ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(
               deadline - std::chrono::steady_clock::now())))
        out += *line + "\n";
    const std::optional<int> status = p.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(100ms))));
    // A signal or a nonzero exit discards everything that was read.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return std::nullopt;
    return out;
}

bool SwayFixture::Command(const std::string &command) const {
    const std::optional<std::string> said = Run({"/usr/bin/swaymsg", command});
    // The command counts as carried out only if the reply shows a success of true and no success
    // of false.
    return said && said->find("\"success\": true") != std::string::npos &&
           said->find("\"success\": false") == std::string::npos;
}

std::string SwayFixture::Tree() const {
    // An empty string means swaymsg failed.
    return Run({"/usr/bin/swaymsg", "-t", "get_tree"}).value_or("");
}

bool SwayFixture::Type(const std::string &text) const {
    return Run({"/usr/bin/wtype", text}).has_value();
}

} // namespace wd::test
