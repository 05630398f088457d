// The real Wendrake in a GNOME Shell session on Wayland (headless), the shell extension put in
// place and turned on by the project's own install: an X11 drawing in front with input is
// charged, a native Wayland window in front is not charged to it, no input past IdleTimer stops
// the edit time and opens the Activity prompt, the extension signals a new title in the window in
// front and no window in front in the overview and once the window goes, and an extension
// installed during the session is said to need a new log-in. Keys go through mutter's remote
// desktop, as a user's would.
#include "desktop/gnome_shell_fixture.h"
#include "desktop/stored_totals.h"
#include "platform/desktop/gnome_shell_front.h"
#include "platform/files/file_utils.h"
#include "platform/session/user.h"
#include "support/test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::GnomeShellFixture;
using test::WaitUntil;

constexpr uint32_t kEscape = 0xff1b, kShift = 0xffe1, kAlt = 0xffe9, kSuper = 0xffeb, kS = 0x73;
constexpr const char *kCode = "Gn43-test";

class GnomeShellDesktopTest : public ::testing::Test {
protected:
    explicit GnomeShellDesktopTest(GnomeShellFixture::Options options = {}) : shell(options) {}

    void SetUp() override {
        ASSERT_TRUE(shell.Ok()) << shell.Error();
        for (const char *sub : {"bin/Configure", "common", "drawings", "tools"})
            ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
        timerExe = test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
        ASSERT_FALSE(timerExe.empty());
        // Five seconds without input make the user idle, five more open the Activity prompt.
        test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                                "\r\nPrivacyCode=" + kCode +
                                "\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nTaskPrompt=0\r\nIdleTimer=5\r\nActivityTimer=5\r\n"
                                "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
        drawing = root.File("drawings/Site Plan.dwg");
        test::WriteTextFile(drawing, "a drawing");
        err = root.File("timer.err");
    }

    std::string Log() const {
        const std::string log =
            shell.Session().Env().at("XDG_DATA_HOME") + "/Ostra/Wendrake/WendrakeError.log";
        auto text = ReadFileBytes(log);
        return text ? *text : std::string();
    }
    bool WaitForLog(const std::string &text, std::chrono::milliseconds timeout = 30s) const {
        return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout, 100ms);
    }
    std::string Said() const { return test::ReadTextFile(err); }

    // "Wendrake +e", its standard error in err.
    void StartTimer(ChildProcess &timer) {
        ASSERT_TRUE(shell.Launch(timer, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, err}))
            << timer.Error();
        ASSERT_TRUE(WaitForLog("Timers set")) << Log() << Said();
    }
    void EndWithQ(ChildProcess &timer) {
        ChildProcess quit;
        ASSERT_TRUE(shell.Launch(quit, {timerExe, "q"}));
        EXPECT_TRUE(quit.Wait(30s).has_value());
        auto status = timer.Wait(30s);
        ASSERT_TRUE(status.has_value()) << Log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    // The helper window as acad.exe on Xwayland, titled with the drawing's path.
    void StartDrawingWindow(ChildProcess &window) {
        const std::string acad =
            test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "acad.exe");
        ASSERT_FALSE(acad.empty());
        ASSERT_TRUE(shell.Launch(window, {acad, DrawingTitle()})) << window.Error();
        auto ready = window.ReadLine(30s);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << shell.ShellLog();
    }
    std::string DrawingTitle() const { return "AutoCAD 2024 - [" + drawing + "]"; }
    // Brings the window titled so to the front as a user does: GNOME Shell shows the overview at
    // log-on, where no window has the focus, and Escape leaves it; Alt+Escape then goes through the
    // windows, for a shell that leaves the focus elsewhere (it keeps it where the user typed last).
    void FocusByKeys(const std::string &title) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (shell.WaitForFocus(title, attempt == 0 ? 3s : 5s))
                return;
            ASSERT_TRUE(attempt == 0 ? shell.Key(kEscape) : shell.Key(kEscape, {kAlt}));
        }
        const std::optional<SourceWindow> front = shell.Focus();
        FAIL() << "no focus on " << title << "; in front: " << (front ? front->Title : "none") << "\n"
               << shell.ShellLog();
    }
    // Input for the given time: a Shift key each half second, into whatever window has the focus.
    void TypeFor(std::chrono::seconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            shell.Key(kShift);
            std::this_thread::sleep_for(500ms);
        }
    }
    // The visible X windows titled so, on Xwayland.
    std::string XWindowNamed(const std::string &pattern) const {
        ChildProcess p;
        if (!shell.Launch(p, {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", pattern}))
            return {};
        std::string line = p.ReadLine(5s).value_or("");
        p.Wait(5s);
        return line;
    }

    GnomeShellFixture shell;
    test::TempDir root;
    std::string timerExe, drawing, err;
};

// N seconds with the X11 drawing in front and input, then M with a native Wayland window in
// front (input there too): the drawing gets about N, edit time included; the M go to no drawing.
TEST_F(GnomeShellDesktopTest, AnX11DrawingInFrontIsChargedAndANativeWaylandWindowIsNot) {
    constexpr auto kDrawing = 15s, kNative = 20s;
    ChildProcess window, native, timer;
    ASSERT_NO_FATAL_FAILURE(StartDrawingWindow(window));
    ASSERT_NO_FATAL_FAILURE(FocusByKeys(DrawingTitle()));
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log() << Said();
    const auto charged = std::chrono::steady_clock::now();
    TypeFor(kDrawing);
    // GNOME Shell gives a new window the focus unless the user typed elsewhere after it was made.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(shell.Launch(native,
                             {std::string(WENDRAKE_SOURCE_DIR) + "/tests/desktop/wayland_window.py", "Notes"},
                             {{"GDK_BACKEND", "wayland"}, {"NO_AT_BRIDGE", "1"}}))
        << native.Error();
    ASSERT_TRUE(native.ReadLine(30s).value_or("") == "ready");
    ASSERT_NO_FATAL_FAILURE(FocusByKeys("Notes"));
    const std::optional<SourceWindow> front = shell.Focus();
    ASSERT_TRUE(front && front->Title == "Notes");
    ASSERT_FALSE(front->X11);
    // The seconds the drawing was in front, the wait for the new window's focus included.
    const auto inFront =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - charged);
    TypeFor(kNative);
    EndWithQ(timer);
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName(), kCode);
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf(
        "GNOME Shell: %d s elapsed, %d s edit time charged to the drawing for %d s in front (%d s with "
        "input) and then %d s with a native Wayland window in front\n",
        user->ElapsedSeconds, user->EditSeconds, static_cast<int>(inFront.count()),
        static_cast<int>(kDrawing.count()), static_cast<int>(kNative.count()));
    EXPECT_GE(user->ElapsedSeconds, 10) << Log(); // about 16; ticks are dropped on a busy machine
    // 20 more when the Wayland window's seconds were charged.
    EXPECT_LE(user->ElapsedSeconds, inFront.count() + 4) << Log();
    EXPECT_GE(user->EditSeconds, 10) << Log(); // about 5 when the input was not seen
    const std::string said = Said();
    EXPECT_EQ(said.find("sees only X11 windows"), std::string::npos) << said;
    EXPECT_EQ(said.find("how long the keyboard and mouse have been idle"), std::string::npos) << said;
}

