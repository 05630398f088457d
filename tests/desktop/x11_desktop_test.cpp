// The X11 desktop on a private Xvfb display: the helper window, copied as acad.exe, is found in
// front with its title, process and program id, and is classified as a monitored application.
#include "desktop/xvfb_fixture.h"
#include "platform/desktop/input_changes.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/files/file_utils.h"
#include "platform/programs/process_source.h"
#include "platform/time/clock.h"
#include "shared/common_state.h"
#include "support/fake_clock.h"
#include "support/test_support.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;
using test::XvfbFixture;

bool Contains(const std::vector<WindowId> &v, WindowId w) {
    return std::find(v.begin(), v.end(), w) != v.end();
}

// "ready 0x1a00001" -> the window id.
WindowId IdFrom(const std::optional<std::string> &line, const std::string &tag) {
    if (!line || line->rfind(tag + " ", 0) != 0)
        return 0;
    return std::stoull(line->substr(tag.size() + 1), nullptr, 16);
}

class X11DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb = std::make_unique<XvfbFixture>(); }
    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override {
        ASSERT_TRUE(xvfb->Ok()) << xvfb->Error();
        desk = std::make_unique<X11Desktop>(xvfb->Display());
        ASSERT_TRUE(desk->Connected());
    }

    // Starts the helper window under the given program name; returns its window id.
    WindowId OpenWindow(ChildProcess &child, const std::string &programName, const std::string &title,
                        const std::vector<std::string> &options = {}) {
        std::string exe = test::CopyExecutable(test::BinFolder() + "/wd_window", dir.Path(), programName);
        EXPECT_FALSE(exe.empty()) << "wd_window not found in " << test::BinFolder();
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(title);
        EXPECT_TRUE(xvfb->Launch(child, argv)) << child.Error();
        return IdFrom(child.ReadLine(10s), "ready");
    }

    static std::unique_ptr<XvfbFixture> xvfb;
    std::unique_ptr<X11Desktop> desk;
    test::TempDir dir;
};

// A server whose clock is not ours (as on another host): its event times cannot be used, and the
// input is asked for.
class X11DesktopAskedTest : public X11DesktopTest {
protected:
    static void SetUpTestSuite() {
        XvfbFixture::Options options;
        options.serverClockAhead = std::chrono::hours(1);
        xvfb = std::make_unique<XvfbFixture>(options);
    }
};

std::unique_ptr<XvfbFixture> X11DesktopTest::xvfb;

