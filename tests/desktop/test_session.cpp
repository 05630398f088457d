/*
 * Builds a test's private desktop session: PrivateSessionEnv over a temporary folder gives the
 * base variables, TMPDIR and LANG are added, then a session bus and, if asked, a system bus are
 * started as dbus-daemon processes. When the session is for another user, GiveTree first hands
 * that user every folder, and AsUser wraps each daemon's command so it runs as that user. Errors
 * go to error_ and the constructor carries on, so a caller must check Ok().
 */
#include "desktop/test_session.h"

#include "desktop/xvfb_fixture.h"

#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace wd::test {

namespace {

// A bus that anyone of this user may use for anything, listening in folder; no services are
// started on demand, so nothing of the machine's own joins it.
std::string BusConfig(const std::string &type, const std::string &folder) {
    // Listening on unix:dir puts the bus socket inside the given folder, and the default policy
    // allows any send, ownership or eavesdropping.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>" +
           type + "</type>\n  <listen>unix:dir=" + folder +
           "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// Starts dbus-daemon as user for a bus of type in folder; its address, empty with error set on
// failure.
std::string StartBus(ChildProcess &daemon, const std::string &type, const std::string &folder, uid_t user,
                     std::string &error) {
    std::filesystem::create_directories(folder);
    const std::string config = folder + "/bus.conf";
    WriteTextFile(config, BusConfig(type, folder));
    // The daemon runs as the user and writes its socket into this folder, so the folder must be
    // that user's before the daemon starts.
    if (user != 0 && !GiveTree(folder, user)) {
        error = "cannot give " + folder + " to the session's user";
        return {};
    }
    if (!daemon.Start(AsUser(
            user, {"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}))) {
        error = "cannot start the " + type + " bus: " + daemon.Error();
        return {};
    }
    // --print-address=1 makes the daemon write its address as the first line on standard output;
    // no line within 15 s leaves the address empty.
    std::string address = daemon.ReadLine(std::chrono::seconds(15)).value_or("");
    if (address.empty())
        error = "the " + type + " bus gave no address";
    return address;
}

// The user's primary group.
gid_t GroupOf(uid_t user) {
    const passwd *p = getpwuid(user);
    // When the account has no password entry, the uid is used as the group id.
    return p ? p->pw_gid : static_cast<gid_t>(user);
}

} // namespace

std::vector<std::string> AsUser(uid_t user, const std::vector<std::string> &argv) {
    if (user == 0)
        return argv;
    // --clear-groups drops every supplementary group, --pdeathsig=KILL ends the program when its
    // parent dies, and "--" stops setpriv reading argv's own dashes as options.
    std::vector<std::string> out = {"/usr/bin/setpriv",
                                    "--reuid=" + std::to_string(user),
                                    "--regid=" + std::to_string(GroupOf(user)),
                                    "--clear-groups",
                                    "--pdeathsig=KILL",
                                    "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

bool GiveTree(const std::string &folder, uid_t user) {
    namespace fs = std::filesystem;
    const gid_t group = GroupOf(user);
    std::error_code ec;
    // lchown changes a symbolic link itself, and the symlink_status test keeps a link to a folder
    // from being walked into.
    bool ok = lchown(folder.c_str(), user, group) == 0;
    if (!fs::is_directory(fs::symlink_status(folder)))
        return ok;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        ok = lchown(it->path().c_str(), user, group) == 0 && ok;
    return ok && !ec;
}

TestSession::TestSession(Options options)
    : sessionBus_(std::make_unique<ChildProcess>()), systemBus_(std::make_unique<ChildProcess>()),
      env_(PrivateSessionEnv(root_.Path())) {
    env_["TMPDIR"] = root_.File("tmp");
    std::filesystem::create_directories(env_["TMPDIR"]);
    env_["LANG"] = "C.UTF-8";
    // A failure here does not stop the buses from being started.
    if (options.user != 0 && !GiveTree(root_.Path(), options.user))
        error_ = "cannot give the session's folders to its user";
    std::string address = StartBus(*sessionBus_, "session", root_.File("session-bus"), options.user, error_);
    if (!address.empty())
        env_["DBUS_SESSION_BUS_ADDRESS"] = address;
    // The system bus is tried only while nothing has failed so far.
    if (options.systemBus && error_.empty()) {
        address = StartBus(*systemBus_, "system", root_.File("system-bus"), options.user, error_);
        if (!address.empty())
            env_["DBUS_SYSTEM_BUS_ADDRESS"] = address;
    }
}

TestSession::~TestSession() = default;

std::map<std::string, std::string>
TestSession::Env(const std::map<std::string, std::string> &overrides) const {
    // An override replaces the session's own value of the same name.
    std::map<std::string, std::string> env = env_;
    for (const auto &[name, value] : overrides)
        env[name] = value;
    return env;
}

} // namespace wd::test
