// The real Wendrake on a private Xvfb display with openbox: a monitored window (the helper
// window copied as acad.exe) titled with a drawing's path is in front for some seconds; after
// "Wendrake q" (or the window's closing) the drawing's store holds the user's seconds and
// today's span.
#include "desktop/stored_totals.h"
#include "desktop/this_build.h"
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/user.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "shared/analytics_lines.h"
#include "shared/common_state.h"
#include "shared/day_spans.h"
#include "shared/records.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/large_store_fixture.h"
#include "support/test_support.h"
#include "timer/store/sync.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/options/list_tabs.h"
#include "viewer/options/options_form.h"

#include <QDateTime>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;
using test::XvfbFixture;

class TickDesktopTest : public ::testing::Test {
protected:
    // The Task window would open at the session's start and take the front from the drawing
    // (TaskPrompt is on by default); these tests count a drawing's seconds.
    void SetUp() override {
        ASSERT_TRUE(xvfb.Ok()) << xvfb.Error();
        for (const char *sub :
             {"bin/Configure", "common", "data", "config", "home", "run", "drawings", "tools"})
            ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
        ::chmod(root.File("run").c_str(), 0700);
        timerExe = test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
        ASSERT_FALSE(timerExe.empty());
        test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                                "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nTaskPrompt=0\r\n"
                                "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
        drawing = root.File("drawings/Site Plan.dwg");
        test::WriteTextFile(drawing, "a drawing");
    }

    std::map<std::string, std::string> TimerEnv() const {
        return {{"HOME", root.File("home")},
                {"XDG_DATA_HOME", root.File("data")},
                {"XDG_CONFIG_HOME", root.File("config")},
                {"XDG_RUNTIME_DIR", root.File("run")},
                {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root.File("run/no-bus")}};
    }
    bool StartTimer(ChildProcess &child, const std::string &word) const {
        return StartTimer(child, word, xvfb);
    }
    bool StartTimer(ChildProcess &child, const std::string &word, const XvfbFixture &display) const {
        return display.Launch(child, {timerExe, word}, TimerEnv());
    }
    // "Wendrake +e" with its standard error in errFile and more variables in its environment.
    bool StartTimerSaying(ChildProcess &child, const XvfbFixture &display, const std::string &errFile,
                          const std::map<std::string, std::string> &more = {}) const {
        std::map<std::string, std::string> env = TimerEnv();
        env.insert(more.begin(), more.end());
        return display.Launch(child, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, errFile}, env);
    }
    // Times text occurs in the file.
    static size_t CountIn(const std::string &file, const std::string &text) {
        const std::string all = test::ReadTextFile(file);
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    // The id of a shown window whose title matches the pattern, waiting up to timeout; empty when none.
    static std::string WindowNamed(const XvfbFixture &display, const std::string &pattern,
                                   std::chrono::milliseconds timeout = 20s) {
        std::string id;
        WaitUntil(
            [&] {
                return !(id = display.FirstLine(
                             {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", pattern}))
                            .empty();
            },
            timeout, 200ms);
        return id;
    }
    std::string Log() const {
        auto text = ReadFileBytes(root.File("data/Ostra/Wendrake/WendrakeError.log"));
        return text ? *text : std::string();
    }
    bool WaitForLog(const std::string &text, std::chrono::milliseconds timeout = 20s) const {
        return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout, 100ms);
    }

    void StartDrawingWindow(ChildProcess &window) { StartDrawingWindow(window, xvfb); }
    void StartDrawingWindow(ChildProcess &window, const XvfbFixture &display) {
        StartDrawingWindow(window, display, drawing);
    }
    // The helper window as acad.exe, titled with path.
    void StartDrawingWindow(ChildProcess &window, const XvfbFixture &display, const std::string &path) {
        // A copy per display: a running program's file cannot be copied over.
        const std::string tools = root.File("tools/" + display.Display().substr(1));
        ASSERT_TRUE(ForceDirectoryPath(tools));
        std::string acad = tools + "/acad.exe";
        if (!IsRegularFile(acad))
            acad = test::CopyExecutable(test::BinFolder() + "/wd_window", tools, "acad.exe");
        ASSERT_FALSE(acad.empty());
        ASSERT_TRUE(display.Launch(window, {acad, "AutoCAD 2024 - [" + path + "]"})) << window.Error();
        auto ready = window.ReadLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0);
        windowId = std::to_string(std::stoull(ready->substr(6), nullptr, 16));
    }
    void EndWithQ(ChildProcess &timer) { EndWithQ(timer, xvfb); }
    void EndWithQ(ChildProcess &timer, const XvfbFixture &display) {
        ChildProcess quit;
        ASSERT_TRUE(StartTimer(quit, "q", display));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        auto status = timer.Wait(20s);
        ASSERT_TRUE(status.has_value()) << Log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    // The store, read back as the viewer would: the user's seconds and a span of today.
    void ExpectStoreHoldsTodaysSeconds() {
        FakeClock clock(SystemClock().Now());
        CommonState common(ProgramKind::Viewer, clock);
        DocCache cache;
        ReadStore(common, cache);
        const TDocAndUsers &entry = cache.AllDocsArray.back();
        EXPECT_EQ(entry.Doc.FullPath, drawing);
        const TUserData *user = nullptr;
        for (const TUserData &u : entry.Users)
            if (u.Name == common.CurrentUser)
                user = &u;
        ASSERT_NE(user, nullptr) << "no totals for " << common.CurrentUser;
        EXPECT_GE(user->ElapsedSeconds, 2); // about 4; ticks are dropped on a busy machine
        EXPECT_LE(user->ElapsedSeconds, 30);
        const std::string todayKey =
            "03?" + common.CurrentUser + DaySerialText(DaySerial(clock.Now())) + "=(";
        bool today = false;
        for (const std::string &line : entry.DayLines)
            today = today || line.find(todayKey) != std::string::npos;
        EXPECT_TRUE(today) << "no span of today";
        // The document file itself is untouched.
        EXPECT_EQ(test::ReadTextFile(drawing), "a drawing");
    }

    void ReadStore(CommonState &common, DocCache &cache) {
        common.settings.PrivacyCode = "Tk55-test";
        common.settings.LinePrefix = "Tk55-testWD4_";
        common.CurrentUser = CurrentUserName();
        SidecarStreamStore store;
        ASSERT_TRUE(ReadProps(common, store, cache, drawing)) << Log();
    }
    // The user's elapsed seconds in a file's store; -1 when it has no store or no totals of the user.
    int UserSeconds(const std::string &path) {
        const std::optional<TUserData> user = UserTotals(path);
        return user ? user->ElapsedSeconds : -1;
    }
    // The user's totals in a file's store; nothing when it has no store or no totals of the user.
    std::optional<TUserData> UserTotals(const std::string &path) {
        return test::StoredUserTotals(path, CurrentUserName());
    }
    // Where today's first span of the user in a file's store starts, as a fraction of the day;
    // nothing without one.
    std::optional<double> FirstSecondToday(const std::string &path) {
        const std::optional<TDocAndUsers> entry = test::StoredDocEntry(path, CurrentUserName());
        if (!entry)
            return std::nullopt;
        const std::string key =
            "03?" + CurrentUserName() + DaySerialText(DaySerial(SystemClock().Now())) + "=";
        std::optional<double> first;
        for (const std::string &line : entry->DayLines) {
            const size_t at = line.find(key);
            if (at == std::string::npos)
                continue;
            for (size_t open = line.find('(', at); open != std::string::npos;
                 open = line.find('(', open + 1)) {
                const double start = std::stod("0" + line.substr(open + 1, line.find('-', open) - open - 1));
                first = first ? std::min(*first, start) : start;
            }
        }
        return first;
    }
    // The seconds the crash copies in the pending file hold for a file.
    int CopiedSeconds(const std::string &path) const {
        int seconds = 0;
        for (const PendingEntry &e :
             ParsePendingFile(ReadFileBytes(root.File("data/Ostra/Wendrake/PendingTime.dat")).value_or("")))
            seconds += e.DocPath == path ? static_cast<int>(e.Delta.ElapsedSeconds) : 0;
        return seconds;
    }

    void WriteDrawings(const std::vector<std::string> &paths) {
        for (const std::string &path : paths) {
            ASSERT_TRUE(ForceDirectoryPath(ExtractFileDir(path)));
            test::WriteTextFile(path, "a drawing");
        }
    }
    // LibreCAD's way: a dxf monitored for the program librecad, the same file name in two folders.
    void SetUpTwoPlans() {
        test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                                "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nTaskPrompt=0\r\n"
                                "[Applications]\r\nlibrecad.exe=1\r\n[FileExtensions]\r\n*.dxf=1\r\n");
        for (const char *folder : {"proj-a", "proj-b"}) {
            ASSERT_TRUE(ForceDirectoryPath(root.File(folder)));
            test::WriteTextFile(root.File(std::string(folder) + "/plan.dxf"), "a drawing");
        }
        planA = root.File("proj-a/plan.dxf");
        planB = root.File("proj-b/plan.dxf");
    }
    // The helper window as librecad, in folder, with its arguments after the title.
    void StartLibreCad(ChildProcess &window, const std::string &folder,
                       const std::vector<std::string> &args) {
        const std::string librecad = root.File("tools/librecad");
        if (!IsRegularFile(librecad)) {
            ASSERT_FALSE(
                test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "librecad")
                    .empty());
        }
        std::vector<std::string> argv = {librecad, "--cwd", folder, "LibreCAD - [plan.dxf]"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(xvfb.Launch(window, argv)) << window.Error();
        auto ready = window.ReadLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
    }
    static void Front(ChildProcess &window) {
        ASSERT_TRUE(window.WriteLine("front"));
        auto said = window.ReadLine(10s);
        ASSERT_TRUE(said && *said == "front");
    }
    size_t LogCount(const std::string &text) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    XvfbFixture xvfb;
    test::TempDir root;
    std::string timerExe;
    std::string drawing;
    std::string planA, planB;
    std::string windowId; // the last drawing window's, in decimal
};

// Also the input sampler's thread counted the program in front ten times a second, and the main
// loop handed its counts to the application analytics written at the end.
TEST_F(TickDesktopTest, QEndsTheTimerAndWritesTheDrawingInFront) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto inFront = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);
    EndWithQ(timer);
    const double secondsInFront =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inFront).count();
    ExpectStoreHoldsTodaysSeconds();

    std::optional<CountPair> acad;
    const StringList lines =
        LoadAnalyticsLines(AppAnalyticsPath(root.File("common")), "Tk55-test", "Tk55-testWD4_");
    for (int i = 0; i < lines.Count() && !acad; ++i)
        acad = ParseCountPair("acad.exe", lines[i].substr(lines[i].find('=') + 1));
    ASSERT_TRUE(acad.has_value()) << "no application analytics of acad.exe";
    EXPECT_GE(acad->ActiveTicks, 20); // about 40; samples are dropped on a busy machine
    EXPECT_LE(acad->ActiveTicks, secondsInFront * 10 + 20);
}