TEST_F(X11DesktopTest, HelperWindowIsTheMonitoredApplicationInFront) {
    ChildProcess cad;
    WindowId w = OpenWindow(cad, "acad.exe", "Plan-1.dwg - CAD", {"--class", "AcadFrame"});
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitUntil([&] { return desk->ForegroundWindow() == w; }, 10s));

    EXPECT_EQ(desk->WindowText(w), "Plan-1.dwg - CAD");
    EXPECT_EQ(desk->ClassName(w), "AcadFrame");
    EXPECT_EQ(desk->WindowProcessId(w), static_cast<uint32_t>(cad.Pid()));
    EXPECT_EQ(desk->Kind(w), WindowKind::Normal);
    EXPECT_TRUE(desk->IsVisible(w));
    EXPECT_EQ(desk->Parent(w), 0u);
    EXPECT_TRUE(Contains(desk->TopLevelWindows(), w));
    EXPECT_TRUE(desk->TopLevelWindowWithTitleExists("plan-1.DWG - cad"));
    EXPECT_FALSE(desk->TopLevelWindowWithTitleExists("Plan-1.dwg"));
    WindowRect r = desk->Rect(w);
    EXPECT_EQ(r.Right - r.Left, 480);
    EXPECT_EQ(r.Bottom - r.Top, 240);

    ProcProcessSource procs;
    EXPECT_EQ(procs.ProgramIdOf(static_cast<uint32_t>(cad.Pid())), "acad.exe");

    FakeClock clock(46000.5);
    Timer state(clock);
    state.common.ApplicationList.Add("acad.exe=1");
    AddDefaultApplications(state.common.ApplicationList);
    NoAppAnalytics analytics;
    RunningAppsEnv env{*desk, procs, analytics};
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    EXPECT_GE(FindRunningApp(state.apps, AppArray::Monitor, static_cast<uint32_t>(cad.Pid())), 0);
    const ForegroundApp front = IdentifyForegroundApp(state.apps, env, state.common.ApplicationList);
    FollowRunningApps(state.session, front.OnlyTimer, clock.Now());
    EXPECT_TRUE(front.Monitored);
    EXPECT_EQ(state.apps.ThisAppName, "acad.exe");
    EXPECT_EQ(state.apps.ThisProcessId, static_cast<uint32_t>(cad.Pid()));
    EXPECT_TRUE(state.session.SessionActive);
    EXPECT_FALSE(OwnToolWindow(state.apps, *desk).has_value());

    // A new title and a child window show at once.
    ASSERT_TRUE(cad.WriteLine("title Plan-2.dwg - CAD"));
    EXPECT_TRUE(WaitUntil([&] { return desk->WindowText(w) == "Plan-2.dwg - CAD"; }, 5s));
    ASSERT_TRUE(cad.WriteLine("child Plan-2.dwg"));
    WindowId child = IdFrom(cad.ReadLine(5s), "child");
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(Contains(desk->Children(w), child));
    EXPECT_EQ(desk->Parent(child), w);
    EXPECT_EQ(desk->WindowText(child), "Plan-2.dwg");
    EXPECT_EQ(desk->WindowProcessId(child), static_cast<uint32_t>(cad.Pid()));

    // Closing it: the window is gone, and asking about it is harmless.
    ASSERT_TRUE(cad.WriteLine("quit"));
    ASSERT_TRUE(cad.Wait(5s));
    EXPECT_TRUE(WaitUntil([&] { return !Contains(desk->TopLevelWindows(), w); }, 5s));
    EXPECT_EQ(desk->WindowText(w), "");
    EXPECT_EQ(desk->WindowProcessId(child), 0u);
    EXPECT_TRUE(desk->Children(w).empty());
    EXPECT_EQ(desk->Owner(w), 0u);
    EXPECT_FALSE(desk->IsVisible(w));
}

// Debian's /usr/bin/freecad is a chain of links to freecad-python3. Started by its command, the
// program is known as freecad.exe, and the settings line "freecad.exe=1" monitors it.
TEST_F(X11DesktopTest, AProgramStartedThroughLinksIsKnownByItsCommand) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(ForceDirectoryPath(dir.File("lib")) && ForceDirectoryPath(dir.File("bin")));
    ASSERT_FALSE(
        test::CopyExecutable(test::BinFolder() + "/wd_window", dir.File("lib"), "freecad-python3").empty());
    fs::create_symlink("../lib/freecad-python3", dir.File("bin/freecad-link"));
    fs::create_symlink("freecad-link", dir.File("bin/freecad"));
    ChildProcess cad;
    ASSERT_TRUE(
        xvfb->Launch(cad, {"freecad", "Unnamed - FreeCAD"}, {{"PATH", dir.File("bin") + ":/usr/bin:/bin"}}))
        << cad.Error();
    WindowId w = IdFrom(cad.ReadLine(10s), "ready");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitUntil([&] { return desk->ForegroundWindow() == w; }, 10s));
    const auto pid = static_cast<uint32_t>(cad.Pid());
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename(),
              "freecad-python3");

    ProcProcessSource procs;
    ProcessInfo info = procs.ProcessOf(pid);
    EXPECT_EQ(info.ProgramId, "freecad.exe");
    EXPECT_EQ(info.ExecutableName, "freecad-python3.exe");

    FakeClock clock(46000.5);
    NoAppAnalytics analytics;
    RunningAppsEnv env{*desk, procs, analytics};
    test::WriteTextFile(dir.File("Wendrake.ini"), "[Install]\r\nCommonFileLocation=" + dir.File("common") +
                                                      "\r\n[Applications]\r\nfreecad.exe=1\r\n");
    for (bool scanFirst : {true, false}) {
        SCOPED_TRACE(scanFirst ? "scanned" : "met in front");
        Timer state(clock);
        ReadIniSettings(dir.File("Wendrake.ini"), state.common);
        AddDefaultApplications(state.common.ApplicationList);
        if (scanFirst) {
            ScanRunningApps(state.apps, env, state.common.ApplicationList);
            int at = FindRunningApp(state.apps, AppArray::Monitor, pid);
            ASSERT_GE(at, 0);
            EXPECT_EQ(state.apps.RunningApps.MonitorApps[static_cast<size_t>(at)].ExeName, "freecad.exe");
        }
        EXPECT_TRUE(IdentifyForegroundApp(state.apps, env, state.common.ApplicationList).Monitored);
        EXPECT_TRUE(state.apps.CurrentAppMonitored);
        EXPECT_EQ(state.apps.ThisAppName, "freecad.exe");
        EXPECT_EQ(state.apps.ThisProcessId, pid);
        EXPECT_GE(FindRunningApp(state.apps, AppArray::Monitor, pid), 0);
    }
}

