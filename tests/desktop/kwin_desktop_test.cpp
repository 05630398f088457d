// The real Wendrake in a KDE Plasma session: kwin_wayland headless with Xwayland. The window in
// front comes from the timer's KWin script, idle time from KWin's idle notifications; input goes
// through KWin's fake input and focus through KWin scripts, never into Xwayland directly.
#include "desktop/kwin_fixture.h"
#include "desktop/stored_totals.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/user.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::KWinFixture;
using test::WaitUntil;

class KWinDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kwin.Ok()) << kwin.Error();
        for (const char *sub : {"bin/Configure", "common", "data", "config", "home", "drawings", "tools"})
            ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
        timerExe = test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
        ASSERT_FALSE(timerExe.empty());
        WriteSettings("");
        drawing = root.File("drawings/Site Plan.dwg");
        test::WriteTextFile(drawing, "a drawing");
    }
    void WriteSettings(const std::string &timers) {
        test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                                "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nTaskPrompt=0\r\n" +
                                timers + "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
    }
    // The timer's own folders; the session's runtime folder, bus and displays.
    std::map<std::string, std::string> TimerEnv() const {
        return {{"HOME", root.File("home")},
                {"XDG_DATA_HOME", root.File("data")},
                {"XDG_CONFIG_HOME", root.File("config")}};
    }
    // "Wendrake +e" with its standard error in errFile.
    bool StartTimer(ChildProcess &timer, const std::map<std::string, std::string> &more = {}) {
        std::map<std::string, std::string> env = TimerEnv();
        env.insert(more.begin(), more.end());
        return kwin.Launch(timer, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, errFile}, env);
    }
    void EndWithQ(ChildProcess &timer) {
        ChildProcess quit;
        ASSERT_TRUE(kwin.Launch(quit, {timerExe, "q"}, TimerEnv()));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        auto status = timer.Wait(20s);
        ASSERT_TRUE(status.has_value()) << Log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    std::string Log() const {
        return ReadFileBytes(root.File("data/Ostra/Wendrake/WendrakeError.log")).value_or("");
    }
    bool WaitForLog(const std::string &text) const {
        return WaitUntil([&] { return Log().find(text) != std::string::npos; }, 30s, 100ms);
    }
    // The helper window as acad.exe under Xwayland, titled with the drawing.
    void StartDrawingWindow(ChildProcess &window) {
        const std::string acad =
            test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "acad.exe");
        ASSERT_FALSE(acad.empty());
        ASSERT_TRUE(kwin.Launch(window, {acad, "AutoCAD 2024 - [" + drawing + "]"})) << window.Error();
        auto ready = window.ReadLine(20s);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0);
    }
    // A native Wayland window of a program that is not monitored.
    void StartWaylandWindow(ChildProcess &window) {
        ASSERT_TRUE(kwin.Launch(window, {"/usr/bin/weston-simple-shm"})) << window.Error();
        ASSERT_TRUE(WaitUntil([&] { return kwin.Activate("simple-shm"); }, 20s, 200ms)) << kwin.Log();
    }
    // Input through the compositor every half second for the time given.
    void InputFor(std::chrono::milliseconds span, const std::function<void()> &also = {}) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(kwin.Nudge());
            if (also)
                also();
            std::this_thread::sleep_for(500ms);
        }
    }
    // The scripts timers wrote for KWin into the session's runtime folder (one per timer process).
    std::vector<std::string> KWinScripts() const {
        std::vector<std::string> out;
        for (const auto &entry : std::filesystem::directory_iterator(kwin.Session().Folder("run")))
            if (const std::string name = entry.path().filename().string();
                name.starts_with("wendrake-kwin-front-") && name.ends_with(".js"))
                out.push_back(entry.path().string());
        return out;
    }
    // The timer's unique name on the session bus, from the script it gave KWin.
    std::string TimerBusName() const {
        const std::vector<std::string> scripts = KWinScripts();
        const std::string script =
            scripts.size() == 1 ? ReadFileBytes(scripts[0]).value_or("") : std::string();
        const size_t at = script.find("var service = \"");
        if (at == std::string::npos)
            return {};
        const size_t from = at + 15;
        return script.substr(from, script.find('"', from) - from);
    }

    KWinFixture kwin;
    test::TempDir root;
    std::string timerExe, drawing;
    std::string errFile = root.File("timer.err");
};

