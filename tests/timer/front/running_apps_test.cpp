// The running applications on the fake desktop: classification of the window in front, the scan,
// removal, the shared counters and the session flag.
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/test_support.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"
#include "timer/process/timer_process.h"

#include <gtest/gtest.h>

#include <optional>

namespace wd {
namespace {

// The pid the fake process source treats as the timer's own; each fixture adds it under the
// timer's name, and the tests below show it is told apart from other copies of that name by this
// pid alone.
constexpr uint32_t kTimerPid = 100;

// One recorded store call; loads leave the selector empty and the index at -1, so tests compare
// only the name of a load.
struct AnalyticsCall {
    std::string name;
    std::optional<AppArray> selector;
    int index = -1;
};

// Stores nothing and only records each call in order, so tests can count loads and check which
// entry a removal wrote out.
class RecordingAnalytics final : public AppAnalyticsStore {
public:
    void LoadAppAnalytics(RunningAppsState &, const std::string &exeName) override {
        loads.push_back({exeName, {}, -1});
    }
    void WriteAppAnalytics(const RunningAppsState &, const std::string &exeName, AppArray selector,
                           int index) override {
        writes.push_back({exeName, selector, index});
    }
    std::vector<AnalyticsCall> loads, writes;
};

// The identification of the application in front as the tick makes it: the session follows.
bool Identify(TimerState &state, RunningAppsEnv &env, DateTime now) {
    // Identification runs first because the session step needs its OnlyTimer answer; the result is
    // whether the front program is monitored.
    const ForegroundApp front = IdentifyForegroundApp(state.apps, env, state.common.ApplicationList);
    FollowRunningApps(state.session, front.OnlyTimer, now);
    return front.Monitored;
}

// A timer with its own desktop and process list; the timer's process shows no window.
struct World {
    // env binds to desk, procs and analytics, which are declared before it and so are built first;
    // the structured bindings in the tests also rely on these four public members staying in this
    // order.
    World(const Clock &clock, const StringList &applications, AppAnalyticsStore &analytics)
        : state(clock), env{desk, procs, analytics} {
        state.common.ApplicationList = applications;
        // The timer's own process shows no window, yet a scan still puts it in the monitored
        // array.
        procs.Add(kTimerPid, "Wendrake.exe");
    }
    Timer state;
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    RunningAppsEnv env;
};

// Fixture list: two monitored lines, one line marked =0, a bare name and the fixed default lines;
// the timer's own process is added as in World.
class RunningAppsTest : public ::testing::Test {
protected:
    RunningAppsTest() {
        state.common.ApplicationList.Add("acad.exe=1");
        state.common.ApplicationList.Add("abcd.exe=1");
        state.common.ApplicationList.Add("viewer.exe=0");
        state.common.ApplicationList.Add("freecad.exe"); // a bare name from the browsed paths
        // Adds the fixed lines and leaves the list sorted, as DefaultApplicationsAreSortedAndFixed
        // checks.
        AddDefaultApplications(state.common.ApplicationList);
        procs.Add(kTimerPid, "Wendrake.exe");
    }

    // A process with one top-level window; returns the window.
    WindowId Start(uint32_t pid, const std::string &programId, const std::string &title,
                   WindowKind kind = WindowKind::Normal) {
        procs.Add(pid, programId);
        return desk.AddWindow(pid, title, "Cls", kind);
    }
    // Puts the window in front and runs one identification at the fake clock's time; returns
    // whether it counts as monitored.
    bool Front(WindowId w) {
        desk.SetForeground(w);
        return Identify(state, env, clock.Now());
    }
    // Process ids in array order; the scan fills the arrays from the last process to the first, so
    // the order is part of what tests check.
    std::vector<uint32_t> Pids(AppArray a) const {
        std::vector<uint32_t> out;
        for (const TAppData &d : state.apps.RunningApps.Apps(a))
            out.push_back(d.ProcessId);
        return out;
    }