TEST_F(TickDesktopTest, AClosedDrawingWindowIsWrittenByTheTick) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(4s);
    window.WriteLine("quit");
    ASSERT_TRUE(window.Wait(10s).has_value());
    ASSERT_TRUE(WaitForLog(">>> Props Written")) << Log();
    ExpectStoreHoldsTodaysSeconds();
    EndWithQ(timer);
}

// One user on two displays (a local and a remote session): a timer on each, each with the shared
// drawing in front. The store's total is the sum of what both timers counted; its day line is
// the union of their spans, so the total is about twice the time its spans cover.
TEST_F(TickDesktopTest, TwoDisplaysOfOneUserAddTheirSeconds) {
    XvfbFixture second;
    ASSERT_TRUE(second.Ok()) << second.Error();
    ChildProcess window1, window2, timer1, timer2;
    StartDrawingWindow(window1, xvfb);
    StartDrawingWindow(window2, second);
    ASSERT_TRUE(StartTimer(timer1, "+e", xvfb)) << timer1.Error();
    ASSERT_TRUE(StartTimer(timer2, "+e", second)) << timer2.Error();
    ASSERT_TRUE(WaitUntil([&] { return LogCount("<<< Assigning Doc Main Loc") >= 2; }, 20s, 100ms)) << Log();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(8s);
    EndWithQ(timer1, xvfb);
    EndWithQ(timer2, second);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    FakeClock clock(SystemClock().Now());
    CommonState common(ProgramKind::Viewer, clock);
    DocCache cache;
    ReadStore(common, cache);
    const TUserData *user = nullptr;
    for (const TUserData &u : cache.AllDocsArray.back().Users)
        user = u.Name == common.CurrentUser ? &u : user;
    ASSERT_NE(user, nullptr) << Log();
    // One timer alone counts at most the wall time; both together about twice the 8 seconds.
    EXPECT_GE(user->ElapsedSeconds, 12) << Log();
    EXPECT_LE(user->ElapsedSeconds, 2 * (wall + 25));
}

// The timer's own window in front (here the timer display, shown by "Wendrake d" and brought to
// the front): the drawing stays current and is charged for those seconds too.
TEST_F(TickDesktopTest, TheTimerDisplayInFrontLeavesTheDrawingCharged) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    ChildProcess show;
    ASSERT_TRUE(StartTimer(show, "d")) << show.Error();
    EXPECT_TRUE(show.Wait(20s).has_value());
    std::string display;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !(display = xvfb.FirstLine({"/usr/bin/xdotool", "search", "--name", "^Wendrake Timer$"}))
                        .empty();
        },
        20s, 200ms))
        << Log();
    xvfb.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", display});
    ASSERT_EQ(xvfb.FirstLine({"/usr/bin/xdotool", "getactivewindow"}), display);
    std::this_thread::sleep_for(10s);
    Front(window);
    std::this_thread::sleep_for(3s);
    EndWithQ(timer);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // About 16 s; without the display's 10 s the drawing would hold about 7.
    const int seconds = UserSeconds(drawing);
    EXPECT_GE(seconds, 12) << Log();
    EXPECT_LE(seconds, wall + 3) << Log();
}