// The drawing (an X11 window) in front with input for 10 s is charged about that; a native Wayland
// window in front for 15 s after is charged to nothing, also while another program on the bus
// claims, in KWin's words, that the drawing is in front.
TEST_F(KWinDesktopTest, TheDrawingIsChargedOnlyWhileItIsInFront) {
    ChildProcess drawingWindow, other, timer;
    StartDrawingWindow(drawingWindow);
    StartWaylandWindow(other);
    ASSERT_TRUE(kwin.Activate("AutoCAD 2024")) << kwin.Log();
    ASSERT_TRUE(StartTimer(timer)) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto inFront = std::chrono::steady_clock::now();
    InputFor(10s);
    const double secondsInFront =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inFront).count();
    ASSERT_TRUE(kwin.Activate("simple-shm")) << kwin.Log();
    const std::string timerName = TimerBusName();
    ASSERT_FALSE(timerName.empty());
    const std::map<std::string, std::string> env = kwin.Session().Env();
    auto forge = [&] {
        ChildProcess call;
        ASSERT_TRUE(call.Start({"dbus-send", "--session", "--print-reply", "--dest=" + timerName,
                                "/org/wendrake/KWinFront", "org.wendrake.KWinFront.Window", "string:{forged}",
                                "string:AutoCAD 2024 - [" + drawing + "]",
                                "string:" + std::to_string(drawingWindow.Pid()), "string:acad", "string:0"},
                               env));
        call.Wait(5s);
    };
    InputFor(15s, forge);
    EndWithQ(timer);

    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName());
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf(
        "KWin: %d s elapsed, %d s edit charged for %.1f s in front with input, then 15 s in a Wayland "
        "window\n",
        user->ElapsedSeconds, user->EditSeconds, secondsInFront);
    EXPECT_GE(user->ElapsedSeconds, 6) << Log(); // about 10; ticks are dropped on a busy machine
    EXPECT_LE(user->ElapsedSeconds, secondsInFront + 4) << Log(); // 25 with the Wayland window's seconds
    EXPECT_GE(user->EditSeconds, user->ElapsedSeconds - 3) << Log();
    const std::string said = test::ReadTextFile(errFile);
    EXPECT_EQ(said.find("only X11 windows"), std::string::npos) << said;
    EXPECT_EQ(said.find("how long the keyboard"), std::string::npos) << said;
    // The Wayland window was seen as the program it is, not as no window at all.
    const StringList lines =
        LoadAnalyticsLines(AppAnalyticsPath(root.File("common")), "Tk55-test", "Tk55-testWD4_");
    std::optional<CountPair> waylandProgram;
    for (int i = 0; i < lines.Count() && !waylandProgram; ++i)
        waylandProgram = ParseCountPair("weston-simple-shm.exe", lines[i].substr(lines[i].find('=') + 1));
    ASSERT_TRUE(waylandProgram.has_value()) << "no application analytics of the Wayland window's program";
    EXPECT_GE(waylandProgram->ActiveTicks, 50); // about 150
}

// No input past IdleTimer: edit time stops, and past IdleTimer + ActivityTimer the Activity prompt
// opens.
TEST_F(KWinDesktopTest, NoInputPastTheIdleTimerStopsEditTimeAndOpensTheActivityPrompt) {
    WriteSettings("IdleTimer=4\r\nActivityTimer=4\r\n");
    ChildProcess drawingWindow, timer;
    StartDrawingWindow(drawingWindow);
    ASSERT_TRUE(kwin.Activate("AutoCAD 2024")) << kwin.Log();
    ASSERT_TRUE(StartTimer(timer)) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    InputFor(6s);
    const auto quiet = std::chrono::steady_clock::now();
    // The prompt is the timer's own window under Xwayland.
    std::string prompt;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ChildProcess search;
            if (!kwin.Launch(search, {"/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                                      "^Wendrake - Activity Timer$"}))
                return false;
            prompt = search.ReadLine(5s).value_or("");
            search.Wait(5s);
            return !prompt.empty();
        },
        40s, 500ms))
        << Log();
    const double quietSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - quiet).count();
    EXPECT_GE(quietSeconds, 7.0); // IdleTimer + ActivityTimer
    std::this_thread::sleep_for(5s);
    EndWithQ(timer);
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName());
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf("KWin, no input after 6 s: %d s elapsed, %d s edit\n", user->ElapsedSeconds,
                user->EditSeconds);
    // About 6 s with input and 4 idle seconds still edit time; 15 or more when idle time were unknown.
    EXPECT_GE(user->EditSeconds, 5) << Log();
    EXPECT_LE(user->EditSeconds, 14) << Log();
    EXPECT_GT(user->ElapsedSeconds, user->EditSeconds) << Log();
}