// Answers come from the cache, yet each change on the server shows at the next snapshot (the
// next tick): a new title, a new child, a new window of a new process, a closed window.
TEST_F(X11DesktopTest, CachedAnswersFollowChangesWithinOneSnapshot) {
    X11Desktop fresh(xvfb->Display()); // without snapshots: asks the server every time
    ChildProcess cad;
    WindowId w = OpenWindow(cad, "acad.exe", "Plan-1.dwg - CAD");
    ASSERT_NE(w, 0u);
    const auto cadPid = static_cast<uint32_t>(cad.Pid());
    ASSERT_TRUE(WaitUntil([&] { return Contains(fresh.TopLevelWindows(), w); }, 5s)); // managed
    auto tick = [&](const std::function<void()> &look) {
        DesktopSnapshot snapshot(*desk);
        look();
    };
    tick([&] {
        EXPECT_TRUE(Contains(desk->TopLevelWindows(), w));
        EXPECT_EQ(desk->WindowText(w), "Plan-1.dwg - CAD");
        EXPECT_EQ(desk->WindowProcessId(w), cadPid);
        EXPECT_TRUE(desk->Children(w).empty());
    });

    {
        DesktopSnapshot snapshot(*desk);
        ASSERT_TRUE(cad.WriteLine("title Plan-2.dwg - CAD"));
        ASSERT_TRUE(WaitUntil([&] { return fresh.WindowText(w) == "Plan-2.dwg - CAD"; }, 5s));
        EXPECT_EQ(desk->WindowText(w), "Plan-1.dwg - CAD") << "a snapshot shows one moment";
    }
    tick([&] { EXPECT_EQ(desk->WindowText(w), "Plan-2.dwg - CAD"); });

    ASSERT_TRUE(cad.WriteLine("child Plan-2.dwg"));
    WindowId child = IdFrom(cad.ReadLine(5s), "child");
    ASSERT_NE(child, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Contains(fresh.Children(w), child); }, 5s));
    tick([&] {
        EXPECT_TRUE(Contains(desk->Children(w), child));
        EXPECT_EQ(desk->WindowText(child), "Plan-2.dwg");
        EXPECT_EQ(desk->WindowProcessId(child), cadPid);
    });

    ChildProcess other;
    WindowId v = OpenWindow(other, "qcad.exe", "Part.dxf - QCAD");
    ASSERT_NE(v, 0u);
    ASSERT_TRUE(
        WaitUntil([&] { return fresh.ForegroundWindow() == v && Contains(fresh.TopLevelWindows(), v); }, 5s));
    tick([&] {
        EXPECT_EQ(desk->ForegroundWindow(), v);
        EXPECT_TRUE(Contains(desk->TopLevelWindows(), v));
        EXPECT_TRUE(desk->TopLevelWindowWithTitleExists("part.dxf - qcad"));
        EXPECT_EQ(desk->WindowProcessId(v), static_cast<uint32_t>(other.Pid()));
        EXPECT_EQ(ProcProcessSource().ProgramIdOf(desk->WindowProcessId(v)), "qcad.exe");
    });

    ASSERT_TRUE(cad.WriteLine("quit"));
    ASSERT_TRUE(cad.Wait(5s));
    ASSERT_TRUE(WaitUntil([&] { return !Contains(fresh.TopLevelWindows(), w); }, 5s));
    tick([&] {
        EXPECT_FALSE(Contains(desk->TopLevelWindows(), w));
        EXPECT_FALSE(desk->TopLevelWindowWithTitleExists("Plan-2.dwg - CAD"));
        EXPECT_EQ(desk->WindowText(w), "");
        EXPECT_EQ(desk->WindowProcessId(w), 0u);
        EXPECT_EQ(desk->WindowProcessId(child), 0u);
        EXPECT_TRUE(desk->Children(w).empty());
        EXPECT_FALSE(desk->IsVisible(w));
    });
}