// A second with no window in front (on X11 nothing is active, and a native Wayland window in front
// reads so too) or with a window of no process known is a second in a program that is not
// monitored: the drawing in front before gets only its own seconds, and the session runs on. Each
// drawing is in front 10 s, then away 22 s.
TEST_F(TickDesktopTest, SecondsWithNoMonitoredWindowInFrontAreNotTheDrawingBefore) {
    struct Case {
        const char *what;
        std::function<void(ChildProcess &other)> away;
    };
    const std::vector<Case> cases = {
        {"minimised, nothing active",
         [&](ChildProcess &) {
             xvfb.FirstLine({"/usr/bin/xdotool", "windowminimize", "--sync", windowId});
         }},
        {"a window of no process known",
         [&](ChildProcess &other) {
             ASSERT_TRUE(xvfb.Launch(other, {test::BinFolder() + "/wd_window", "--no-pid", "Terminal"}));
             auto ready = other.ReadLine(10s);
             ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
             Front(other);
         }},
    };
    ChildProcess timer;
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    std::vector<ChildProcess> windows(cases.size()), others(cases.size());
    std::vector<std::string> paths;
    for (size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(root.File("drawings/case " + std::to_string(i) + ".dwg"));
        test::WriteTextFile(paths.back(), "a drawing");
        const size_t assigned = LogCount("<<< Assigning Doc Main Loc");
        StartDrawingWindow(windows[i], xvfb, paths.back());
        Front(windows[i]);
        ASSERT_TRUE(WaitUntil([&] { return LogCount("<<< Assigning Doc Main Loc") > assigned; }, 20s, 100ms))
            << Log();
        std::this_thread::sleep_for(10s);
        cases[i].away(others[i]);
        std::this_thread::sleep_for(22s);
    }
    EndWithQ(timer);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int seconds = UserSeconds(paths[i]);
        std::printf("%s: %d s charged for 10 s in front and 22 s away\n", cases[i].what, seconds);
        EXPECT_GE(seconds, 6) << Log();  // about 10; ticks are dropped on a busy machine
        EXPECT_LE(seconds, 15) << Log(); // 32 when the 22 s away were charged too
    }
    EXPECT_EQ(LogCount("Session started"), 1u) << Log();
}

// Input given through XTEST, which the server's idle counter counts, is edit time; without input
// past IdleTimer the drawing gets no more, and past IdleTimer + ActivityTimer the Activity prompt
// is shown. The timer learns both from the server's events, asking nothing while no input comes.
TEST_F(TickDesktopTest, InputIsEditTimeAndNoInputPastTheIdleTimerShowsTheActivityPrompt) {
    test::WriteTextFile(
        root.File("bin/Configure/Wendrake.ini"),
        "[Install]\r\nCommonFileLocation=" + root.File("common") +
            "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
            "[Timers]\r\nTaskPrompt=0\r\nIdleTimer=4\r\nActivityTimer=4\r\nActivityPrompt=1\r\n"
            "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
    ChildProcess window, timer, typing;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    // A key every 300 ms for about 12 s.
    const auto typingFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        xvfb.Launch(typing, {"/usr/bin/xdotool", "key", "--repeat", "40", "--delay", "300", "shift"}));
    ASSERT_TRUE(typing.Wait(60s).has_value());
    const auto lastInput = std::chrono::steady_clock::now();
    const std::string prompt = WindowNamed(xvfb, "^Wendrake - Activity Timer$", 60s);
    const auto shownAfter = std::chrono::steady_clock::now() - lastInput;
    ASSERT_FALSE(prompt.empty()) << "no Activity prompt" << Log();
    EndWithQ(timer);

    const std::optional<TUserData> user = UserTotals(drawing);
    ASSERT_TRUE(user.has_value()) << Log();
    const long typed = std::chrono::duration_cast<std::chrono::seconds>(lastInput - typingFrom).count();
    std::printf("X11 input by events: %d s edit time, %d s elapsed for %ld s of typing; the Activity prompt "
                "%ld s after the last key\n",
                user->EditSeconds, user->ElapsedSeconds, typed,
                static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(shownAfter).count()));
    EXPECT_GE(shownAfter, 7s) << Log(); // not before IdleTimer + ActivityTimer without input
    EXPECT_GE(user->EditSeconds, typed / 2) << Log();
    EXPECT_LE(user->EditSeconds, typed + 4 + 3) << Log(); // about the typing and IdleTimer
    EXPECT_GT(user->ElapsedSeconds, user->EditSeconds) << Log();
}

// An X server without MIT-SCREEN-SAVER whose event times are not on our clock (another host)
// cannot tell how long there was no input: the drawing in front gets elapsed time only, and the
// timer says so on standard error, in the log and on screen.
TEST_F(TickDesktopTest, WithoutAnIdleTimeTheDrawingGetsElapsedTimeOnlyAndTheTimerSaysSo) {
    XvfbFixture::Options options;
    options.serverArgs = {"-extension", "MIT-SCREEN-SAVER"};
    options.serverClockAhead = std::chrono::hours(1);
    XvfbFixture noIdle(options);
    ASSERT_TRUE(noIdle.Ok()) << noIdle.Error();
    ChildProcess window, timer;
    StartDrawingWindow(window, noIdle);
    const std::string err = root.File("timer.err");
    ASSERT_TRUE(StartTimerSaying(timer, noIdle, err)) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WindowNamed(noIdle, "^Wendrake Alert$").empty()) << "no notice on screen";
    std::this_thread::sleep_for(std::chrono::seconds(20) - (std::chrono::steady_clock::now() - start));
    EndWithQ(timer, noIdle);
    const std::optional<TUserData> user = UserTotals(drawing);
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf("no idle time: %d s elapsed, %d s edit time for 20 s without input\n", user->ElapsedSeconds,
                user->EditSeconds);
    EXPECT_GE(user->ElapsedSeconds, 10) << Log(); // about 20
    EXPECT_EQ(user->EditSeconds, 0) << Log();     // about 20 when no idle time read as input now
    const std::string said = "cannot learn from this desktop how long the keyboard and mouse have been idle";
    EXPECT_EQ(CountIn(err, said), 1u) << test::ReadTextFile(err);
    EXPECT_EQ(LogCount(said), 1u) << Log();
}

// In a Wayland session (here named by the environment only, Xvfb standing in for Xwayland) the
// timer's Qt runs on the X display whatever Qt would choose, the X11 drawing in front is charged,
// and the timer says that it sees X11 windows only.
TEST_F(TickDesktopTest, InAWaylandSessionTheTimerRunsOnXAndSaysWhatItCannotSee) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    const std::string err = root.File("timer.err");
    ASSERT_TRUE(StartTimerSaying(
        timer, xvfb, err,
        {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-9"}, {"QT_QPA_PLATFORM", "wayland"}}))
        << timer.Error();
    // The notice is on the X display, in front; the user closes it and the drawing is in front again.
    const std::string notice = WindowNamed(xvfb, "^Wendrake Alert$");
    ASSERT_FALSE(notice.empty()) << "no notice on screen" << Log() << test::ReadTextFile(err);
    xvfb.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", notice, "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return WindowNamed(xvfb, "^Wendrake Alert$", 0s).empty(); }, 10s, 200ms));
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(4s);
    EndWithQ(timer);
    ExpectStoreHoldsTodaysSeconds();
    const std::string said = "sees only X11 windows in this Wayland session";
    EXPECT_EQ(CountIn(err, said), 1u) << test::ReadTextFile(err);
    EXPECT_EQ(LogCount(said), 1u) << Log();
}

// A window manager that keeps no client list (twm) leaves the timer with frames below the root;
// each frame's client is the window, so the drawing in front is charged.
TEST_F(TickDesktopTest, UnderAWindowManagerWithoutAClientListTheDrawingIsCharged) {
    XvfbFixture::Options options;
    options.windowManagerCommand = test::TwmCommand(root.Path());
    XvfbFixture twm(options);
    ASSERT_TRUE(twm.Ok()) << twm.Error();
    ChildProcess window, timer;
    StartDrawingWindow(window, twm);
    twm.FirstLine({"/usr/bin/xdotool", "windowfocus", "--sync", windowId});
    ASSERT_TRUE(StartTimer(timer, "+e", twm)) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(4s);
    EndWithQ(timer, twm);
    ExpectStoreHoldsTodaysSeconds();
}