// A Plasma session whose bus has no KWin on it (the timer on a bus of its own): the timer sees the
// X11 windows only and says so; idle time still comes from the compositor.
TEST_F(KWinDesktopTest, WithoutKWinOnTheBusTheTimerSaysItSeesOnlyX11Windows) {
    test::TestSession otherBus;
    ASSERT_TRUE(otherBus.Ok()) << otherBus.Error();
    ChildProcess timer;
    ASSERT_TRUE(
        StartTimer(timer, {{"DBUS_SESSION_BUS_ADDRESS", otherBus.Env().at("DBUS_SESSION_BUS_ADDRESS")}}))
        << timer.Error();
    ASSERT_TRUE(WaitForLog("sees only X11 windows")) << Log();
    EndWithQ(timer);
    const std::string said = test::ReadTextFile(errFile);
    EXPECT_NE(said.find("Wendrake sees only X11 windows in this Wayland session."), std::string::npos)
        << said;
    EXPECT_NE(said.find("not learnt from KWin: KWin is not on the session bus."), std::string::npos) << said;
    EXPECT_EQ(said.find("how long the keyboard"), std::string::npos) << said;
    EXPECT_TRUE(KWinScripts().empty());
}

// Debian's LibreCAD (Qt 5) as native Wayland windows, one per drawing, each started with its
// drawing on the command line in the drawing's folder: each drawing is charged the seconds its
// window was in front.
TEST_F(KWinDesktopTest, LibreCadOnWaylandIsChargedPerDrawing) {
    ASSERT_TRUE(IsRegularFile("/usr/bin/librecad")) << "librecad is not installed";
    test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                        "[Install]\r\nCommonFileLocation=" + root.File("common") +
                            "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n[Timers]\r\nTaskPrompt=0\r\n"
                            "[Applications]\r\nlibrecad.exe=1\r\n[FileExtensions]\r\n*.dxf=1\r\n");
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n10.0\n"
                            "0\nENDSEC\n0\nEOF\n";
    const std::vector<std::string> plans = {root.File("proj-a/north.dxf"), root.File("proj-b/south.dxf")};
    for (const std::string &plan : plans) {
        ASSERT_TRUE(ForceDirectoryPath(ExtractFileDir(plan)));
        test::WriteTextFile(plan, dxf);
    }
    // A user who has used LibreCAD before: no welcome dialog.
    ASSERT_TRUE(ForceDirectoryPath(root.File("config/LibreCAD")));
    test::WriteTextFile(root.File("config/LibreCAD/LibreCAD.conf"),
                        "[Appearance]\nLanguage=en\nLanguageCmd=en\n[Defaults]\nUnit=Millimeter\n"
                        "[Startup]\nFirstLoad=0\n");
    std::map<std::string, std::string> env = TimerEnv();
    env["QT_QPA_PLATFORM"] = "wayland";
    std::vector<ChildProcess> cads(plans.size());
    for (size_t i = 0; i < plans.size(); ++i) {
        ASSERT_TRUE(kwin.Launch(cads[i],
                                {"/bin/sh", "-c",
                                 "cd \"$(dirname \"$0\")\" && exec /usr/bin/librecad \"$(basename \"$0\")\"",
                                 plans[i]},
                                env))
            << cads[i].Error();
        const std::string title = "LibreCAD - [" + ExtractFileName(plans[i]) + "]";
        ASSERT_TRUE(WaitUntil([&] { return kwin.Activate(title); }, 90s, 500ms))
            << "LibreCAD did not show " << title;
    }
    // The first drawing is in front from the timer's start.
    ASSERT_TRUE(kwin.Activate("LibreCAD - [" + ExtractFileName(plans[0]) + "]")) << kwin.Log();
    ChildProcess timer;
    auto from = std::chrono::steady_clock::now();
    ASSERT_TRUE(StartTimer(timer)) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    std::vector<double> inFront;
    for (const std::string &plan : plans) {
        if (!inFront.empty()) {
            ASSERT_TRUE(kwin.Activate("LibreCAD - [" + ExtractFileName(plan) + "]")) << kwin.Log();
            from = std::chrono::steady_clock::now();
        }
        InputFor(8s);
        inFront.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    }
    EndWithQ(timer);
    for (size_t i = 0; i < plans.size(); ++i) {
        SCOPED_TRACE(plans[i]);
        const std::optional<TUserData> user = test::StoredUserTotals(plans[i], CurrentUserName());
        ASSERT_TRUE(user.has_value()) << Log();
        std::printf("KWin, LibreCAD on Wayland: %d s charged for %.1f s in front\n", user->ElapsedSeconds,
                    inFront[i]);
        EXPECT_GE(user->ElapsedSeconds, 4) << Log(); // about 8; ticks are dropped on a busy machine
        EXPECT_LE(user->ElapsedSeconds, inFront[i] + 4) << Log();
    }
}

} // namespace
} // namespace wd