// No input past IdleTimer (5 s): the edit time stops while the elapsed time runs, and past
// IdleTimer + ActivityTimer the Activity prompt opens.
TEST_F(GnomeShellDesktopTest, NoInputPastIdleTimerStopsTheEditTimeAndOpensTheActivityPrompt) {
    ChildProcess window, timer;
    ASSERT_NO_FATAL_FAILURE(StartDrawingWindow(window));
    ASSERT_NO_FATAL_FAILURE(FocusByKeys(DrawingTitle()));
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log() << Said();
    std::string prompt;
    EXPECT_TRUE(WaitUntil([&] { return !(prompt = XWindowNamed("^Wendrake - Activity Timer$")).empty(); },
                          60s, 500ms))
        << "no Activity prompt\n"
        << Log();
    EndWithQ(timer);
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName(), kCode);
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf("GNOME Shell without input: %d s elapsed, %d s edit time\n", user->ElapsedSeconds,
                user->EditSeconds);
    EXPECT_GE(user->ElapsedSeconds, 8) << Log();
    EXPECT_LE(user->EditSeconds, 7) << Log(); // every second when no idle time was read
}

// What the timer's source reads of the extension (it follows the signals and asks nothing more):
// another drawing opened in the window in front, the overview (no window has the focus), the
// window back in front, and the window gone.
TEST_F(GnomeShellDesktopTest, TheExtensionSignalsATitleChangeAndTheFocusGoingToNothing) {
    ChildProcess window;
    ASSERT_NO_FATAL_FAILURE(StartDrawingWindow(window));
    ASSERT_NO_FATAL_FAILURE(FocusByKeys(DrawingTitle()));
    const QString name = "gnome-shell-signals";
    std::optional<QDBusConnection> bus = QDBusConnection::connectToBus(
        QString::fromStdString(shell.Session().Env().at("DBUS_SESSION_BUS_ADDRESS")), name);
    ASSERT_TRUE(bus->isConnected());
    {
        GnomeShellFront front(*bus);
        std::string seen;
        const auto waitFor = [&](const std::optional<std::string> &title) {
            return WaitUntil(
                [&] {
                    QCoreApplication::processEvents();
                    front.Update();
                    const std::optional<SourceWindow> w = front.Front();
                    seen = w ? w->Title : "(none)";
                    return front.Answers() && (w ? std::optional(w->Title) : std::nullopt) == title;
                },
                15s, 50ms);
        };
        EXPECT_TRUE(waitFor(DrawingTitle())) << seen;
        const std::string other = "AutoCAD 2024 - [" + root.File("drawings/Other.dwg") + "]";
        ASSERT_TRUE(window.WriteLine("title " + other));
        EXPECT_TRUE(waitFor(other)) << seen;
        ASSERT_TRUE(shell.Key(kS, {kSuper})); // Super+S: the overview
        EXPECT_TRUE(waitFor(std::nullopt)) << seen;
        ASSERT_TRUE(shell.Key(kEscape));
        EXPECT_TRUE(waitFor(other)) << seen;
        ASSERT_TRUE(window.WriteLine("quit"));
        EXPECT_TRUE(window.Wait(10s).has_value());
        EXPECT_TRUE(waitFor(std::nullopt)) << seen;
    }
    bus.reset();
    QDBusConnection::disconnectFromBus(name);
}