// Two windows whose titles hold the full paths of two drawings of one name: each is charged to
// its own file, although the first is a recent document by then.
TEST_F(TickDesktopTest, APathInTheTitleIsChargedToThatFileNotToOneOfTheSameName) {
    const std::string docs2 = root.File("docs2/Pump.dwg");
    const std::string docsY = root.File("docsY/Pump.dwg");
    WriteDrawings({docs2, docsY});
    ChildProcess window2, windowY, timer;
    StartDrawingWindow(window2, xvfb, docs2);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(5s);
    StartDrawingWindow(windowY, xvfb, docsY);
    Front(windowY);
    std::this_thread::sleep_for(6s);
    EndWithQ(timer);
    const int two = UserSeconds(docs2), why = UserSeconds(docsY);
    EXPECT_GE(two, 2) << Log();
    EXPECT_LE(two, 10) << Log();
    EXPECT_GE(why, 3) << Log();
}

// A drawing in no list, its path in the title, beside a same-named file the recent-files list
// names: the path is charged, not the listed file.
TEST_F(TickDesktopTest, APathInTheTitleInNoListIsChargedBesideASameNamedRecentFile) {
    const std::string docs2 = root.File("docs2/Pump.dwg");
    const std::string docsY = root.File("docsY/Pump.dwg");
    WriteDrawings({docs2, docsY});
    test::WriteTextFile(root.File("data/recently-used.xbel"),
                        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://" + docs2 +
                            "\" modified=\"2026-01-01T10:00:00Z\"/>\n</xbel>\n");
    ChildProcess windowY, timer;
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    StartDrawingWindow(windowY, xvfb, docsY);
    std::this_thread::sleep_for(7s);
    EndWithQ(timer);
    EXPECT_GE(UserSeconds(docsY), 3) << Log(); // about 5
    EXPECT_EQ(UserSeconds(docs2), -1) << Log();
}

// LibreCAD names only the file in its title; the drawing opened from a file manager is a
// relative argument of the program, found in its working folder. Another folder's file of the
// same name, known from RecentDocs.txt, must not get the time.
TEST_F(TickDesktopTest, ALibreCadTitleIsChargedToTheDrawingOnItsCommandLine) {
    test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                        "[Install]\r\nCommonFileLocation=" + root.File("common") +
                            "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
                            "[Timers]\r\nTaskPrompt=0\r\n"
                            "[Applications]\r\nlibrecad.exe=1\r\n[FileExtensions]\r\n*.dxf=1\r\n");
    for (const char *sub : {"proj-a", "proj-b"})
        ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
    drawing = root.File("proj-b/plan.dxf");
    test::WriteTextFile(drawing, "a drawing");
    const std::string other = root.File("proj-a/plan.dxf");
    test::WriteTextFile(other, "another drawing");
    test::WriteTextFile(root.File("common/RecentDocs.txt"), other + "\r\n");
    const std::string librecad =
        test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "librecad");
    ASSERT_FALSE(librecad.empty());
    ChildProcess window, timer;
    ASSERT_TRUE(
        xvfb.Launch(window, {librecad, "--cwd", root.File("proj-b"), "LibreCAD - [plan.dxf]", "plan.dxf"}))
        << window.Error();
    auto ready = window.ReadLine(10s);
    ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    std::this_thread::sleep_for(5s);
    EndWithQ(timer);
    ExpectStoreHoldsTodaysSeconds();
    EXPECT_FALSE(IsRegularFile(SidecarStorePath(other))) << "another folder's drawing got a store";
}

// Two LibreCAD processes, one on each folder's plan.dxf, each in front in turn: each store gets
// only the seconds its own window was in front.
TEST_F(TickDesktopTest, TwoProcessesOnSameNamedDrawingsEachChargeTheirOwn) {
    SetUpTwoPlans();
    ChildProcess windowA, windowB, timer;
    StartLibreCad(windowA, root.File("proj-a"), {"plan.dxf"});
    StartLibreCad(windowB, root.File("proj-b"), {planB});
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(5s);
    Front(windowA);
    std::this_thread::sleep_for(5s);
    Front(windowB);
    std::this_thread::sleep_for(5s);
    EndWithQ(timer);
    const int a = UserSeconds(planA), b = UserSeconds(planB);
    // B was in front about ten seconds, A about five; a window's seconds never go to the other.
    EXPECT_GE(a, 2) << Log();
    EXPECT_LE(a, 9) << Log();
    EXPECT_GE(b, 6) << Log();
    EXPECT_LE(a + b, 40) << Log();
}

// A file opened through the program's own dialog lands in its settings' recent list: from then on
// the window is charged to that file, not to the one on its command line.
TEST_F(TickDesktopTest, ANewerHeadOfTheProgramsOwnListTakesTheWindow) {
    SetUpTwoPlans();
    const std::string settings = root.File("config/LibreCAD/LibreCAD.conf");
    ASSERT_TRUE(ForceDirectoryPath(root.File("config/LibreCAD")));
    test::WriteTextFile(settings, "[RecentFiles]\nFile1=" + planA + "\n");
    std::this_thread::sleep_for(1100ms); // the list predates the process
    ChildProcess window, timer;
    StartLibreCad(window, root.File("proj-a"), {"plan.dxf"});
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    std::this_thread::sleep_for(5s);
    const int beforeB = UserSeconds(planB);
    // Written as programs do: a new file renamed over the old one.
    test::WriteTextFile(settings + ".new", "[RecentFiles]\nFile1=" + planA + "\nFile2=" + planB + "\n");
    ASSERT_EQ(::rename((settings + ".new").c_str(), settings.c_str()), 0);
    std::this_thread::sleep_for(6s);
    EndWithQ(timer);
    EXPECT_EQ(beforeB, -1) << "proj-b's drawing was charged before it was opened";
    EXPECT_GE(UserSeconds(planA), 2) << Log();
    EXPECT_GE(UserSeconds(planB), 2) << Log();
}

// A window whose title names only a file no source knows yet is an "Unnamed Document"; the
// recent-files list changing while the timer runs attaches the drawing.
TEST_F(TickDesktopTest, ARecentFilesListChangedWhileRunningAttachesTheDrawing) {
    SetUpTwoPlans();
    ChildProcess window, timer;
    StartLibreCad(window, root.File("home"), {});
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    ASSERT_TRUE(WaitForLog("NoDoc Found - Assigning NoDoc")) << Log();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(UserSeconds(planB), -1);
    const std::string when = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    const std::string xbel = root.File("data/recently-used.xbel");
    test::WriteTextFile(xbel + ".tmp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
                                       "<bookmark href=\"file://" +
                                           planB + "\" added=\"" + when + "\" modified=\"" + when +
                                           "\" visited=\"" + when + "\"/>\n</xbel>\n");
    ASSERT_EQ(::rename((xbel + ".tmp").c_str(), xbel.c_str()), 0);
    ASSERT_TRUE(WaitForLog("RecentFolderThread")) << Log();
    std::this_thread::sleep_for(4s);
    EndWithQ(timer);
    EXPECT_GE(UserSeconds(planB), 2) << Log();
    EXPECT_EQ(UserSeconds(planA), -1) << Log();
}