TEST_F(X11DesktopTest, DesktopAndDockWindowsAreKnown) {
    ChildProcess dockProcess, desktopProcess;
    WindowId dock = OpenWindow(dockProcess, "panel", "panel", {"--type", "dock"});
    WindowId background = OpenWindow(desktopProcess, "pcmanfm", "desktop", {"--type", "desktop"});
    ASSERT_NE(dock, 0u);
    ASSERT_NE(background, 0u);
    ASSERT_TRUE(WaitUntil([&] { return desk->Kind(dock) == WindowKind::Dock; }, 5s));
    EXPECT_EQ(desk->Kind(background), WindowKind::Desktop);
    ProcProcessSource procs;
    EXPECT_EQ(procs.ProgramIdOf(static_cast<uint32_t>(dockProcess.Pid())), "panel.exe");
}

TEST_F(X11DesktopTest, IdleTimeAndMouseButtons) {
    ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0) << "xdotool is not installed";
    ChildProcess tool;
    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mousemove", "100", "100", "mousedown", "1"}));
    ASSERT_TRUE(tool.Wait(5s));
    EXPECT_TRUE(desk->ButtonsDown().Left);
    EXPECT_FALSE(desk->ButtonsDown().Right);
    EXPECT_LT(desk->IdleMilliseconds().value_or(~0ull), 2000u);
    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mouseup", "1"}));
    ASSERT_TRUE(tool.Wait(5s));
    EXPECT_FALSE(desk->ButtonsDown().Any());
    const uint64_t before = desk->IdleMilliseconds().value_or(0);
    std::this_thread::sleep_for(300ms);
    EXPECT_GE(desk->IdleMilliseconds().value_or(0), before + 250);
}

// The input sampler asks on its own thread while the tick reads windows on the main one: both get
// their own answers, on one connection.
TEST_F(X11DesktopTest, InputSamplesOnAnotherThreadBesideTheTick) {
    ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0) << "xdotool is not installed";
    ChildProcess cad, tool;
    WindowId w = OpenWindow(cad, "acad.exe", "Plan-1.dwg - CAD");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Contains(desk->TopLevelWindows(), w); }, 5s));
    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mousemove", "100", "100", "mousedown", "3"}));
    ASSERT_TRUE(tool.Wait(5s));

    int wrongSamples = 0;
    std::thread sampler([&] {
        for (int i = 0; i < 400; ++i) {
            const InputSample sample = desk->SampleInput();
            wrongSamples += sample.Buttons.Right && !sample.Buttons.Left &&
                                    sample.IdleMilliseconds.value_or(~0ull) < 60000
                                ? 0
                                : 1;
        }
    });
    int wrongTicks = 0;
    for (int i = 0; i < 200; ++i) {
        DesktopSnapshot snapshot(*desk);
        wrongTicks += desk->WindowText(w) == "Plan-1.dwg - CAD" &&
                              desk->WindowProcessId(w) == static_cast<uint32_t>(cad.Pid()) &&
                              Contains(desk->TopLevelWindows(), w)
                          ? 0
                          : 1;
    }
    sampler.join();
    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mouseup", "3"}));
    ASSERT_TRUE(tool.Wait(5s));
    EXPECT_EQ(wrongSamples, 0);
    EXPECT_EQ(wrongTicks, 0);
    EXPECT_TRUE(desk->Connected());
}

