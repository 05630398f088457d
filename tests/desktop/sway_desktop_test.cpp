// The real Wendrake in a sway session (headless, with Xwayland): the window in front comes from
// the foreign-toplevel protocol and sway's tree, idle time from the compositor's idle
// notifications. Input is typed through the compositor and focus moved by sway commands, so the
// compositor sees them as a user's.
#include "desktop/stored_totals.h"
#include "desktop/sway_fixture.h"
#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;

class SwayDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sway.Ok()) << sway.Error();
        for (const char *sub : {"bin/Configure", "common", "drawings", "tools"})
            ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
        timerExe = test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
        ASSERT_FALSE(timerExe.empty());
        acad = test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "acad.exe");
        ASSERT_FALSE(acad.empty());
        WriteSettings("[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
        drawing = root.File("drawings/Site Plan.dwg");
        test::WriteTextFile(drawing, "a drawing");
        const passwd *p = getpwuid(sway.User());
        ASSERT_NE(p, nullptr);
        user = p->pw_name;
    }
    // The timer's settings with these lines added; the Task window, open at the session's start,
    // would take the front from the drawing.
    void WriteSettings(const std::string &more) {
        test::WriteTextFile(
            root.File("bin/Configure/Wendrake.ini"),
            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n[Timers]\r\nTaskPrompt=0\r\n" + more);
    }
    // The test's files become the session user's, whose programs read and write them.
    void GiveFiles() { ASSERT_TRUE(test::GiveTree(root.Path(), sway.User())); }

    // "Wendrake +e" with its standard error kept, once the log says that.
    void StartTimer(ChildProcess &timer, const std::string &started = "Session started",
                    const std::map<std::string, std::string> &env = {}) {
        GiveFiles();
        ASSERT_TRUE(sway.Launch(
            timer, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, root.File("timer.err")}, env))
            << timer.Error();
        ASSERT_TRUE(WaitForLog(started)) << Log() << TimerSaid();
    }
    void EndWithQ(ChildProcess &timer) {
        ChildProcess quit;
        ASSERT_TRUE(sway.Launch(quit, {timerExe, "q"}));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        const std::optional<int> status = timer.Wait(30s);
        ASSERT_TRUE(status.has_value()) << Log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TimerSaid();
    }
    std::string Log() const {
        return ReadFileBytes(sway.Session().Folder("data") + "/Ostra/Wendrake/WendrakeError.log")
            .value_or("");
    }
    std::string TimerSaid() const { return ReadFileBytes(root.File("timer.err")).value_or(""); }
    bool WaitForLog(const std::string &text, std::chrono::milliseconds timeout = 30s) const {
        return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout, 100ms);
    }
    // The X11 drawing window (the helper as acad.exe on Xwayland), in front.
    void StartDrawingWindow(ChildProcess &window) {
        GiveFiles();
        ASSERT_TRUE(sway.Launch(window, {acad, "AutoCAD 2024 - [" + drawing + "]"})) << window.Error();
        const std::optional<std::string> ready = window.ReadLine(20s);
        ASSERT_TRUE(ready && ready->starts_with("ready ")) << ready.value_or("(nothing)");
        ASSERT_TRUE(Focus("[title=\"^AutoCAD 2024\"]"));
    }
    // Focuses the windows the criteria name, once sway has them.
    bool Focus(const std::string &criteria) const {
        return WaitUntil([&] { return sway.Command(criteria + " focus"); }, 20s, 200ms);
    }
    // Types a key every 300 ms for that long.
    void TypeFor(std::chrono::milliseconds length) const {
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end) {
            EXPECT_TRUE(sway.Type("x"));
            std::this_thread::sleep_for(300ms);
        }
    }
    std::optional<TUserData> Totals(const std::string &path) const {
        return test::StoredUserTotals(path, user);
    }

    test::SwayFixture sway;
    test::TempDir root;
    std::string timerExe, acad, drawing, user;
};

constexpr const char *kCannotSeeFront = "cannot learn which window is in front";
constexpr const char *kCannotSeeIdle = "cannot learn from this desktop how long";

struct IpcCase {
    const char *name;
    bool swayIpc; // without: a wlroots compositor other than sway
};

// The case's name in test listings (the default prints the bytes, a pointer among them).
void PrintTo(const IpcCase &c, std::ostream *os) {
    *os << c.name;
}