// A stand-in that behaves as LibreCAD 2.2 was measured to: started without a drawing, it opens
// one by reading the file once and closing it, Qt's file dialog writes the folder it was in to
// QtProject.conf, and the title names the file only. Its recent list (oldest first) knows two
// drawings named plan.dxf; nothing writes it while the program runs.
TEST_F(TickDesktopTest, DrawingsOpenedThroughTheDialogAndTheRecentMenuAreChargedAsOpened) {
    SetUpTwoPlans();
    ASSERT_TRUE(ForceDirectoryPath(root.File("docs")));
    const std::string schnitt = root.File("docs/schnitt.dxf");
    test::WriteTextFile(schnitt, "a drawing");
    ASSERT_TRUE(ForceDirectoryPath(root.File("config/LibreCAD")));
    test::WriteTextFile(root.File("config/LibreCAD/LibreCAD.conf"),
                        "[RecentFiles]\nFile1=" + planA + "\nFile2=" + planB + "\n");
    const std::string librecad =
        test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "librecad");
    ASSERT_FALSE(librecad.empty());
    ChildProcess timer;
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Document folders watched for opens")) << Log();
    // Each window: a new process in front, then a drawing read and named in the title.
    const std::string seen = "Foreground Window Changed - Title = librecad - [unnamed document 1]";
    auto open = [&](ChildProcess &window, const std::string &file, const std::function<void()> &dialog) {
        const size_t windows = LogCount(seen);
        ASSERT_TRUE(xvfb.Launch(window, {librecad, "LibreCAD - [unnamed document 1]"})) << window.Error();
        auto ready = window.ReadLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
        Front(window);
        // The timer has seen the new window in front; the user finds the file in the dialog or menu.
        ASSERT_TRUE(WaitUntil([&] { return LogCount(seen) > windows; }, 20s, 100ms)) << Log();
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(window.WriteLine("read " + file));
        auto read = window.ReadLine(10s);
        ASSERT_TRUE(read && *read == "read");
        if (dialog)
            dialog();
        ASSERT_TRUE(window.WriteLine("title LibreCAD - [" + ExtractFileName(file) + "]"));
        std::this_thread::sleep_for(5s);
    };
    ChildProcess byDialog, newest, oldest;
    open(byDialog, schnitt, [&] {
        const std::string conf = root.File("config/QtProject.conf");
        test::WriteTextFile(conf + ".tmp", "[FileDialog]\nhistory=file://" + root.File("docs") +
                                               "\nlastVisited=file://" + root.File("docs") + "\n");
        ASSERT_EQ(::rename((conf + ".tmp").c_str(), conf.c_str()), 0);
    });
    open(newest, planB, nullptr);
    open(oldest, planA, nullptr);
    EndWithQ(timer);
    // About 6 each (1 s unnamed, 5 s with the drawing); ticks are dropped on a busy machine.
    EXPECT_GE(UserSeconds(schnitt), 2) << Log();
    EXPECT_GE(UserSeconds(planB), 2) << Log();
    EXPECT_GE(UserSeconds(planA), 2) << Log();
    EXPECT_LE(UserSeconds(planA), 20) << Log();
}

// Debian's LibreCAD 2.2 itself, started without a drawing as a menu starts it: File > Open into a
// folder and then a drawing never opened before, then File > Recent Files on the newer of two
// drawings named plan.dxf (its list keeps the older first), then on the older one, which opens in
// the same window under the same title. Each drawing gets the time it alone was shown; the older
// plan.dxf, never told apart from the newer, gets none.
TEST_F(TickDesktopTest, RealLibreCadsOpenDialogAndRecentMenuChargeTheDrawingsOpened) {
    if (!IsRegularFile("/usr/bin/librecad")) {
        if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "librecad is not installed";
        GTEST_SKIP() << "needs LibreCAD (Debian package librecad)";
    }
    SetUpTwoPlans();
    ASSERT_TRUE(ForceDirectoryPath(root.File("docs")));
    const std::string schnitt = root.File("docs/schnitt.dxf");
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n10.0\n"
                            "0\nENDSEC\n0\nEOF\n";
    for (const std::string &file : {schnitt, planA, planB})
        test::WriteTextFile(file, dxf);
    // A user who has used LibreCAD before: no welcome dialog, Qt's own file dialog.
    ASSERT_TRUE(ForceDirectoryPath(root.File("config/LibreCAD")));
    test::WriteTextFile(root.File("config/LibreCAD/LibreCAD.conf"),
                        "[Appearance]\nLanguage=en\nLanguageCmd=en\n[Defaults]\nUnit=Millimeter\n"
                        "UseQtFileOpenDialog=1\n[RecentFiles]\nFile1=" +
                            planA + "\nFile2=" + planB + "\n[Startup]\nFirstLoad=0\n");
    ChildProcess timer, cad;
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Document folders watched for opens")) << Log();
    std::map<std::string, std::string> env = TimerEnv();
    env["QT_QPA_PLATFORM"] = "xcb";
    ASSERT_TRUE(xvfb.Launch(cad, {"/usr/bin/librecad"}, env)) << cad.Error();
    auto xdo = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return xvfb.FirstLine(argv);
    };
    auto windowNamed = [&](const std::string &name, std::chrono::milliseconds timeout) {
        std::string id;
        WaitUntil([&] { return !(id = xdo({"search", "--name", name})).empty(); }, timeout, 500ms);
        return id;
    };
    std::string main = windowNamed("^LibreCAD - \\[unnamed document", 90s);
    ASSERT_FALSE(main.empty()) << "LibreCAD did not show its window";
    std::this_thread::sleep_for(2s);

    // File > Open: into the folder, then the file.
    xdo({"windowactivate", "--sync", main});
    xdo({"key", "ctrl+o"});
    ASSERT_FALSE(windowNamed("^Open Drawing$", 30s).empty()) << "no Open dialog";
    std::this_thread::sleep_for(1s);
    xdo({"type", "--delay", "20", root.File("docs")});
    xdo({"key", "Return"});
    std::this_thread::sleep_for(1500ms);
    xdo({"type", "--delay", "20", "schnitt.dxf"});
    xdo({"key", "Return"});
    ASSERT_FALSE(windowNamed("^LibreCAD - \\[schnitt.dxf\\]$", 30s).empty()) << "schnitt.dxf not opened";
    std::this_thread::sleep_for(6s);

    // File > Recent Files: the menu shows the newest first.
    auto recent = [&](const std::string &item, const std::function<bool()> &opened) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            xdo({"windowactivate", "--sync", main});
            xdo({"key", "Escape"});
            xdo({"key", "alt+f"});
            std::this_thread::sleep_for(1500ms);
            xdo({"key", "Up"}); // Recent Files is the last item
            std::this_thread::sleep_for(500ms);
            xdo({"key", "Right"});
            std::this_thread::sleep_for(1500ms);
            xdo({"key", item});
            if (WaitUntil(opened, 15s, 250ms))
                return true;
        }
        return false;
    };
    // schnitt.dxf, proj-b's plan.dxf, proj-a's plan.dxf: the newer plan.dxf.
    ASSERT_TRUE(recent("2", [&] {
        return !xdo({"search", "--name", "^LibreCAD - \\[plan.dxf\\]$"}).empty();
    })) << "plan.dxf not opened from the recent menu";
    const auto planShown = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(6s);
    // proj-b's plan.dxf, schnitt.dxf, proj-a's plan.dxf: the other plan.dxf, in the same window
    // under the same title. From then on the window's drawings cannot be told apart.
    const std::string mixed = "Unnamed Document: the window's program opened " + planA;
    ASSERT_TRUE(recent("3", [&] { return Log().find(mixed) != std::string::npos; })) << Log();
    const double planSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - planShown).count();
    std::this_thread::sleep_for(5s);
    EndWithQ(timer);
    EXPECT_GE(UserSeconds(schnitt), 2) << Log(); // about 14 (the window's unnamed seconds go with it)
    EXPECT_GE(UserSeconds(planB), 2) << Log();   // about 10; ticks are dropped on a busy machine
    EXPECT_LE(UserSeconds(planB), planSeconds + 2) << Log();
    EXPECT_EQ(UserSeconds(planA), -1) << Log();

    // LibreCAD quits having opened proj-a's plan.dxf last; its next start rewrites its settings with
    // that list. Started in proj-c (a folder no list names) with plan.dxf on its command line, it
    // shows proj-c's; after File > Close, File > Recent Files of proj-a's in the same window shows
    // proj-a's.
    const std::string planC = root.File("proj-c/plan.dxf");
    ASSERT_TRUE(ForceDirectoryPath(root.File("proj-c")));
    test::WriteTextFile(planC, dxf);
    const int a0 = std::max(UserSeconds(planA), 0);
    xdo({"windowactivate", "--sync", main});
    xdo({"key", "Escape"});
    xdo({"key", "ctrl+q"});
    if (!cad.Wait(30s).has_value())
        cad.Stop();
    const size_t logFrom = Log().size();
    ChildProcess timer2, cad2;
    ASSERT_TRUE(StartTimer(timer2, "+e")) << timer2.Error();
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Timers set", logFrom) != std::string::npos; }, 20s, 100ms))
        << Log();
    ASSERT_TRUE(xvfb.Launch(
        cad2, {"/bin/sh", "-c", "cd '" + root.File("proj-c") + "' && exec /usr/bin/librecad plan.dxf"}, env))
        << cad2.Error();
    const std::string planTitle = "^LibreCAD - \\[plan.dxf\\]$";
    auto planShownNow = [&] { return !xdo({"search", "--name", planTitle}).empty(); };
    main = windowNamed(planTitle, 90s);
    ASSERT_FALSE(main.empty()) << "LibreCAD did not show plan.dxf from its command line";
    const auto fromCommandLine = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(8s);
    xdo({"windowactivate", "--sync", main});
    xdo({"key", "ctrl+w"}); // File > Close
    ASSERT_TRUE(WaitUntil([&] { return !planShownNow(); }, 15s, 250ms)) << "plan.dxf not closed";
    const auto closed = std::chrono::steady_clock::now();
    const double commandLineSeconds = std::chrono::duration<double>(closed - fromCommandLine).count();
    std::this_thread::sleep_for(2s);
    // plan.dxf of proj-c, then proj-a's: the other plan.dxf.
    ASSERT_TRUE(recent("2", planShownNow)) << "proj-a's plan.dxf not opened from the recent menu";
    std::this_thread::sleep_for(10s);
    EndWithQ(timer2);
    const double sinceClosed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    const int c = UserSeconds(planC), a = std::max(UserSeconds(planA), 0) - a0;
    EXPECT_GE(c, 4) << Log(); // about 8, and the unnamed seconds of the start
    EXPECT_LE(c, commandLineSeconds + 6) << Log();
    EXPECT_GE(a, 5) << Log(); // about 10, and the seconds since the close
    EXPECT_LE(a, sinceClosed + 2) << Log();
}