// Input, a pause past IdleTimer (5 s), input again: the pause stops the edit time and the input
// after it counts again (the Activity prompt is kept away with a long ActivityTimer).
TEST_F(GnomeShellDesktopTest, InputAfterAPauseCountsAsEditTimeAgain) {
    constexpr auto kBefore = 5s, kPause = 15s, kAfter = 15s;
    const std::string ini = root.File("bin/Configure/Wendrake.ini");
    std::string settings = test::ReadTextFile(ini);
    const std::string shortActivity = "ActivityTimer=5\r\n";
    const size_t at = settings.find(shortActivity);
    ASSERT_NE(at, std::string::npos);
    test::WriteTextFile(ini, settings.replace(at, shortActivity.size(), "ActivityTimer=600\r\n"));
    ChildProcess window, timer;
    ASSERT_NO_FATAL_FAILURE(StartDrawingWindow(window));
    ASSERT_NO_FATAL_FAILURE(FocusByKeys(DrawingTitle()));
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log() << Said();
    TypeFor(kBefore);
    std::this_thread::sleep_for(kPause);
    TypeFor(kAfter);
    EndWithQ(timer);
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName(), kCode);
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf("GNOME Shell, input %d s, pause %d s, input %d s: %d s elapsed, %d s edit time\n",
                static_cast<int>(kBefore.count()), static_cast<int>(kPause.count()),
                static_cast<int>(kAfter.count()), user->ElapsedSeconds, user->EditSeconds);
    // About 5 + 5 + 15 of about 35: 10 when the input after the pause was not seen, all of them
    // when the pause was not.
    EXPECT_GE(user->EditSeconds, 17) << Log();
    EXPECT_LE(user->EditSeconds, user->ElapsedSeconds - 6) << Log();
    EXPECT_EQ(XWindowNamed("^Wendrake - Activity Timer$"), "");
}

class GnomeShellInstalledDuringSessionTest : public GnomeShellDesktopTest {
protected:
    GnomeShellInstalledDuringSessionTest() : GnomeShellDesktopTest(GnomeShellFixture::Options{false}) {}
};

// Installed while the shell runs, the extension loads only at the next log-in: the timer sees X11
// windows only until then and says so once, with what to do.
TEST_F(GnomeShellInstalledDuringSessionTest, TheTimerSaysToLogOutAndInOnce) {
    const std::string failed = shell.Install();
    ASSERT_EQ(failed, "");
    ChildProcess timer;
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    EXPECT_TRUE(WaitUntil([&] { return !XWindowNamed("^Wendrake Alert$").empty(); }, 30s, 500ms))
        << "no notice on screen\n"
        << Said();
    EndWithQ(timer);
    const std::string said = "sees only X11 windows in this Wayland session";
    const std::string what = "GNOME Shell loads it at the next log-in. Log out and in once.";
    const std::string text = Said();
    EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_NE(text.find(what), std::string::npos) << text;
    EXPECT_EQ(text.find(what), text.rfind(what)) << "said once";
    const std::string log = Log();
    EXPECT_NE(log.find(what), std::string::npos) << log;
    EXPECT_EQ(log.find(what), log.rfind(what)) << "logged once";
}

} // namespace
} // namespace wd