class SwayDesktopIpcTest : public SwayDesktopTest, public ::testing::WithParamInterface<IpcCase> {
protected:
    // Without sway's IPC the timer finds no socket.
    static std::map<std::string, std::string> TimerEnv(const IpcCase &c) {
        return c.swayIpc ? std::map<std::string, std::string>{}
                         : std::map<std::string, std::string>{{"SWAYSOCK", ""}};
    }
};

// The X11 drawing in front with input is charged; a native Wayland window in front after it is
// not charged to the drawing, and the timer has nothing to say about what it sees. Without sway's
// IPC the drawing is known by Xwayland's active window.
TEST_P(SwayDesktopIpcTest, TheX11DrawingInFrontIsChargedAndANativeWindowAfterItIsNot) {
    const IpcCase c = GetParam();
    ChildProcess window, timer, terminal;
    StartDrawingWindow(window);
    // From the timer's start: the seconds before its session starts are the drawing's too.
    const auto start = std::chrono::steady_clock::now();
    StartTimer(timer, "Session started", TimerEnv(c));
    constexpr auto kDrawing = 10s, kNative = 12s;
    TypeFor(kDrawing);
    // A terminal, a native Wayland window, runs a program that reads the keys typed into it.
    ASSERT_TRUE(sway.Launch(terminal, {"/bin/sh", "-c",
                                       "exec /usr/bin/foot --title Terminal --app-id terminal "
                                       "/bin/sh -c 'exec cat >/dev/null' 2>/dev/null"}))
        << terminal.Error();
    ASSERT_TRUE(Focus("[app_id=\"^terminal$\"]"));
    const auto drawingFor = std::chrono::steady_clock::now() - start;
    TypeFor(kNative);
    EndWithQ(timer);

    const std::optional<TUserData> totals = Totals(drawing);
    ASSERT_TRUE(totals.has_value()) << Log();
    const long drawingSeconds = std::chrono::duration_cast<std::chrono::seconds>(drawingFor).count();
    std::printf(
        "sway (%s): %d s elapsed, %d s edit time charged for %ld s in front with input, then %ld s of a "
        "native Wayland window\n",
        c.name, totals->ElapsedSeconds, totals->EditSeconds, drawingSeconds,
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(kNative).count()));
    EXPECT_GE(totals->ElapsedSeconds, drawingSeconds / 2) << Log();
    EXPECT_LE(totals->ElapsedSeconds, drawingSeconds + 3) << Log();
    EXPECT_GE(totals->EditSeconds, drawingSeconds / 2) << Log();
    EXPECT_LE(totals->EditSeconds, totals->ElapsedSeconds);
    EXPECT_EQ(TimerSaid().find(kCannotSeeFront), std::string::npos) << TimerSaid();
    EXPECT_EQ(TimerSaid().find(kCannotSeeIdle), std::string::npos) << TimerSaid();
    // Without the IPC the terminal's app id names no running program, and the log says so.
    EXPECT_EQ(Log().find("\"terminal\" names none of this user's running programs") != std::string::npos,
              !c.swayIpc)
        << Log();
}