// Debian's FreeCAD 0.20 itself, with the add-on our install puts in the user's Mod folder: two
// drawings opened from the command line (relative names), switched by a click on their tabs and
// through the Windows menu, the start page in between, then FreeCAD killed. Each drawing gets the
// seconds it was in front; the start page's go to neither; the report the killed FreeCAD left
// behind charges nothing, also to a timer started afterwards.
TEST_F(TickDesktopTest, RealFreeCadWithOurAddOnChargesEachDrawingItsSeconds) {
    if (!IsRegularFile("/usr/bin/freecad") || !IsRegularFile("/usr/bin/freecadcmd")) {
        if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "freecad is not installed";
        GTEST_SKIP() << "needs FreeCAD (Debian package freecad)";
    }
    test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                        "[Install]\r\nCommonFileLocation=" + root.File("common") +
                            "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n"
                            "[Timers]\r\nTaskPrompt=0\r\n"
                            "[Applications]\r\nfreecad.exe=1\r\n[FileExtensions]\r\n*.fcstd=1\r\n");
    // Our own install step, for this user.
    std::map<std::string, std::string> env = TimerEnv();
    const std::string failed =
        test::InstallThisBuild(root.File("home/.local"), env, root.File("install.log"));
    ASSERT_EQ(failed, "");
    ASSERT_TRUE(IsRegularFile(root.File("data/FreeCAD/Mod/Wendrake/InitGui.py")))
        << test::ReadTextFile(root.File("install.log"));
    // Two drawings FreeCAD made itself.
    const std::string bracket = root.File("drawings/bracket.FCStd");
    const std::string housing = root.File("drawings/housing.FCStd");
    ASSERT_TRUE(test::MakeFreeCadDocuments(root.File("drawings"), {"bracket", "housing"}, env));

    ChildProcess timer, cad;
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();
    env["QT_QPA_PLATFORM"] = "xcb";
    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"; // the start page's browser refuses root otherwise
    ASSERT_TRUE(xvfb.Launch(
        cad,
        {"/bin/sh", "-c", "cd \"$0\" && exec freecad bracket.FCStd housing.FCStd", root.File("drawings")},
        env))
        << cad.Error();
    const std::string pid = std::to_string(cad.Pid());
    const std::string report = root.File("run/wendrake-freecad-" + pid);
    auto xdo = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return xvfb.FirstLine(argv);
    };
    // The timer heard of the switch: the time it did, or nothing.
    auto shows = [&](const std::string &what, size_t from) {
        const std::string line = "process " + pid + " shows " + what;
        return WaitUntil([&] { return Log().find(line, from) != std::string::npos; }, 10s, 100ms);
    };
    using Clock = std::chrono::steady_clock;
    ASSERT_FALSE(WindowNamed(xvfb, "^FreeCAD 0\\.20", 120s).empty()) << "FreeCAD did not show its window";
    ASSERT_TRUE(shows(housing, 0)) << Log();
    Clock::time_point since = Clock::now();
    // FreeCAD fills the screen: its tabs lie under the drawing, its Windows menu at the top.
    auto click = [&](int x, int y) {
        xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    };
    auto tab = [&](int x, const std::string &what) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t from = Log().size();
            click(x, 720);
            if (shows(what, from))
                return true;
        }
        return false;
    };
    auto windowsMenu = [&](int y, const std::string &what) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t from = Log().size();
            click(257, 9);
            std::this_thread::sleep_for(1s);
            click(300, y);
            if (shows(what, from))
                return true;
            xdo({"key", "Escape"});
        }
        return false;
    };
    double housingShown = 0, bracketShown = 0;
    auto shown = [&]() {
        const Clock::time_point now = Clock::now();
        const double s = std::chrono::duration<double>(now - since).count();
        since = now;
        return s;
    };
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(tab(480, bracket)) << "the tab of bracket.FCStd\n" << Log();
    housingShown += shown();
    std::this_thread::sleep_for(8s);
    ASSERT_TRUE(windowsMenu(205, housing)) << "Windows > housing : 1\n" << Log();
    bracketShown += shown();
    std::this_thread::sleep_for(8s);
    ASSERT_TRUE(tab(345, "no document")) << "the start page's tab\n" << Log();
    housingShown += shown();
    std::this_thread::sleep_for(8s);
    ASSERT_TRUE(windowsMenu(181, bracket)) << "Windows > bracket : 1\n" << Log();
    const double startPage = shown();
    std::this_thread::sleep_for(6s);
    // Killed: FreeCAD cannot take its report away.
    ::kill(cad.Pid(), SIGKILL);
    ASSERT_TRUE(cad.Wait(20s).has_value());
    bracketShown += shown();
    ASSERT_TRUE(IsRegularFile(report));
    std::this_thread::sleep_for(4s);
    EndWithQ(timer);
    const int b = UserSeconds(bracket), h = UserSeconds(housing);
    std::printf("FreeCAD: bracket.FCStd %d s of %.1f, housing.FCStd %d s of %.1f, start page %.1f s\n", b,
                bracketShown, h, housingShown, startPage);
    // A second of each switch goes to the drawing before; ticks are dropped on a busy machine.
    EXPECT_GE(b, bracketShown - 5) << Log();
    EXPECT_LE(b, bracketShown + 2) << Log();
    EXPECT_GE(h, housingShown - 5) << Log();
    EXPECT_LE(h, housingShown + 2) << Log();

    // A timer started now finds the killed FreeCAD's report and leaves it.
    ::unlink(root.File("data/Ostra/Wendrake/WendrakeError.log").c_str());
    ChildProcess timer2;
    ASSERT_TRUE(StartTimer(timer2, "+e")) << timer2.Error();
    EXPECT_TRUE(WaitForLog("the report of process " + pid + " is stale: its process " + pid + " has ended"))
        << Log();
    EndWithQ(timer2);
    EXPECT_EQ(UserSeconds(bracket), b);
    EXPECT_EQ(UserSeconds(housing), h);
}