// A tick of a settled desktop asks the server nothing beside the input sampler's questions: its
// events are read as they came, and the idle time comes from the sampler's answer of a moment
// ago. Without a recent sample the tick asks for it (and the focus) in one round trip. Counted in
// requests, not in time, so a loaded machine cannot fail it; a round in which the machine was too
// slow for the sample to be recent is taken again.
TEST_F(X11DesktopAskedTest, ASettledTickAsksNothingBesideTheSamples) {
    ASSERT_FALSE(desk->InputByEvents());
    ChildProcess cad;
    WindowId w = OpenWindow(cad, "acad.exe", "Plan-1.dwg - CAD");
    ASSERT_NE(w, 0u);
    const auto cadPid = static_cast<uint32_t>(cad.Pid());
    ASSERT_TRUE(WaitUntil([&] { return desk->ForegroundWindow() == w; }, 10s));
    struct Case {
        const char *name;
        bool sampled;
        uint32_t fewest; // requests of the tick, once the first has filled the cache
    };
    for (const Case &c : {Case{"a sample of this period", true, 0}, Case{"no recent sample", false, 2}}) {
        std::optional<uint32_t> fewest;
        for (int round = 0; round < 20 && fewest != c.fewest; ++round) {
            std::optional<uint64_t> idle;
            if (c.sampled)
                ASSERT_TRUE(desk->SampleInput().IdleMilliseconds.has_value()) << c.name;
            else
                std::this_thread::sleep_for(X11Desktop::kSampleFresh + 50ms);
            const auto sampledAt = std::chrono::steady_clock::now();
            const uint32_t before = desk->RequestsSent();
            bool recent = true;
            {
                DesktopSnapshot snapshot(*desk);
                recent = std::chrono::steady_clock::now() - sampledAt < X11Desktop::kSampleFresh;
                EXPECT_EQ(desk->ForegroundWindow(), w) << c.name;
                EXPECT_EQ(desk->WindowText(w), "Plan-1.dwg - CAD") << c.name;
                EXPECT_EQ(desk->WindowProcessId(w), cadPid) << c.name;
                EXPECT_TRUE(Contains(desk->TopLevelWindows(), w)) << c.name;
                idle = desk->IdleMilliseconds();
            }
            const uint32_t sent = desk->RequestsSent() - before - 1; // less the count's own
            EXPECT_TRUE(idle.has_value()) << c.name;
            if (c.sampled && !recent)
                continue;
            fewest = std::min(fewest.value_or(sent), sent);
        }
        EXPECT_EQ(fewest, c.fewest) << c.name;
    }
}

// Where the server tells input by events, a settled tick and the hand-over of the input ask the
// server nothing at all, however long since the last sample: the idle time comes from the events
// read with the others. Counted in requests, not in time.
TEST_F(X11DesktopTest, ASettledTickAndTheInputAskNothingWhileNoInputComes) {
    ASSERT_TRUE(desk->InputByEvents());
    ChildProcess cad;
    WindowId w = OpenWindow(cad, "acad.exe", "Plan-1.dwg - CAD");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitUntil([&] { return desk->ForegroundWindow() == w; }, 10s));
    std::optional<uint32_t> fewest;
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(X11Desktop::kSampleFresh + 50ms);
        const uint32_t before = desk->RequestsSent();
        std::optional<uint64_t> idle;
        {
            DesktopSnapshot snapshot(*desk);
            EXPECT_EQ(desk->ForegroundWindow(), w);
            EXPECT_EQ(desk->WindowText(w), "Plan-1.dwg - CAD");
            EXPECT_TRUE(Contains(desk->TopLevelWindows(), w));
            idle = desk->IdleMilliseconds();
        }
        InputChanges changes;
        EXPECT_TRUE(desk->TakeInputChanges(changes));
        const uint32_t sent = desk->RequestsSent() - before - 1; // less the count's own
        EXPECT_TRUE(idle.has_value());
        fewest = std::min(fewest.value_or(sent), sent);
    }
    EXPECT_EQ(fewest, 0u);
}

