// Both forms of the GNOME Shell extension, the script form of GNOME Shell 43-44 and the module form
// of 45 and later, run in gjs with stand-ins for the shell and mutter on a private session bus:
// each exports the focused window, follows a change of focus, title and WM class, the overview and
// the focus going to nothing, and takes its name off the bus when turned off. What the timer reads of them
// (GnomeShellFront, which follows the signals only) is the same for both.
#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"
#include "platform/desktop/gnome_shell_front.h"
#include "platform/desktop/shell_focus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::TestSession;

class GnomeShellFormsTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Ok()) << session.Error();
        test::EnsureGuiApp();
        ASSERT_EQ(access("/usr/bin/gjs", X_OK), 0) << "gjs is not installed";
        const std::string form =
            std::string(WENDRAKE_GNOME_SHELL_FORMS) + "/" + GetParam() + "/wendrake@ostra.org";
        const std::string runner =
            std::string(WENDRAKE_SOURCE_DIR) + "/tests/desktop/shell_stand_ins/run_extension.js";
        ASSERT_TRUE(gjs.Start({"/usr/bin/gjs", "-m", runner, form, work.Path()}, session.Env()))
            << gjs.Error();
        ASSERT_EQ(gjs.ReadLine(30s).value_or("(nothing)"), "ready");
        bus.emplace(QDBusConnection::connectToBus(
            QString::fromStdString(session.Env().at("DBUS_SESSION_BUS_ADDRESS")), busName()));
        ASSERT_TRUE(bus->isConnected());
    }
    void TearDown() override {
        front.reset();
        if (bus) {
            bus.reset();
            QDBusConnection::disconnectFromBus(busName());
        }
    }
    QString busName() const { return QString("gnome-shell-forms-") + GetParam(); }

    bool Run(const std::string &command) {
        return gjs.WriteLine(command) && gjs.ReadLine(10s).value_or("") == "ok";
    }
    // Waits, taking in the bus's messages, until what the timer's source holds passes check.
    bool WaitForFront(const std::function<bool(const std::optional<SourceWindow> &)> &check) {
        return test::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                front->Update();
                return front->Answers() && check(front->Front());
            },
            10s, 20ms);
    }
    // The extension's own answer to GetFocus, as the timer reads it.
    std::optional<ShellFocus> Asked() {
        const QDBusMessage reply =
            bus->call(QDBusMessage::createMethodCall(kShellFocusService, kShellFocusPath,
                                                     kShellFocusInterface, "GetFocus"),
                      QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "a{sv}")
            return std::nullopt;
        return ParseShellFocus(qdbus_cast<QVariantMap>(reply.arguments().first()));
    }

    TestSession session;
    test::TempDir work;
    ChildProcess gjs;
    std::optional<QDBusConnection> bus;
    std::unique_ptr<GnomeShellFront> front;
};

bool Is(const std::optional<SourceWindow> &w, const SourceWindow &want) {
    return w && w->Key == want.Key && w->Title == want.Title && w->AppId == want.AppId &&
           w->Pid == want.Pid && w->X11 == want.X11 && w->X11Id == want.X11Id;
}