// The options page, as the viewer shows it, adds a program and an extension the running timer
// does not monitor; after Apply the timer reads its settings again at its next check and counts
// the window of that program.
TEST_F(TickDesktopTest, WhatTheOptionsPageAppliesTheRunningTimerCounts) {
    test::EnsureGuiApp();
    drawing = root.File("drawings/bracket.zqd");
    test::WriteTextFile(drawing, "a drawing");
    const std::string program =
        test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "zqcad");
    ASSERT_FALSE(program.empty());
    ChildProcess window, timer;
    ASSERT_TRUE(xvfb.Launch(window, {program, "ZqCAD - [" + drawing + "]"})) << window.Error();
    auto ready = window.ReadLine(10s);
    ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Timers set")) << Log();

    FakeClock clock(SystemClock().Now());
    FakePrompter prompter;
    ViewerContext viewer(clock, prompter);
    viewer.LogProgramLocation = viewer.common.ProgramFolder = root.File("bin");
    ReadIniSettings(viewer.SettingsIniPath(), viewer.common);
    BuildAppTables(viewer);
    TOptionsForm page(viewer);
    page.discoveryPlaces = [] { return DiscoveryPlaces{}; };
    page.FillFromContext();
    page.show();
    auto *tabs = page.findChild<QTabWidget *>("PageControl1");
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(2);
    page.Applications()->pickFile = [&](const QString &) { return program; };
    page.findChild<QPushButton *>("Button7")->click();
    tabs->setCurrentIndex(1);
    page.FileTypes()->pickFile = [&](const QString &) { return drawing; };
    page.findChild<QPushButton *>("Button11")->click();
    auto *apply = page.findChild<QPushButton *>("Button8");
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown.front().text;
    EXPECT_FALSE(apply->isEnabled());
    const std::string ini = test::ReadTextFile(root.File("bin/Configure/Wendrake.ini"));
    EXPECT_NE(ini.find("zqcad.exe=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("*.zqd=1\r\n"), std::string::npos) << ini;

    ASSERT_TRUE(WaitForLog("Wendrake.ini Modified", 30s)) << Log();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc", 10s)) << Log();
    std::this_thread::sleep_for(4s);
    EndWithQ(timer);
    ExpectStoreHoldsTodaysSeconds();
}

// A timer killed without a save (SIGKILL, an OOM kill, a power cut) has copied what it counted
// to the pending file a few seconds before; the next start writes that into the store.
TEST_F(TickDesktopTest, AKilledTimersSecondsReachTheStoreAtTheNextStart) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto inFront = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(20s);
    ASSERT_EQ(::kill(timer.Pid(), SIGKILL), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - inFront).count();
    ASSERT_TRUE(timer.Wait(10s).has_value());
    window.WriteLine("quit");
    ASSERT_TRUE(window.Wait(10s).has_value());

    ChildProcess next;
    ASSERT_TRUE(StartTimer(next, "+e")) << next.Error();
    EXPECT_TRUE(WaitUntil([&] { return UserSeconds(drawing) >= 0; }, 20s, 200ms)) << Log();
    EndWithQ(next);
    const int stored = UserSeconds(drawing);
    EXPECT_GE(stored, 10) << Log(); // about 20 less at most 5; ticks are dropped on a busy machine
    EXPECT_LE(stored, seconds + 2) << Log();
}

// A loop of kills: each run's copy reaches the store at the next start, so the loop loses at most
// the seconds since the last copy of each run, and nothing is counted twice. The same holds for
// the session record: each run long enough for one has its span in Sessions.dat.
TEST_F(TickDesktopTest, ALoopOfKillsLosesAtMostTheLastSecondsOfEachRun) {
    ChildProcess window;
    StartDrawingWindow(window);
    std::mt19937 draw(29);
    constexpr int kKills = 8;
    constexpr double kSessionFrom = 17.28; // a shorter session is not recorded
    double inFront = 0;
    double sessionSeconds = 0; // of the runs surely long enough for a session record
    int longRuns = 0, recordableRuns = 0;
    for (int run = 0; run < kKills; ++run) {
        ChildProcess timer;
        const size_t assigned = LogCount("<<< Assigning Doc Main Loc");
        ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
        ASSERT_TRUE(WaitUntil([&] { return LogCount("<<< Assigning Doc Main Loc") > assigned; }, 20s, 50ms))
            << Log();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000 + draw() % 32000));
        ASSERT_EQ(::kill(timer.Pid(), SIGKILL), 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        inFront += seconds;
        // Surely copied: the copy of every 5 s came after the session's length passed the bound.
        if (seconds > kSessionFrom + 5 + 3) {
            ++longRuns;
            sessionSeconds += seconds;
        }
        recordableRuns += seconds > kSessionFrom - 1 ? 1 : 0;
        ASSERT_TRUE(timer.Wait(10s).has_value());
    }
    window.WriteLine("quit");
    ASSERT_TRUE(window.Wait(10s).has_value());
    ChildProcess last;
    ASSERT_TRUE(StartTimer(last, "+e")) << last.Error();
    EXPECT_TRUE(WaitUntil([&] { return UserSeconds(drawing) >= 0; }, 20s, 200ms)) << Log();
    EndWithQ(last);
    const int stored = UserSeconds(drawing);
    std::printf("kill loop: %d of %.0f s in front kept over %d kills\n", stored, inFront, kKills);
    // A copy every 5 s, and the copy's own write; on a busy machine (the whole suite in parallel)
    // ticks are dropped and late as well.
    EXPECT_GE(stored, inFront - kKills * 8 - inFront / 4) << Log();
    EXPECT_LE(stored, inFront + kKills) << Log();

    // The session spans (fractions of a day with four decimals: 8.64 s each end).
    const std::vector<double> sessionSpans = test::StoredSessionSpans(root.File("common"));
    const int spans = static_cast<int>(sessionSpans.size());
    double spanSeconds = 0;
    for (double span : sessionSpans)
        spanSeconds += span;
    std::printf("kill loop: %d session spans of %.0f s; %d runs of %.0f s surely long enough\n", spans,
                spanSeconds, longRuns, sessionSeconds);
    EXPECT_GE(spans, longRuns)
        << ReadFileBytes(root.File("data/Ostra/Wendrake/PendingRecords.dat")).value_or("");
    EXPECT_LE(spans, recordableRuns);
    EXPECT_GE(spanSeconds, sessionSeconds - longRuns * (5 + 9 + 3) - sessionSeconds / 4);
    EXPECT_LE(spanSeconds, inFront + kKills * 9);
    EXPECT_EQ(ReadFileBytes(root.File("data/Ostra/Wendrake/PendingRecords.dat")).value_or(""), "");
}