// Input given through XTEST comes as changes dated on the monotonic clock: input again when it
// comes, input stopped when the first alarm fires (dated back to the input), the buttons as they
// go down and up. The idle time a snapshot reads grows from the stop.
TEST_F(X11DesktopTest, InputComesAsChangesDatedOnThisClock) {
    ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0) << "xdotool is not installed";
    ASSERT_TRUE(desk->InputByEvents());
    std::vector<InputChange> learnt;
    auto take = [&] {
        InputChanges changes;
        EXPECT_TRUE(desk->TakeInputChanges(changes));
        EXPECT_LE(changes.CompleteToMs, MonotonicMs());
        learnt.insert(learnt.end(), changes.Changes.begin(), changes.Changes.end());
    };
    auto last = [&](InputChange::Kind kind) -> const InputChange * {
        for (auto it = learnt.rbegin(); it != learnt.rend(); ++it)
            if (it->What == kind)
                return &*it;
        return nullptr;
    };
    std::this_thread::sleep_for(300ms); // idle: the next input comes as input again
    take();
    learnt.clear();
    const double before = MonotonicMs();
    ChildProcess tool;
    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mousemove", "200", "150", "mousedown", "1"}));
    ASSERT_TRUE(tool.Wait(5s));
    const double after = MonotonicMs();
    // The button went down, and input stopped after it. The server reads its clock for an
    // alarm's time and for the counter's value apart: a stop's date may be a millisecond early.
    constexpr double kServerJitterMs = 2;
    ASSERT_TRUE(WaitUntil(
        [&] {
            take();
            const InputChange *down = last(InputChange::Kind::Buttons);
            const InputChange *stop = last(InputChange::Kind::Stopped);
            return down && stop && stop->AtMs >= down->AtMs - kServerJitterMs;
        },
        5s));
    const InputChange *resumed = last(InputChange::Kind::Resumed);
    const InputChange *stopped = last(InputChange::Kind::Stopped);
    const InputChange *buttons = last(InputChange::Kind::Buttons);
    ASSERT_NE(resumed, nullptr);
    EXPECT_GE(resumed->AtMs, before - kServerJitterMs);
    EXPECT_LE(resumed->AtMs, after + kServerJitterMs);
    EXPECT_GE(stopped->AtMs, resumed->AtMs - kServerJitterMs);
    EXPECT_LE(stopped->AtMs, after + kServerJitterMs);
    EXPECT_TRUE(buttons->Buttons.Left);
    EXPECT_FALSE(buttons->Buttons.Right);
    std::optional<uint64_t> idle;
    const double snapshotFrom = MonotonicMs();
    {
        DesktopSnapshot snapshot(*desk);
        idle = desk->IdleMilliseconds();
    }
    const double snapshotTo = MonotonicMs();
    ASSERT_TRUE(idle.has_value());
    EXPECT_GE(static_cast<double>(*idle), snapshotFrom - stopped->AtMs - 1);
    EXPECT_LE(static_cast<double>(*idle), snapshotTo - stopped->AtMs + 1);

    ASSERT_TRUE(xvfb->Launch(tool, {"/usr/bin/xdotool", "mouseup", "1"}));
    ASSERT_TRUE(tool.Wait(5s));
    ASSERT_TRUE(WaitUntil(
        [&] {
            take();
            return !last(InputChange::Kind::Buttons)->Buttons.Any();
        },
        5s));
}