TEST_P(GnomeShellFormsTest, ExportsTheFocusedWindowAndFollowsItsChanges) {
    front = std::make_unique<GnomeShellFront>(*bus);
    // At the start no window has the focus (GNOME Shell shows the overview at log-on).
    ASSERT_TRUE(WaitForFront([](const auto &w) { return !w; }));

    const SourceWindow drawing{7, "AutoCAD 2024 - [a.dwg]", "acad", 4242, true, 0x1a00003};
    ASSERT_TRUE(Run("focus x11 7 4242 0x1a00003 acad AutoCAD 2024 - [a.dwg]"));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, drawing); }));
    const std::optional<ShellFocus> asked = Asked();
    ASSERT_TRUE(asked && asked->Valid);
    EXPECT_TRUE(Is(asked->Window, drawing));

    // Another drawing opened in the same window, and the window's class changed: each is signalled.
    SourceWindow other = drawing;
    other.Title = "AutoCAD 2024 - [b.dwg]";
    ASSERT_TRUE(Run("title AutoCAD 2024 - [b.dwg]"));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, other); }));
    other.AppId = "acad-2";
    ASSERT_TRUE(Run("class acad-2"));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, other); }));

    // A native Wayland window (of a process that runs: this one): no X id, whatever its
    // description says.
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    const SourceWindow notes{8, "Notes", "org.gnome.TextEditor", pid, false, 0};
    const std::string notesFocus =
        "focus wayland 8 " + std::to_string(pid) + " W8 org.gnome.TextEditor Notes";
    ASSERT_TRUE(Run(notesFocus));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, notes); }));
    // The windows the source knows, by key: the one told so, or none.
    auto known = [&](uint64_t key) -> std::optional<SourceWindow> {
        for (const SourceWindow &w : front->Windows())
            if (w.Key == key)
                return w;
        return std::nullopt;
    };

    // A dialog of it names it, and the timer's source still knows it as last told.
    ASSERT_TRUE(Run("dialog 10 " + std::to_string(pid) + " org.gnome.TextEditor Open File"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return w && w->Key == 10 && w->ParentKey == 8; }));
    EXPECT_TRUE(Is(known(8), notes));
    ASSERT_TRUE(Run(notesFocus));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, notes) && w->ParentKey == 0; }));

    // The overview: mutter keeps the window's focus, but the keys go to the shell.
    ASSERT_TRUE(Run("overview on"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return !w; }));
    const std::optional<ShellFocus> inOverview = Asked();
    ASSERT_TRUE(inOverview && inOverview->Valid);
    EXPECT_FALSE(inOverview->Window.has_value());
    ASSERT_TRUE(Run("overview off"));
    EXPECT_TRUE(WaitForFront([&](const auto &w) { return Is(w, notes); }));

    // No window has the focus.
    ASSERT_TRUE(Run("none"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return !w; }));
    ASSERT_TRUE(Run("focus x11 9 0 0x1c00001 acad AutoCAD 2024 - [c.dwg]"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return w && w->Key == 9 && w->Pid == 0; }));
    // Behind it the native window and its dialog are known as last told, until they go.
    EXPECT_TRUE(Is(known(8), notes));
    EXPECT_TRUE(known(10).has_value());
    ASSERT_TRUE(Run("gone 10"));
    ASSERT_TRUE(Run("gone 8"));
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            front->Update();
            return !known(8) && !known(10);
        },
        10s, 20ms));
    EXPECT_TRUE(known(9).has_value());
    // The window in front goes.
    ASSERT_TRUE(Run("close"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return !w; }));
    const std::optional<ShellFocus> none = Asked();
    ASSERT_TRUE(none && none->Valid);
    EXPECT_FALSE(none->Window.has_value());
}

TEST_P(GnomeShellFormsTest, TurnedOffItLeavesTheBusAndTurnedOnComesBack) {
    ASSERT_TRUE(Run("focus x11 7 4242 0x1a00003 acad AutoCAD 2024 - [a.dwg]"));
    front = std::make_unique<GnomeShellFront>(*bus);
    ASSERT_TRUE(WaitForFront([](const auto &w) { return w && w->Key == 7; }));
    ASSERT_TRUE(Run("disable"));
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !front->Answers();
        },
        10s, 20ms));
    EXPECT_FALSE(Asked().has_value());
    // A change while it is off is not followed; turned on, it tells the window in front again.
    ASSERT_TRUE(Run("title AutoCAD 2024 - [b.dwg]"));
    ASSERT_TRUE(Run("enable"));
    EXPECT_TRUE(WaitForFront([](const auto &w) { return w && w->Title == "AutoCAD 2024 - [b.dwg]"; }));
}

INSTANTIATE_TEST_SUITE_P(Forms, GnomeShellFormsTest, ::testing::Values("43", "45"), [](const auto &info) {
    return std::string(info.param == std::string("43") ? "Script43" : "Module45");
});

} // namespace
} // namespace wd