// The common folder cannot be written when the timer ends (here it is gone, as an unmounted
// share): the session record waits in the user's data folder, and the next run writes it.
TEST_F(TickDesktopTest, ASessionRecordTheCommonFolderRefusedIsWrittenByTheNextRun) {
    ChildProcess window, timer;
    StartDrawingWindow(window);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("Session started")) << Log();
    std::this_thread::sleep_for(22s); // a session is recorded from 17.28 seconds on
    const std::string common = root.File("common");
    std::filesystem::rename(common, common + ".away");
    EndWithQ(timer);
    EXPECT_NE(Log().find("kept in " + root.File("data/Ostra/Wendrake/PendingRecords.dat")), std::string::npos)
        << Log();
    std::filesystem::rename(common + ".away", common);
    window.WriteLine("quit");
    ASSERT_TRUE(window.Wait(10s).has_value());

    auto sessions = [&] {
        return LoadRecordLines(RecordFilePath(common, RecordKind::Session), "Tk55-test", RecordKind::Session);
    };
    ChildProcess next; // too short a run for a session record of its own
    ASSERT_TRUE(StartTimer(next, "+e")) << next.Error();
    EXPECT_TRUE(WaitUntil([&] { return sessions().Count() > 0; }, 20s, 200ms)) << Log();
    EndWithQ(next);
    ASSERT_EQ(sessions().Count(), 1) << Log();
    EXPECT_EQ(sessions()[0].rfind(CurrentUserName(), 0), 0u) << sessions()[0];
    EXPECT_EQ(test::ReadTextFile(root.File("data/Ostra/Wendrake/PendingRecords.dat")), "");
}

// A drawing whose store is large enough to be read on the store thread comes in front after a
// drawing with a small store (both know the user): each store gets the seconds its drawing was in
// front and its own day span, and so do the copies kept against a crash.
TEST_F(TickDesktopTest, ALargeStoreAfterASmallOneGetsOnlyItsOwnSeconds) {
    constexpr int kSmallStored = 10, kBigStored = 100;
    const std::string small = root.File("drawings/Small.dwg"), big = root.File("drawings/Big.dwg");
    WriteDrawings({small, big});
    const int today = DaySerial(SystemClock().Now());
    const std::string user = CurrentUserName();
    SidecarStreamStore stores;
    auto writeStore = [&](const std::string &doc, const LargeStoreShape &shape) {
        const std::string text = LargeStoreText(shape);
        ASSERT_TRUE(stores.Update(doc, [&](const std::optional<std::string> &) { return text; }));
    };
    writeStore(small, {"Tk55-test", "Tk55-testWD4_", small, 1, 1, today, user, kSmallStored, kSmallStored});
    // About 1.4 MB: ten users over 460 days.
    writeStore(big, {"Tk55-test", "Tk55-testWD4_", big, 10, 460, today, user, kBigStored, kBigStored});
    ASSERT_GE(stores.StoredBytes(big), 1024u * 1024u);
    ASSERT_LT(stores.StoredBytes(small), 1024u);

    ChildProcess smallWindow, bigWindow, timer;
    StartDrawingWindow(smallWindow, xvfb, small);
    ASSERT_TRUE(StartTimer(timer, "+e")) << timer.Error();
    ASSERT_TRUE(WaitForLog("<<< Assigning Doc Main Loc")) << Log();
    const auto smallFront = std::chrono::steady_clock::now();
    // Longer than the day line's step (a ten-thousandth of a day, 8.64 s), so that the spans of the
    // two drawings start in different steps.
    std::this_thread::sleep_for(20s);
    const double bigFirst = Frac(SystemClock().Now());
    StartDrawingWindow(bigWindow, xvfb, big);
    Front(bigWindow);
    const auto bigFront = std::chrono::steady_clock::now();
    const double smallSeconds = std::chrono::duration<double>(bigFront - smallFront).count();
    std::this_thread::sleep_for(8s);
    // The copy of the last five seconds' checkpoint holds at most what the drawing counted.
    const int copied = CopiedSeconds(big);
    const double copiedBy =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - bigFront).count();
    std::this_thread::sleep_for(std::chrono::seconds(10) - (std::chrono::steady_clock::now() - bigFront));
    EndWithQ(timer);
    const double bigSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - bigFront).count();

    const std::optional<TUserData> bigTotals = UserTotals(big), smallTotals = UserTotals(small);
    ASSERT_TRUE(bigTotals && smallTotals) << Log();
    std::printf("large store after a small one: Big.dwg %d s (stored %d, %.1f s in front), crash copy %d s "
                "after %.1f s; Small.dwg %d s (stored %d, %.1f s in front)\n",
                bigTotals->ElapsedSeconds, kBigStored, bigSeconds, copied, copiedBy,
                smallTotals->ElapsedSeconds, kSmallStored, smallSeconds);
    // About 110 and 30; ticks are dropped on a busy machine. Small's users in Big's entry gave 119
    // to 121, and a copy of 14 to 16 s after 8 s.
    EXPECT_GE(bigTotals->ElapsedSeconds, kBigStored + 5) << Log();
    EXPECT_LE(bigTotals->ElapsedSeconds, kBigStored + bigSeconds + 2) << Log();
    EXPECT_GE(smallTotals->ElapsedSeconds, kSmallStored + 10) << Log();
    EXPECT_LE(smallTotals->ElapsedSeconds, kSmallStored + smallSeconds + 3) << Log();
    EXPECT_LE(copied, copiedBy + 2) << Log();
    // Big's day span starts when Big came in front (the step before at the earliest), not at
    // Small's first second; Small's starts before.
    const std::optional<double> bigStart = FirstSecondToday(big), smallStart = FirstSecondToday(small);
    ASSERT_TRUE(bigStart && smallStart) << Log();
    const double step = 0.0001, second = 1.0 / 86400;
    EXPECT_GE(*bigStart, bigFirst - step - second) << *bigStart << " " << bigFirst;
    EXPECT_LE(*smallStart, bigFirst - 10 * second) << *smallStart << " " << bigFirst;
    EXPECT_EQ(CopiedSeconds(big) + CopiedSeconds(small), 0);
}

} // namespace
} // namespace wd