TEST_F(X11DesktopTest, UnknownWindowsReadAsNothing) {
    WindowId bogus = 0x7ffffff0;
    EXPECT_EQ(desk->WindowText(bogus), "");
    EXPECT_EQ(desk->ClassName(bogus), "");
    EXPECT_EQ(desk->WindowProcessId(bogus), 0u);
    EXPECT_TRUE(desk->Children(bogus).empty());
    EXPECT_EQ(desk->Parent(bogus), 0u);
    EXPECT_FALSE(desk->IsVisible(bogus));
    EXPECT_EQ(desk->Rect(bogus).Right, 0);
    EXPECT_EQ(desk->WindowText(0), "");
}

// Titles come in three encodings: UTF-8 (_NET_WM_NAME), Latin-1 (STRING) and compound text,
// which a second, Xlib, display converts. Each reads as UTF-8.
TEST_F(X11DesktopTest, TitlesInEachEncodingReadAsUtf8) {
    xcb_connection_t *c = xcb_connect(xvfb->Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(r);
        return a;
    };
    struct Case {
        xcb_atom_t property, type;
        std::string bytes, expected;
    };
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const std::vector<Case> cases = {
        {atom("_NET_WM_NAME"), utf8, "Plan \xc3\xa9.dwg", "Plan \xc3\xa9.dwg"},
        {XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Plan \xe9.dwg", "Plan \xc3\xa9.dwg"},
        {XCB_ATOM_WM_NAME, atom("COMPOUND_TEXT"), "Plan 2.dwg", "Plan 2.dwg"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.expected);
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, k.property, k.type, 8,
                            static_cast<uint32_t>(k.bytes.size()), k.bytes.data());
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the server has them
        EXPECT_EQ(desk->WindowText(w), k.expected);
        xcb_destroy_window(c, w);
    }
    xcb_disconnect(c);
}

// Runs "xdotool COMMAND --sync WINDOW" on the display; true when it ended in time.
bool XdotoolOn(const XvfbFixture &xvfb, const std::string &command, WindowId w) {
    ChildProcess tool;
    return xvfb.Launch(tool, {"/usr/bin/xdotool", command, "--sync", std::to_string(w)}) &&
           tool.Wait(5s).has_value();
}

TEST(X11DesktopNoWindowManager, FallsBackToTheInputFocus) {
    XvfbFixture::Options options;
    options.windowManager = false;
    XvfbFixture xvfb(options);
    ASSERT_TRUE(xvfb.Ok()) << xvfb.Error();
    X11Desktop desk(xvfb.Display());
    ASSERT_TRUE(desk.Connected());
    EXPECT_EQ(desk.ForegroundWindow(), 0u);

    test::TempDir dir;
    std::string exe = test::CopyExecutable(test::BinFolder() + "/wd_window", dir.Path(), "draw.exe");
    ChildProcess win;
    ASSERT_TRUE(xvfb.Launch(win, {exe, "Sketch"}));
    WindowId w = IdFrom(win.ReadLine(10s), "ready");
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(Contains(desk.TopLevelWindows(), w));

    ASSERT_TRUE(XdotoolOn(xvfb, "windowfocus", w));
    EXPECT_TRUE(WaitUntil([&] { return desk.ForegroundWindow() == w; }, 5s));
    EXPECT_EQ(desk.WindowText(desk.ForegroundWindow()), "Sketch");
    // A tick whose idle time a sample gives asks for the focus when it needs it.
    desk.SampleInput();
    DesktopSnapshot snapshot(desk);
    EXPECT_EQ(desk.ForegroundWindow(), w);
}