// LibreCAD as a native Wayland window (Qt's Wayland platform) is charged per drawing, its
// process told by sway's tree, or without sway's IPC found by its app id.
TEST_P(SwayDesktopIpcTest, LibreCadAsANativeWaylandWindowIsChargedPerDrawing) {
    const IpcCase c = GetParam();
    if (!IsRegularFile("/usr/bin/librecad")) {
        if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "librecad is not installed";
        GTEST_SKIP() << "needs LibreCAD (Debian package librecad)";
    }
    WriteSettings("[Applications]\r\nlibrecad.exe=1\r\n[FileExtensions]\r\n*.dxf=1\r\n");
    const std::string plan = root.File("drawings/plan.dxf"), other = root.File("drawings/other.dxf");
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n10.0\n"
                            "0\nENDSEC\n0\nEOF\n";
    test::WriteTextFile(plan, dxf);
    test::WriteTextFile(other, dxf);
    // A user who has used LibreCAD before: no welcome dialog.
    const std::string config = sway.Session().Folder("config/LibreCAD");
    ASSERT_TRUE(ForceDirectoryPath(config));
    test::WriteTextFile(config + "/LibreCAD.conf", "[Appearance]\nLanguage=en\nLanguageCmd=en\n[Defaults]\n"
                                                   "Unit=Millimeter\n[Startup]\nFirstLoad=0\n");
    ASSERT_TRUE(test::GiveTree(sway.Session().Folder("config"), sway.User()));
    // The sway tests share the session's user: another case's LibreCAD of that user would make
    // the app id name two processes, so the LibreCAD cases run one at a time.
    const std::optional<FileLock> oneLibreCad = FileLock::Acquire("/tmp/wendrake-test-sway-librecad", 300s);
    ASSERT_TRUE(oneLibreCad.has_value());
    ChildProcess timer, cad;
    StartTimer(timer, "Timers set", TimerEnv(c));
    ASSERT_TRUE(sway.Launch(cad, {"/bin/sh", "-c", "exec /usr/bin/librecad \"$0\" 2>/dev/null", plan},
                            {{"QT_QPA_PLATFORM", "wayland"}}))
        << cad.Error();
    ASSERT_TRUE(WaitUntil([&] { return sway.Tree().find("plan.dxf") != std::string::npos; }, 90s, 500ms))
        << sway.Tree();
    const std::string tree = sway.Tree();
    ASSERT_NE(tree.find("\"shell\": \"xdg_shell\""), std::string::npos) << "LibreCAD is not a Wayland window";
    ASSERT_NE(tree.find("\"app_id\": \"librecad\""), std::string::npos) << tree;
    ASSERT_TRUE(Focus("[title=\"plan.dxf\"]"));
    const auto start = std::chrono::steady_clock::now();
    TypeFor(8s);
    const auto inFront = std::chrono::steady_clock::now() - start;
    EndWithQ(timer);

    const std::optional<TUserData> totals = Totals(plan);
    ASSERT_TRUE(totals.has_value()) << Log();
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(inFront).count();
    std::printf(
        "sway (%s), LibreCAD on Wayland: %d s elapsed, %d s edit time for %ld s in front with input\n",
        c.name, totals->ElapsedSeconds, totals->EditSeconds, seconds);
    EXPECT_GE(totals->ElapsedSeconds, seconds / 2) << Log();
    EXPECT_GE(totals->EditSeconds, seconds / 2) << Log();
    EXPECT_FALSE(Totals(other).has_value());
    EXPECT_EQ(Log().find("\"librecad\" names"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Cases, SwayDesktopIpcTest,
                         ::testing::Values(IpcCase{"WithSwaysIpc", true}, IpcCase{"WithoutSwaysIpc", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without input past IdleTimer the drawing gets no more edit time, and past IdleTimer +
// ActivityTimer the Activity prompt is shown.
TEST_F(SwayDesktopTest, NoInputPastTheIdleTimerStopsEditTimeAndShowsTheActivityPrompt) {
    WriteSettings("IdleTimer=4\r\nActivityTimer=4\r\nActivityPrompt=1\r\n"
                  "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
    ChildProcess window, timer;
    StartDrawingWindow(window);
    // The compositor counts idle time from the timer's registration, a little after its start.
    const auto start = std::chrono::steady_clock::now();
    StartTimer(timer);
    ASSERT_TRUE(WaitUntil(
        [&] { return sway.Tree().find("\"name\": \"Wendrake - Activity Timer\"") != std::string::npos; }, 60s,
        500ms))
        << Log();
    const auto shownAfter = std::chrono::steady_clock::now() - start;
    std::this_thread::sleep_for(3s);
    EndWithQ(timer);

    const std::optional<TUserData> totals = Totals(drawing);
    ASSERT_TRUE(totals.has_value()) << Log();
    std::printf("sway without input: %d s edit time, %d s elapsed; the Activity prompt after %ld s\n",
                totals->EditSeconds, totals->ElapsedSeconds,
                static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(shownAfter).count()));
    EXPECT_GE(shownAfter, 8s);                      // not before IdleTimer + ActivityTimer without input
    EXPECT_LE(totals->EditSeconds, 4 + 3) << Log(); // about IdleTimer; all of them if idle read as 0
    EXPECT_GT(totals->ElapsedSeconds, totals->EditSeconds) << Log();
    EXPECT_EQ(TimerSaid().find(kCannotSeeIdle), std::string::npos) << TimerSaid();
}

} // namespace
} // namespace wd
