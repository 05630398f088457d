#include "desktop/test_session.h"

#include "desktop/xvfb_fixture.h"

#include <chrono>
#include <filesystem>

namespace wd::test {

namespace {

// A bus that anyone of this user may use for anything, listening in folder; no services are
// started on demand, so nothing of the machine's own joins it.
std::string BusConfig(const std::string &type, const std::string &folder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>" +
           type + "</type>\n  <listen>unix:dir=" + folder +
           "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// Starts dbus-daemon for a bus of type in folder; its address, empty with error set on failure.
std::string StartBus(ChildProcess &daemon, const std::string &type, const std::string &folder,
                     std::string &error) {
    std::filesystem::create_directories(folder);
    const std::string config = folder + "/bus.conf";
    WriteTextFile(config, BusConfig(type, folder));
    if (!daemon.Start({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"})) {
        error = "cannot start the " + type + " bus: " + daemon.Error();
        return {};
    }
    std::string address = daemon.ReadLine(std::chrono::seconds(15)).value_or("");
    if (address.empty())
        error = "the " + type + " bus gave no address";
    return address;
}

} // namespace

TestSession::TestSession(Options options)
    : sessionBus_(std::make_unique<ChildProcess>()), systemBus_(std::make_unique<ChildProcess>()),
      env_(PrivateSessionEnv(root_.Path())) {
    env_["TMPDIR"] = root_.File("tmp");
    std::filesystem::create_directories(env_["TMPDIR"]);
    env_["LANG"] = "C.UTF-8";
    std::string address = StartBus(*sessionBus_, "session", root_.File("session-bus"), error_);
    if (!address.empty())
        env_["DBUS_SESSION_BUS_ADDRESS"] = address;
    if (options.systemBus && error_.empty()) {
        address = StartBus(*systemBus_, "system", root_.File("system-bus"), error_);
        if (!address.empty())
            env_["DBUS_SYSTEM_BUS_ADDRESS"] = address;
    }
}

TestSession::~TestSession() = default;

std::map<std::string, std::string>
TestSession::Env(const std::map<std::string, std::string> &overrides) const {
    std::map<std::string, std::string> env = env_;
    for (const auto &[name, value] : overrides)
        env[name] = value;
    return env;
}

} // namespace wd::test
