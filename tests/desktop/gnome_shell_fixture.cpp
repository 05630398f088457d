#include "desktop/gnome_shell_fixture.h"

#include "desktop/this_build.h"

#include "platform/desktop/shell_focus.h"
#include "support/test_support.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace wd::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char *kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";

// Time left until deadline, held at zero once it has passed so a late wait polls once instead of
// getting a negative timeout.
std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// The text after marker on its line in text; empty when absent.
std::string After(const std::string &text, const std::string &marker) {
    // Example: text "Using public X11 display :1, ..." with marker "Using public X11 display "
    // gives ":1"; with no stop character after it, find_first_of gives npos and substr takes the
    // rest of the text.
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t from = at + marker.size();
    return text.substr(from, text.find_first_of(",' \n", from) - from);
}

} // namespace

GnomeShellFixture::GnomeShellFixture(Options options) : session_(TestSession::Options{true}) {
    // One deadline for every wait below: options.timeout bounds the whole start-up, not each step.
    const auto deadline = Clock::now() + options.timeout;
    if (!session_.Ok()) {
        error_ = session_.Error();
        return;
    }
    EnsureGuiApp();
    for (const char *program : {"/usr/bin/gnome-shell", "/usr/libexec/dconf-service", "/usr/bin/Xwayland"}) {
        if (access(program, X_OK) != 0) {
            error_ = std::string(program) + " is not installed";
            return;
        }
    }
    const std::string logind = std::string(WENDRAKE_SOURCE_DIR) + "/tests/desktop/fake_logind.py";
    if (!logind_.Start({"/usr/bin/python3", logind}, session_.Env())) {
        error_ = "cannot start the logind stand-in: " + logind_.Error();
        return;
    }
    const auto ready = logind_.ReadLine(Left(deadline));
    if (!ready || *ready != "ready") {
        error_ = "the logind stand-in did not start";
        return;
    }
    // gsettings writes through dconf's service, which a session bus starts on demand; ours starts none.
    if (!dconf_.Start({"/usr/libexec/dconf-service"}, session_.Env())) {
        error_ = "cannot start dconf-service: " + dconf_.Error();
        return;
    }
    // A count shared by all fixtures in the process gives each connection its own name, so the
    // destructor's disconnectFromBus closes this fixture's connection only.
    static std::atomic<int> made{0};
    connectionName_ = "gnome-shell-fixture-" + std::to_string(made++);
    bus_ =
        QDBusConnection::connectToBus(QString::fromStdString(session_.Env().at("DBUS_SESSION_BUS_ADDRESS")),
                                      QString::fromStdString(connectionName_));
    if (!bus_->isConnected()) {
        error_ = "cannot connect to the session bus";
        return;
    }
    // Until dconf-service owns its name, gsettings writes made by the install below would have no
    // service to go to.
    if (!WaitForName("ca.desrt.dconf", deadline)) {
        error_ = "dconf-service did not start";
        return;
    }
    // Installing before the shell starts lets it load the extension at start-up; with installFirst
    // off the test calls Install itself later.
    if (options.installFirst) {
        if (std::string failed = Install(); !failed.empty()) {
            error_ = "the install failed: " + failed;
            return;
        }
    }
    // Its messages go to a file: a pipe nobody reads would stop it once full.
    const std::string log = session_.Folder("gnome-shell.log");
    if (!shell_.Start(
            {"/bin/sh", "-c",
             "exec /usr/bin/gnome-shell --headless --wayland --virtual-monitor 1366x768 >\"$0\" 2>&1", log},
            Env())) {
        error_ = "cannot start gnome-shell: " + shell_.Error();
        return;
    }
    // The result is checked just below, with the log in the error.
    WaitUntil(
        [&] {
            const std::string text = ShellLog();
            display_ = After(text, "Using public X11 display ");
            wayland_ = After(text, "Using Wayland display name '");
            return !display_.empty() && !wayland_.empty();
        },
        Left(deadline), std::chrono::milliseconds(100));
    if (display_.empty() || wayland_.empty()) {
        error_ = "gnome-shell named no displays:\n" + ShellLog();
        return;
    }
    // The extension's focus service is awaited only when it was installed before the shell
    // started.
    if (!WaitForName(kRemoteDesktop, deadline) ||
        (options.installFirst && !WaitForName(kShellFocusService, deadline))) {
        error_ = "gnome-shell did not start its services:\n" + ShellLog();
        return;
    }
    // Xwayland's cookie, in the runtime folder.
    WaitUntil(
        [&] {
            // Each pass rescans the runtime folder; when several files match, the last one listed
            // wins.
            for (const auto &entry : fs::directory_iterator(session_.Env().at("XDG_RUNTIME_DIR")))
                if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                    xauthority_ = entry.path().string();
            return !xauthority_.empty();
        },
        Left(deadline), std::chrono::milliseconds(100));
    if (xauthority_.empty()) {
        error_ = "no Xwayland cookie:\n" + ShellLog();
        return;
    }
    // CreateSession answers with the new session's object path, on which Start must be called
    // before keys can be sent; an empty path or a failed Start leaves the fixture not Ok.
    QDBusMessage reply = bus_->call(QDBusMessage::createMethodCall(
        kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop, "CreateSession"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        remoteSession_ = reply.arguments().first().value<QDBusObjectPath>().path().toStdString();
    reply = bus_->call(QDBusMessage::createMethodCall(kRemoteDesktop, QString::fromStdString(remoteSession_),
                                                      QString(kRemoteDesktop) + ".Session", "Start"));
    if (remoteSession_.empty() || reply.type() != QDBusMessage::ReplyMessage)
        error_ = "no remote desktop session: " + reply.errorMessage().toStdString();
}

GnomeShellFixture::~GnomeShellFixture() {
    // The optional's copy of the connection is dropped before the named connection is closed.
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
    }
    // The shell is stopped before the two services started ahead of it.
    shell_.Stop();
    dconf_.Stop();
    logind_.Stop();
}

std::map<std::string, std::string>
GnomeShellFixture::Env(const std::map<std::string, std::string> &overrides) const {
    // Starts from the session's environment; the machine's data folders are appended, not put in
    // place of the session's own.
    std::map<std::string, std::string> env = session_.Env();
    // GNOME Shell's settings schemas are the machine's.
    env["XDG_DATA_DIRS"] = env["XDG_DATA_DIRS"] + ":/usr/local/share:/usr/share";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["XDG_CURRENT_DESKTOP"] = "GNOME";
    // Each of these is empty until the shell has named it, so an Install run from the constructor
    // gets no display variables.
    if (!wayland_.empty())
        env["WAYLAND_DISPLAY"] = wayland_;
    if (!display_.empty())
        env["DISPLAY"] = display_;
    if (!xauthority_.empty())
        env["XAUTHORITY"] = xauthority_;
    // Overrides come last, so they win over every value set above.
    for (const auto &[name, value] : overrides)
        env[name] = value;
    return env;
}

bool GnomeShellFixture::Launch(ChildProcess &child, const std::vector<std::string> &argv,
                               const std::map<std::string, std::string> &overrides) const {
    return child.Start(argv, Env(overrides));
}

// Returns empty on success, else what the install printed; its output is kept in the session's
// install.log.
std::string GnomeShellFixture::Install() const {
    return InstallThisBuild(session_.Env().at("HOME") + "/.local", Env(), session_.Folder("install.log"));
}

std::string GnomeShellFixture::ShellLog() const {
    const std::string log = session_.Folder("gnome-shell.log");
    return fs::exists(log) ? ReadTextFile(log) : std::string();
}

// Polls the bus daemon's NameHasOwner every 100 ms until the name is owned or the deadline passes.
bool GnomeShellFixture::WaitForName(const char *name, Clock::time_point deadline) {
    return WaitUntil(
        [&] {
            QDBusMessage call = QDBusMessage::createMethodCall(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
            call << QString::fromLatin1(name);
            const QDBusMessage reply = bus_->call(call);
            return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
        },
        Left(deadline), std::chrono::milliseconds(100));
}

bool GnomeShellFixture::Send(uint32_t keysym, bool pressed) {
    // Without a bus or a started remote session, every key reports failure.
    if (!bus_ || remoteSession_.empty())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kRemoteDesktop, QString::fromStdString(remoteSession_),
                                       QString(kRemoteDesktop) + ".Session", "NotifyKeyboardKeysym");
    call << keysym << pressed;
    return bus_->call(call).type() == QDBusMessage::ReplyMessage;
}

// Example: Key(0xff1b, {0xffe9}) sends Alt down, Escape down, Escape up, Alt up; held keys are
// released in reverse order.
bool GnomeShellFixture::Key(uint32_t keysym, const std::vector<uint32_t> &held) {
    bool ok = true;
    for (uint32_t h : held)
        ok = Send(h, true) && ok;
    ok = Send(keysym, true) && ok;
    ok = Send(keysym, false) && ok;
    for (auto h = held.rbegin(); h != held.rend(); ++h)
        ok = Send(*h, false) && ok;
    return ok;
}

std::optional<SourceWindow> GnomeShellFixture::Focus() {
    if (!bus_)
        return std::nullopt;
    // The reply's first argument is the extension's a{sv} map, and ParseShellFocus turns it into
    // the focused window or none.
    const QDBusMessage reply = bus_->call(QDBusMessage::createMethodCall(kShellFocusService, kShellFocusPath,
                                                                         kShellFocusInterface, "GetFocus"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return ParseShellFocus(qdbus_cast<QVariantMap>(reply.arguments().first())).Window;
}

std::optional<bool> GnomeShellFixture::OverviewActive() {
    if (!bus_)
        return std::nullopt;
    // Reads the shell's OverviewActive property through the standard Properties interface; the
    // reply wraps the value in a variant.
    QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QString("org.gnome.Shell") << QString("OverviewActive");
    const QDBusMessage reply = bus_->call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant v = qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    // A value that is not a bool counts as no answer.
    if (v.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return v.toBool();
}

bool GnomeShellFixture::WaitForFocus(const std::string &title, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            const std::optional<SourceWindow> w = Focus();
            // Only an answer of false counts: no answer from the shell keeps the wait going, as an
            // open overview does.
            return w && w->Title == title && OverviewActive() == std::optional<bool>(false);
        },
        timeout, std::chrono::milliseconds(100));
}

} // namespace wd::test