    // A fixed start so dates are repeatable; tests move it with AdvanceSeconds. Declared before
    // state so the Timer is built on a constructed clock.
    FakeClock clock{46000.5};
    Timer state{clock};
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    RecordingAnalytics analytics;
    RunningAppsEnv env{desk, procs, analytics};
};

// Two lines grow to six, sorted; the timer's names match whatever their case.
TEST_F(RunningAppsTest, DefaultApplicationsAreSortedAndFixed) {
    StringList list;
    list.Add("zcad.exe=1");
    list.Add("wendrake.exe=0");
    AddDefaultApplications(list);
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list[0], "ostrabatch.exe=0");
    EXPECT_EQ(list[5], "zcad.exe=1");
    EXPECT_TRUE(IsListedApplication(list, "WendrakeView.exe"));
    EXPECT_TRUE(IsListedApplication(list, "Wendrake.exe"));
}

// Start-up needs a user data folder, here a temporary one; indexes of -1 mean no array entry is in
// front yet.
TEST_F(RunningAppsTest, StartUpAddsTheFixedLines) {
    test::TempDir dir;
    Timer s{clock};
    s.common.UserDataFolder = dir.Path();
    s.common.ApplicationList.Add("acad.exe=1");
    StartupInitialize(s, {});
    EXPECT_TRUE(s.common.ApplicationList.Sorted());
    EXPECT_TRUE(IsListedApplication(s.common.ApplicationList, "wendrake.exe"));
    EXPECT_TRUE(IsListedApplication(s.common.ApplicationList, "acad.exe"));
    EXPECT_EQ(s.apps.MonitorIndex, -1);
    EXPECT_EQ(s.apps.IgnoreIndex, -1);
}

// A match is the whole program name ignoring case: a suffix such as cad.exe inside acad.exe, a
// name without .exe, or the line text with its =flag never matches.
TEST_F(RunningAppsTest, ListedMeansTheExactProgramIgnoringCase) {
    struct Case {
        const char *name;
        bool listed;
    } cases[] = {
        {"acad.exe", true},    {"ACAD.EXE", true}, {"freecad.exe", true}, {"viewer.exe", true},
        {"cad.exe", false},    {"bcd.exe", false}, {"d.exe", false},      {"acad", false},
        {"acad.exe=1", false}, {"", false},        {"=1", false},         {"acad.exe.exe", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsListedApplication(state.common.ApplicationList, c.name), c.listed) << c.name;
}

// A program started through a link of another name (Debian's freecad runs freecad-python3): a line
// naming either its command or its executable (the id older settings hold) classifies it, and the
// command's id is what is kept and counted.
TEST_F(RunningAppsTest, ALineNamesTheCommandOrTheExecutable) {
    // Either name on the line classifies the process, with or without a flag; =0 still monitors
    // but marks it untracked; freecad=1 or a doubled .exe matches neither name.
    struct Case {
        const char *line;
        bool monitored, untracked;
    } cases[] = {
        {"freecad.exe=1", true, false},        {"freecad-python3.exe=1", true, false},
        {"FreeCAD-Python3.EXE", true, false},  {"freecad.exe=0", true, true},
        {"freecad-python3.exe=0", true, true}, {"python3.exe=1", false, false},
        {"freecad=1", false, false},           {"freecad.exe.exe=1", false, false},
    };
    for (const Case &c : cases)
        for (bool scanFirst : {true, false}) {
            SCOPED_TRACE(c.line + std::string(scanFirst ? ", scanned" : ", met in front"));
            StringList applications;
            applications.Add(c.line);
            AddDefaultApplications(applications);
            RecordingAnalytics counters;
            World world(clock, applications, counters);
            auto &[s, d, p, e] = world;
            // Pid 200 is given its command id first and its executable name second.
            p.Add(200, "freecad.exe", "freecad-python3.exe");
            WindowId w = d.AddWindow(200, "Unnamed - FreeCAD");
            if (scanFirst)
                ScanRunningApps(s.apps, e, s.common.ApplicationList);
            d.SetForeground(w);
            EXPECT_EQ(Identify(s, e, clock.Now()), c.monitored);
            // Whichever name matched, the command's id is kept as the app name and the executable
            // apart.
            EXPECT_EQ(s.apps.ThisAppName, "freecad.exe");
            EXPECT_EQ(s.apps.ThisExecutableName, "freecad-python3.exe");
            AppArray where = c.monitored ? AppArray::Monitor : AppArray::Ignore;
            // The entry is stored under the command's id, in Monitor or Ignore by the line's
            // classification.
            int at = FindRunningApp(s.apps, where, 200);
            ASSERT_GE(at, 0);
            EXPECT_EQ(s.apps.RunningApps.Apps(where)[static_cast<size_t>(at)].ExeName, "freecad.exe");
            EXPECT_EQ(IsUntrackedApplication(s.common.ApplicationList, s.apps.ThisAppName,
                                             s.apps.ThisExecutableName),
                      c.untracked);
            // Only the path where identification adds the entry loads counters under the command's
            // id; a scan loads only the shared set.
            if (!scanFirst) {
                ASSERT_FALSE(counters.loads.empty());
                EXPECT_EQ(counters.loads.back().name, "freecad.exe");
            }
        }
}

// What one identification does with the window in front.
TEST_F(RunningAppsTest, ClassifiesTheWindowInFront) {
    // None means the front pid is in neither array after identification.
    enum class Where { None, Monitor, Ignore };
    struct Case {
        const char *what;
        const char *programId; // of the process in front; "" for an unreadable process
        WindowKind kind;
        bool otherMonitoredRunning; // an acad.exe window is open besides
        bool result;
        bool sessionActive;
        Where where;
    } cases[] = {
        {"monitored", "acad.exe", WindowKind::Normal, false, true, true, Where::Monitor},
        {"monitored, other case", "AcAd.exe", WindowKind::Normal, false, true, true, Where::Monitor},
        {"monitored only (=0)", "viewer.exe", WindowKind::Normal, false, true, true, Where::Monitor},
        {"ignored, nothing monitored", "gedit.exe", WindowKind::Normal, false, false, false, Where::Ignore},
        {"ignored beside a monitored one", "gedit.exe", WindowKind::Normal, true, false, true, Where::Ignore},
        {"a name inside a listed name", "cad.exe", WindowKind::Normal, false, false, false, Where::Ignore},
        {"a name ending a listed name", "bcd.exe", WindowKind::Normal, true, false, true, Where::Ignore},
        {"desktop in front", "pcmanfm.exe", WindowKind::Desktop, true, false, true, Where::None},
        {"dock in front", "panel.exe", WindowKind::Dock, true, false, true, Where::None},
        {"dock, nothing monitored", "panel.exe", WindowKind::Dock, false, false, false, Where::None},
        // A window of no process known here is a program that is not monitored.
        {"unknown process", "", WindowKind::Normal, true, false, true, Where::None},
        {"unknown process, nothing monitored", "", WindowKind::Normal, false, false, false, Where::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        World world(clock, state.common.ApplicationList, analytics);
        auto &[s, d, p, e] = world;
        // A monitored acad.exe window beside the front one keeps a session active even when the
        // front program is not monitored.
        if (c.otherMonitoredRunning) {
            p.Add(300, "acad.exe");
            d.AddWindow(300, "drawing1.dwg - CAD");
        }
        // The scan runs before pid 200 has a window, so that pid can only enter an array through
        // identification.
        ScanRunningApps(s.apps, e, s.common.ApplicationList);
        WindowId w = d.AddWindow(200, "front", "Cls", c.kind);
        // A case without a program id adds no process, so pid 200 stays unknown to the process
        // source.
        if (*c.programId)
            p.Add(200, c.programId);
        d.SetForeground(w);
        // With the clock moved a second, SessionStart equal to Now() shows the tick itself set the
        // start while no session ran.
        clock.AdvanceSeconds(1);
        EXPECT_EQ(Identify(s, e, clock.Now()), c.result);
        EXPECT_EQ(s.apps.CurrentAppMonitored, c.result);
        EXPECT_EQ(s.session.SessionActive, c.sessionActive);
        // The pid is kept even for desktop, dock and unknown processes; only the array entry is
        // left out.
        EXPECT_EQ(s.apps.ThisProcessId, 200u);
        EXPECT_EQ(s.apps.ThisAppName, c.programId);
        bool inMonitor = FindRunningApp(s.apps, AppArray::Monitor, 200) >= 0;
        bool inIgnore = FindRunningApp(s.apps, AppArray::Ignore, 200) >= 0;
        EXPECT_EQ(inMonitor, c.where == Where::Monitor);
        EXPECT_EQ(inIgnore, c.where == Where::Ignore);
        if (!c.sessionActive) {
            EXPECT_EQ(s.session.SessionStart, clock.Now());
        }
    }
}

// The timer's own window in front counts as monitored and is what OwnToolWindow hands back.
TEST_F(RunningAppsTest, TheTimerInFrontIsAnOwnToolAndMonitored) {
    WindowId prompt = desk.AddWindow(kTimerPid, "Wendrake - Task Timer");
    Start(300, "acad.exe", "drawing1.dwg");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    EXPECT_TRUE(Front(prompt));
    EXPECT_EQ(state.apps.ThisAppName, "Wendrake.exe");
    std::optional<WindowId> own = OwnToolWindow(state.apps, desk);
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, prompt);
}

// Pid 400 shares the timer's name but is listed like any monitored program: both entries sit in
// Monitor, yet only 400 counts as another monitored app.
TEST_F(RunningAppsTest, OwnProcessIsKnownByPidNotByName) {
    // Another user's copy of the timer, or a program that happens to share the name, is a
    // process like any other; ours counts without a window.
    Start(400, "wendrake.exe", "someone else's timer");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    EXPECT_EQ(Pids(AppArray::Monitor), (std::vector<uint32_t>{400, kTimerPid}));
    EXPECT_EQ(OtherMonitoredAppCount(state.apps), 1);
    EXPECT_FALSE(OnlyTimerRunning(state.apps));
}

// Without its own entry the timer cannot tell itself apart, so the single acad entry is another
// app and the session starts.
TEST_F(RunningAppsTest, OnlyTheTimerRunningIsDecidedByPid) {
    // The timer's process cannot be read (e.g. another name space): MonitorApps then holds one
    // entry that is not the timer, and a session runs for it.
    procs.Remove(kTimerPid);
    WindowId cad = Start(300, "acad.exe", "drawing1.dwg");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    ASSERT_EQ(state.apps.RunningApps.MonitorApps.size(), 1u);
    EXPECT_TRUE(Front(cad));
    EXPECT_TRUE(state.session.SessionActive);

    // With only the timer's own entry there is no session, whatever is in front.
    World world(clock, state.common.ApplicationList, analytics);
    auto &[s, d, p, e] = world;
    // Here Monitor holds only the timer's own entry, so OnlyTimerRunning holds and even the
    // timer's window in front starts no session.
    ScanRunningApps(s.apps, e, s.common.ApplicationList);
    ASSERT_EQ(s.apps.RunningApps.MonitorApps.size(), 1u);
    EXPECT_TRUE(OnlyTimerRunning(s.apps));
    d.SetForeground(d.AddWindow(kTimerPid, "Wendrake - Task Timer"));
    EXPECT_FALSE(Identify(s, e, clock.Now()));
    EXPECT_FALSE(s.session.SessionActive);
}

// Of eight processes besides the timer only acad and the two plain-window programs gimp and gedit
// get entries; no window, a dock, a tool window, a hidden window or the setup program adds none.
TEST_F(RunningAppsTest, ScanClassifiesProcessesWithApplicationWindows) {
    Start(300, "acad.exe", "drawing1.dwg");
    Start(310, "gedit.exe", "notes.txt");
    procs.Add(320, "bash.exe"); // no window
    Start(330, "WendrakeSetup.exe", "Setup");
    Start(340, "panel.exe", "panel", WindowKind::Dock);
    Start(350, "tool.exe", "palette", WindowKind::Tool);
    WindowId owner = Start(360, "gimp.exe", "image");
    desk.AddOwned(owner, "Layers");
    WindowId hidden = Start(370, "hidden.exe", "hidden");
    desk.Window(hidden).Visible = false;
    // Pid 999 has a window but no process, so it stays out of RunningProcesses; the scan must
    // leave the earlier front window alone.
    WindowId earlier = desk.AddWindow(999, "an earlier front window");
    state.apps.RunningApps.Current.Wnd = earlier;

    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    // From the last process to the first.
    EXPECT_EQ(Pids(AppArray::Monitor), (std::vector<uint32_t>{300, kTimerPid}));
    EXPECT_EQ(Pids(AppArray::Ignore), (std::vector<uint32_t>{360, 310}));
    // Nine processes: the timer and the eight started; four entries across both arrays, and the
    // mark is set to the same count.
    EXPECT_EQ(state.apps.RunningProcesses.size(), 9u);
    EXPECT_EQ(state.apps.RunningAppCount, 4);
    EXPECT_EQ(state.apps.RunningAppCountMark, 4);
    EXPECT_EQ(state.apps.RunningApps.Current.Wnd, earlier);
    ASSERT_EQ(analytics.loads.size(), 1u);
    EXPECT_EQ(analytics.loads[0].name, "AllApps");
}

// Both acad processes end with weight 7 and ticks 25: counters set on one entry carry to the other
// as the front moves between processes of one program.
TEST_F(RunningAppsTest, ProcessesOfOneProgramShareTheirCounters) {
    WindowId a = Start(300, "acad.exe", "drawing1.dwg");
    WindowId b = Start(301, "acad.exe", "drawing2.dwg");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    Front(a);
    TAppData *first = ForegroundAppEntry(state.apps);
    ASSERT_NE(first, nullptr);
    first->InputWeight = 7;
    first->ActiveTicks = 20;
    Front(b);
    // Looks up b's entry by pid before its counters are read.
    FindRunningApp(state.apps, AppArray::Monitor, state.apps.ThisProcessId);
    TAppData *second = ForegroundAppEntry(state.apps);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(second->ProcessId, 301u);
    second->ActiveTicks = 25;
    Front(a);
    for (const TAppData &app : state.apps.RunningApps.MonitorApps)
        if (app.ExeName == "acad.exe") {
            EXPECT_EQ(app.InputWeight, 7);
            EXPECT_EQ(app.ActiveTicks, 25);
        }
}

// Loads are counted: one shared load from the scan, then one for acad.exe at the first meeting and
// none at the second.
TEST_F(RunningAppsTest, NewApplicationLoadsItsCountersOnce) {
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    WindowId w = Start(300, "acad.exe", "drawing1.dwg");
    Front(w);
    Front(w);
    ASSERT_EQ(analytics.loads.size(), 2u); // the scan's and the first meeting's
    EXPECT_EQ(analytics.loads[1].name, "acad.exe");
    EXPECT_EQ(state.apps.RunningApps.Current.Wnd, w);
    EXPECT_EQ(state.apps.RunningApps.Current.InputWeight, 0);
}

// The scan lists Ignore as 320, 310, 300, so a (pid 300) in front sits at index 2.
TEST_F(RunningAppsTest, RemoveSavesCountersAndResetsTheIndex) {
    WindowId a = Start(300, "gedit.exe", "a");
    Start(310, "kate.exe", "b");
    WindowId c = Start(320, "mousepad.exe", "c");
    ScanRunningApps(state.apps, env, state.common.ApplicationList); // IgnoreApps: 320, 310, 300
    Front(a);
    EXPECT_EQ(state.apps.IgnoreIndex, 2);
    ASSERT_NE(ForegroundAppEntry(state.apps), nullptr);

    // Removing another entry moves the last one (the one in front) into its place: the index
    // must not keep pointing past the end or at another program.
    RemoveRunningApp(state.apps, env, 320);
    EXPECT_EQ(state.apps.IgnoreIndex, -1);
    EXPECT_EQ(ForegroundAppEntry(state.apps), nullptr);
    EXPECT_EQ(Pids(AppArray::Ignore), (std::vector<uint32_t>{300, 310}));
    // The removed entry's counters are written with its array and its old position, index 0.
    ASSERT_EQ(analytics.writes.size(), 1u);
    EXPECT_EQ(analytics.writes[0].name, "mousepad.exe");
    EXPECT_EQ(analytics.writes[0].selector, AppArray::Ignore);
    EXPECT_EQ(analytics.writes[0].index, 0);
    // The timer plus two programs remain.
    EXPECT_EQ(state.apps.RunningAppCount, 3);
    EXPECT_EQ(state.apps.RunningAppCountMark, 4); // lowered by the session logic, not here
    for (const TProcessEntry &p : state.apps.RunningProcesses)
        EXPECT_NE(p.ProcessId, 320u);
    (void)c;
}

// After the scan the count is two, the timer and acad; clearing zeroes the count but leaves that
// mark.
TEST_F(RunningAppsTest, EmptyingTheArraysResetsIndexes) {
    WindowId w = Start(300, "acad.exe", "drawing1.dwg");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    Front(w);
    FindRunningApp(state.apps, AppArray::Monitor, 300);
    ASSERT_GE(state.apps.MonitorIndex, 0);
    ClearRunningApps(state.apps);
    EXPECT_EQ(state.apps.MonitorIndex, -1);
    EXPECT_EQ(state.apps.IgnoreIndex, -1);
    EXPECT_EQ(state.apps.RunningAppCount, 0);
    EXPECT_EQ(state.apps.RunningAppCountMark, 2); // lowered by the session logic when it sees the drop
    EXPECT_EQ(ForegroundAppEntry(state.apps), nullptr);
    // An index that points past the end gives no entry either.
    state.apps.CurrentAppMonitored = true;
    state.apps.MonitorIndex = 3;
    EXPECT_EQ(ForegroundAppEntry(state.apps), nullptr);
}

// A process with no window is refused; a refused Monitor add leaves the mark alone while a refused
// Ignore add recounts it, as the two checks show.
TEST_F(RunningAppsTest, AddingNeedsAWindow) {
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    int count = state.apps.RunningAppCount;
    state.apps.RunningAppCountMark = 0;
    TAppData ghost{"acad.exe", 0, 500, 500, 0, 0, {}};
    EXPECT_FALSE(AddRunningApp(state.apps, env, AppArray::Monitor, ghost));
    EXPECT_EQ(state.apps.RunningAppCountMark, 0); // untouched
    EXPECT_FALSE(AddRunningApp(state.apps, env, AppArray::Ignore, ghost));
    EXPECT_EQ(state.apps.RunningAppCountMark, count); // recounted
    desk.AddWindow(500, "now with a window");
    // Once the process has a window it is added, and a second add for the same pid is refused, so
    // the count grows by one.
    EXPECT_TRUE(AddRunningApp(state.apps, env, AppArray::Ignore, ghost));
    EXPECT_FALSE(AddRunningApp(state.apps, env, AppArray::Ignore, ghost)); // once per process
    EXPECT_EQ(state.apps.RunningAppCount, count + 1);
}

// A miss in Monitor keeps MonitorIndex at the front entry, while a miss in Ignore resets
// IgnoreIndex to -1.
TEST_F(RunningAppsTest, FindRunningAppKeepsOrResetsIndexes) {
    WindowId w = Start(300, "acad.exe", "drawing1.dwg");
    Start(310, "gedit.exe", "notes");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    Front(w);
    ASSERT_EQ(FindRunningApp(state.apps, AppArray::Monitor, 300), 0);
    ASSERT_EQ(FindRunningApp(state.apps, AppArray::Ignore, 310), 0);
    EXPECT_EQ(FindRunningApp(state.apps, AppArray::Monitor, 999), -1);
    EXPECT_EQ(state.apps.MonitorIndex, 0);
    EXPECT_EQ(FindRunningApp(state.apps, AppArray::Ignore, 999), -1);
    EXPECT_EQ(state.apps.IgnoreIndex, -1);
}

// No window in front (or one the desktop cannot see) is a program in front that is not
// monitored; the session runs on while a monitored program runs.
TEST_F(RunningAppsTest, NoWindowInFrontIsAProgramThatIsNotMonitored) {
    // A window id of 0 in front clears the identified pid and name and counts as unmonitored,
    // while the still-running acad keeps the session active.
    WindowId w = Start(300, "acad.exe", "drawing1.dwg");
    ScanRunningApps(state.apps, env, state.common.ApplicationList);
    Front(w);
    ASSERT_TRUE(Identify(state, env, clock.Now()));
    desk.SetForeground(0);
    EXPECT_FALSE(Identify(state, env, clock.Now()));
    EXPECT_EQ(state.apps.ThisProcessId, 0u);
    EXPECT_TRUE(state.apps.ThisAppName.empty());
    EXPECT_FALSE(state.apps.CurrentAppMonitored);
    EXPECT_TRUE(state.session.SessionActive);
}

} // namespace
} // namespace wd