// A window manager that keeps no client list (twm) leaves frames below the root: each frame
// stands for the client inside it, shown or minimised, and the focus in a frame is its client's.
TEST(X11DesktopFramesOnly, EachFrameStandsForItsClient) {
    test::TempDir dir;
    XvfbFixture::Options options;
    options.windowManagerCommand = test::TwmCommand(dir.Path());
    XvfbFixture xvfb(options);
    ASSERT_TRUE(xvfb.Ok()) << xvfb.Error();
    X11Desktop desk(xvfb.Display());
    ASSERT_TRUE(desk.Connected());
    std::string exe = test::CopyExecutable(test::BinFolder() + "/wd_window", dir.Path(), "draw.exe");
    ChildProcess win;
    ASSERT_TRUE(xvfb.Launch(win, {exe, "Sketch"}));
    const WindowId w = IdFrom(win.ReadLine(10s), "ready");
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitUntil([&] { return desk.TopLevelWindows() == std::vector<WindowId>{w}; }, 5s))
        << desk.TopLevelWindows().size() << " windows listed";
    EXPECT_EQ(desk.Parent(w), 0u); // a frame is never a parent
    EXPECT_EQ(desk.WindowProcessId(w), static_cast<uint32_t>(win.Pid()));

    ASSERT_TRUE(XdotoolOn(xvfb, "windowfocus", w));
    EXPECT_TRUE(WaitUntil([&] { return desk.ForegroundWindow() == w; }, 5s));
    ASSERT_TRUE(XdotoolOn(xvfb, "windowminimize", w));
    EXPECT_EQ(desk.TopLevelWindows(), std::vector<WindowId>{w});
    EXPECT_TRUE(desk.IsVisible(w));
}

// An X server without MIT-SCREEN-SAVER tells the idle time by SYNC's idle counter where its clock
// is ours; where it is not (another host), it cannot tell it: it is unknown, never zero.
TEST(X11DesktopNoScreenSaver, TheIdleTimeIsToldByEventsElseUnknown) {
    XvfbFixture::Options syncOnly;
    syncOnly.windowManager = false;
    syncOnly.serverArgs = {"-extension", "MIT-SCREEN-SAVER"};
    XvfbFixture withSync(syncOnly);
    ASSERT_TRUE(withSync.Ok()) << withSync.Error();
    X11Desktop told(withSync.Display());
    ASSERT_TRUE(told.InputByEvents());
    EXPECT_TRUE(told.Sight().IdleTime);
    EXPECT_TRUE(told.IdleMilliseconds().has_value());

    XvfbFixture::Options options;
    options.windowManager = false;
    options.serverArgs = {"-extension", "MIT-SCREEN-SAVER"};
    options.serverClockAhead = std::chrono::hours(1);
    XvfbFixture xvfb(options);
    ASSERT_TRUE(xvfb.Ok()) << xvfb.Error();
    X11Desktop desk(xvfb.Display());
    ASSERT_TRUE(desk.Connected());
    EXPECT_FALSE(desk.InputByEvents());
    EXPECT_FALSE(desk.IdleMilliseconds().has_value());
    EXPECT_FALSE(desk.SampleInput().IdleMilliseconds.has_value());
    {
        DesktopSnapshot snapshot(desk);
        EXPECT_FALSE(desk.IdleMilliseconds().has_value());
    }
    EXPECT_FALSE(desk.Sight().IdleTime);
    EXPECT_EQ(desk.Sight().Front, FrontSight::Every);
    EXPECT_EQ(X11Desktop(xvfb.Display(), true).Sight().Front, FrontSight::X11Only);
}

TEST(X11DesktopServerGone, AnswersNothingAndKeepsTheProcess) {
    XvfbFixture::Options options;
    options.windowManager = false;
    auto xvfb = std::make_unique<XvfbFixture>(options);
    ASSERT_TRUE(xvfb->Ok()) << xvfb->Error();
    X11Desktop desk(xvfb->Display());
    ASSERT_TRUE(desk.Connected());
    ASSERT_FALSE(desk.TopLevelWindows().size() > 0 && desk.WindowText(desk.TopLevelWindows()[0]) == "x");
    xvfb.reset(); // the session's server ends
    EXPECT_EQ(desk.ForegroundWindow(), 0u);
    EXPECT_FALSE(desk.Connected());
    EXPECT_TRUE(desk.TopLevelWindows().empty());
    EXPECT_FALSE(desk.IdleMilliseconds().has_value()); // unknown, never "input just now"
    EXPECT_FALSE(desk.SampleInput().IdleMilliseconds.has_value());
    EXPECT_EQ(desk.Sight().Front, FrontSight::NoWindows);
}

} // namespace
} // namespace wd
