// A Wayland desktop for timer_cost.sh, started as the desktop tests start it (their fixtures):
// GNOME Shell headless with the project's extension installed first, or KWin on a virtual screen,
// each with Xwayland and a session bus of its own. Prints what a program of that session needs,
// one NAME=value a line (the Wayland display as a full path), then "ready"; keeps the desktop
// until its standard input ends.
//
//   compositor_session gnome|kwin
#include "desktop/gnome_shell_fixture.h"
#include "desktop/kwin_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kEscape = 0xff1b;

// GNOME Shell shows the overview once it has started, where no window gets the focus: Escape
// leaves it, as a user does. True once it is not shown (it may not come at all).
bool LeaveOverview(wd::test::GnomeShellFixture &gnome) {
    QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromStdString(gnome.Env().at("DBUS_SESSION_BUS_ADDRESS")), "compositor-session");
    const auto shown = [&] {
        QDBusMessage get = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QString("org.gnome.Shell") << QString("OverviewActive");
        const QDBusMessage reply = bus.call(get);
        return reply.type() == QDBusMessage::ReplyMessage &&
               reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    };
    wd::test::WaitUntil(shown, 5s, 100ms);
    bool left = false;
    for (int attempt = 0; attempt < 10 && !left; ++attempt) {
        if (shown())
            gnome.Key(kEscape);
        left = wd::test::WaitUntil([&] { return !shown(); }, 1s, 100ms);
    }
    QDBusConnection::disconnectFromBus("compositor-session");
    return left;
}

void Tell(const std::map<std::string, std::string> &env) {
    for (const char *name :
         {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"}) {
        const auto it = env.find(name);
        if (it != env.end())
            std::cout << name << '=' << it->second << '\n';
    }
    const auto wayland = env.find("WAYLAND_DISPLAY");
    if (wayland != env.end())
        std::cout << "WAYLAND_DISPLAY="
                  << (wayland->second.front() == '/' ? wayland->second
                                                     : env.at("XDG_RUNTIME_DIR") + "/" + wayland->second)
                  << '\n';
    std::cout << "ready" << std::endl;
}

} // namespace

int main(int argc, char **argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "gnome" && which != "kwin") {
        std::cerr << "usage: compositor_session gnome|kwin\n";
        return 2;
    }
    wd::test::EnsureGuiApp();
    std::unique_ptr<wd::test::GnomeShellFixture> gnome;
    std::unique_ptr<wd::test::KWinFixture> kwin;
    if (which == "gnome") {
        gnome = std::make_unique<wd::test::GnomeShellFixture>();
        if (!gnome->Ok()) {
            std::cerr << "compositor_session: " << gnome->Error() << '\n';
            return 1;
        }
        if (!LeaveOverview(*gnome)) {
            std::cerr << "compositor_session: GNOME Shell's overview stays shown\n";
            return 1;
        }
        Tell(gnome->Env());
    } else {
        kwin = std::make_unique<wd::test::KWinFixture>();
        if (!kwin->Ok()) {
            std::cerr << "compositor_session: " << kwin->Error() << '\n';
            return 1;
        }
        Tell(kwin->Env());
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
