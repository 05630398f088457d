// Shut-down, stand-by, wake-up, settings update and clock change on a temporary common folder with
// real document files, a fake desktop and the real record writers.
#include "shared/day_spans.h"
#include "timer/counting/state_changes.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/records.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/test_support.h"
#include "timer/counting/accounting.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace wd {
namespace {

using test::ReadTextFile;
using test::WriteTextFile;

// The same code goes into the settings file, the in-memory settings and the reading of record
// files, so all three agree.
constexpr char kCode[] = "Secret42";
constexpr uint32_t kTimerPid = 100;
constexpr uint32_t kAcadPid = 200;
constexpr uint32_t kNotepadPid = 300;
// DateTime values count days, so one second is 1/86400 day; 0.01 day is 864 s.
constexpr double kSecond = 1.0 / 86400.0;

std::string IniText(const std::string &common, const std::string &extra = "") {
    return "[Install]\r\nCommonFileLocation=" + common + "\r\nPrivacyCode=" + kCode +
           "\r\nInstall_Update=0\r\n[Timers]\r\nIdleTimer=300\r\n[Applications]\r\nacad.exe=1\r\n"
           "[FileExtensions]\r\n*.dwg=1\r\n[FileOperations]\r\nTriggerUpdate=0\r\n" +
           extra;
}

class StateChanges : public ::testing::Test {
protected:
    // Each test gets a fresh tree: common with its Session Log and Analytics folders, the
    // program's Configure folder with the settings file, and docs for drawings; the in-memory
    // settings below mirror the file, so a check that finds no change leaves them as they are.
    StateChanges() {
        std::filesystem::create_directories(dir.File("common/Session Log"));
        std::filesystem::create_directories(dir.File("common/Analytics"));
        std::filesystem::create_directories(dir.File("prog/Configure"));
        std::filesystem::create_directories(dir.File("docs"));
        common = dir.File("common");
        WriteTextFile(IniPath(), IniText(common));

        state.common.ProgramFolder = dir.File("prog");
        state.common.UserDataFolder = dir.File("data");
        Settings &s = state.common.settings;
        s.CommonFileLocation = common;
        s.PrivacyCode = kCode;
        s.LinePrefix = std::string(kCode) + "WD4_";
        s.Latency = 9;
        s.IdleTimer = 300;
        s.DaysInRecent = 14;
        state.common.CurrentUser = "Ann Smith";
        state.common.ApplicationList.Add("acad.exe=1");
        AddDefaultApplications(state.common.ApplicationList);
        state.records.RecordLockWait = std::chrono::milliseconds(200);

        // The timer reaches windows, processes and document stores only through these fakes; the
        // timer's own process is listed so that scans find it running.
        state.services.desktop = &desk;
        state.services.processes = &procs;
        state.services.store = &store;
        procs.Add(kTimerPid, "wendrake.exe");
        // Errors go to a log inside the tree, which the destructor prints only when the test
        // failed.
        state.common.log.SetPath(dir.File("WendrakeError.log"));
        state.common.log.SetLoggingEnabled(true);
    }
    ~StateChanges() override {
        if (HasFailure())
            std::cerr << ReadTextFile(dir.File("WendrakeError.log"));
    }

    std::string IniPath() const { return dir.File("prog/Configure/Wendrake.ini"); }

    // A document file with a cache entry for the current user; the entry becomes current.
    int OpenDocument(const std::string &name, int editSeconds) {
        std::string path = dir.File("docs/" + name);
        WriteTextFile(path, "drawing " + name);
        TDocData doc;
        SetDocPathFields(path, doc);
        TUserData user;
        user.Name = state.common.CurrentUser;
        user.EditSeconds = editSeconds;
        user.ElapsedSeconds = editSeconds + 5;
        // The user's span for today opens 0.01 day (864 s) before the fake clock's time.
        user.TodaySpans = NewIntervalText(clock.Now() - 0.01);
        // Each call appends an entry: the first document gets index 0 and the second 1, and the
        // newest one is made current.
        int index = StoreDocEntry(state.cache, doc, {user}, {});
        state.cache.CurrentDocIndex = index;
        state.cache.CurrentUserIndex = 0;
        return index;
    }

    // acad.exe running with a window, plus notepad.exe (not monitored), both scanned.
    void StartApplications() {
        procs.Add(kAcadPid, "acad.exe");
        desk.AddWindow(kAcadPid, "AutoCAD - [a.dwg]", "Afx");
        procs.Add(kNotepadPid, "notepad.exe");
        desk.AddWindow(kNotepadPid, "notes - Notepad", "Notepad");
        // The scan fills state.apps from the fake desktop and processes, sorting them by the
        // application list.
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
    }

    void RunSession(double days) {
        state.session.SessionActive = true;
        // A running session that began days ago and ends now, as a tick would leave it.
        state.session.SessionEnd = clock.Now();
        state.session.SessionStart = state.session.SessionEnd - days;
        state.session.SessionLength = days;
    }

    std::vector<std::string> Records(RecordKind kind) const {
        // Reads back the lines of one record file in the common folder with the code, as the real
        // writers stored them.
        return LoadRecordLines(RecordFilePath(common, kind), kCode, kind).Lines();
    }

    std::vector<uint32_t> Pids(AppArray which) const {
        std::vector<uint32_t> out;
        for (const TAppData &a : state.apps.RunningApps.Apps(which))
            out.push_back(a.ProcessId);
        return out;
    }

    // The edit seconds of the current user that the document's store holds, -1 without a store.
    int StoredEditSeconds(const std::string &name) {
        // A separate Viewer state with the same settings reads the document's store from disk, so
        // the result shows only what was written there and never the timer's cache.
        CommonState reader(ProgramKind::Viewer, clock);
        reader.settings = state.common.settings;
        DocCache cache;
        if (!ReadProps(reader, store, cache, dir.File("docs/" + name)) || cache.AllDocsArray.empty())
            return -1;
        for (const TUserData &u : cache.AllDocsArray.front().Users)
            if (u.Name == state.common.CurrentUser)
                return u.EditSeconds;
        return -1;
    }

    test::TempDir dir;
    std::string common;
    // The fake clock starts at a fixed moment and moves only when a test moves it.
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 30, 0, 0)};
    // state and env are built from members declared above them, which are constructed first.
    Timer state{clock};
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    SidecarStreamStore store{std::chrono::milliseconds(200)};
    NoAppAnalytics noAnalytics;
    RunningAppsEnv env{desk, procs, noAnalytics};
};

// ---- Shutdown ----

TEST_F(StateChanges, ShutdownWritesEverythingAndEmptiesTheCache) {
    StartApplications();
    OpenDocument("a.dwg", 120);
    OpenDocument("b.dwg", 60);
    // Marking the second document as previous lets the test see shutdown clear that index too.
    state.cache.PreviousDocIndex = 1;
    RunSession(0.01);
    state.session.TaskName = "Layout";
    state.session.TaskStart = clock.Now() - 0.02;

    HandleStateChange(state, "Shutdown");

    // After shutdown the cache and both indexes are empty, while each document's store holds its
    // edit seconds: 120 and 60.
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    EXPECT_EQ(state.cache.CurrentDocIndex, -1);
    EXPECT_EQ(state.cache.PreviousDocIndex, -1);
    EXPECT_EQ(StoredEditSeconds("a.dwg"), 120);
    EXPECT_EQ(StoredEditSeconds("b.dwg"), 60);
    EXPECT_EQ(Records(RecordKind::Task).size(), 1u);
    EXPECT_EQ(Records(RecordKind::Session).size(), 1u);
    EXPECT_TRUE(IsRegularFile(dir.File("common/Analytics/VarnAnalytics.dat")));
    EXPECT_TRUE(IsRegularFile(dir.File("common/Analytics/AppAnalytics.dat")));
    EXPECT_TRUE(state.apps.RunningApps.MonitorApps.empty());
    EXPECT_TRUE(state.apps.RunningApps.IgnoreApps.empty());
    EXPECT_EQ(state.session.TaskName, "");
    EXPECT_TRUE(state.session.TaskPromptSuppressed);
    // The timer may go on running after a lock: the session itself is left alone.
    EXPECT_TRUE(state.session.SessionActive);
    EXPECT_FALSE(state.UpdateInProgress);
}

TEST_F(StateChanges, ShutdownKeepsAnEntryWhoseStoreCannotBeWritten) {
    // Deleting gone.dwg leaves its entry with no file to hold its store; shutdown must keep that
    // entry rather than drop its time.
    OpenDocument("a.dwg", 120);
    int gone = OpenDocument("gone.dwg", 30);
    std::filesystem::remove(dir.File("docs/gone.dwg"));
    ASSERT_EQ(gone, 1);

    HandleStateChange(state, "Shutdown");

    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FileName, "gone.dwg");
    EXPECT_EQ(StoredEditSeconds("a.dwg"), 120);
}

TEST_F(StateChanges, PendingActivityAtShutdownIsStoredWithTheShutdownWord) {
    OpenDocument("Part A.dwg", 10);
    // An activity of 0.05 day (72 minutes) is still running when shutdown arrives.
    state.session.ActivityStart = clock.Now() - 0.05;
    state.session.ActivityElapsed = 0.05;

    HandleStateChange(state, "Shutdown");

    std::vector<std::string> lines = Records(RecordKind::Activity);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> f = SplitFields(lines[0], '|');
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], "Ann Smith");
    EXPECT_EQ(f[1], "Part A.dwg");
    // With no activity text, the third field is only a space, the program name and the state word.
    EXPECT_EQ(f[2], " Wendrake Shutdown");
    EXPECT_EQ(state.session.ActivityElapsed, 0);
    EXPECT_EQ(state.session.ActivityStart, 0);
}

TEST_F(StateChanges, AnActivityRecordedAtStandbyIsNotRepeatedAtShutdown) {
    state.session.ActivityText = "Phone call";
    state.session.ActivityStart = clock.Now() - 0.05;
    state.session.ActivityElapsed = 0.05;
    // Standby writes the Phone call activity and clears its text, so the later shutdown must write
    // only the second activity, which has no text.
    HandleStateChange(state, "Standby");
    EXPECT_EQ(state.session.ActivityText, "");

    state.session.ActivityStart = clock.Now() - 0.01;
    state.session.ActivityElapsed = 0.01;
    HandleStateChange(state, "Shutdown");

    std::vector<std::string> activities;
    for (const std::string &line : Records(RecordKind::Activity))
        activities.push_back(SplitFields(line, '|').at(1) + "|" + SplitFields(line, '|').at(2));
    // The records are compared sorted, since the test fixes no order for them in the file.
    std::sort(activities.begin(), activities.end());
    EXPECT_EQ(activities, (std::vector<std::string>{"No Document | Wendrake Shutdown",
                                                    "No Document |Phone call Wendrake Standby"}));
}

// ---- Sessions shorter than 17.28 s ----

struct ShortSessionCase {
    const char *name;
    const char *what;
    // Session length in days.
    double length;
    // Whether a session record is expected.
    bool written;
};

class ShortSession : public StateChanges, public ::testing::WithParamInterface<ShortSessionCase> {};

// The minimum is 0.0002 day, 17.28 s: a session of exactly that length is not written, and one of
// 0.00021 day (18.144 s) is, at shutdown, standby and update alike.
TEST_P(ShortSession, IsWrittenOnlyWhenLongerThanTheMinimum) {
    const ShortSessionCase &c = GetParam();
    RunSession(c.length);
    HandleStateChange(state, c.what);
    EXPECT_EQ(Records(RecordKind::Session).size(), c.written ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AllWritingMoments, ShortSession,
    ::testing::Values(ShortSessionCase{"ShutdownAtMinimum", "Shutdown", 0.0002, false},
                      ShortSessionCase{"ShutdownAbove", "Shutdown", 0.00021, true},
                      ShortSessionCase{"StandbyAtMinimum", "Standby", 0.0002, false},
                      ShortSessionCase{"StandbyAbove", "Standby", 0.00021, true},
                      // No monitored application besides the timer: the update ends the session.
                      ShortSessionCase{"UpdateAtMinimum", "Update", 0.0002, false},
                      ShortSessionCase{"UpdateAbove", "Update", 0.00021, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Standby and Wakeup ----

TEST_F(StateChanges, StandbyTwiceKeepsDocumentsAndWritesOnce) {
    StartApplications();
    OpenDocument("a.dwg", 120);
    RunSession(0.01);
    state.session.TaskName = "Layout";
    state.session.TaskStart = clock.Now() - 0.02;
    state.session.ActivityStart = clock.Now() - 0.03;
    state.session.ActivityElapsed = 0.03;

    // A suspend request followed by the suspend, with no tick between.
    HandleStateChange(state, "Standby");
    // Standby writes the task, activity and session records and ends the session but keeps the
    // cache and the applications; the second call finds nothing left to write, so each record
    // appears once.
    HandleStateChange(state, "Standby");

    EXPECT_EQ(state.cache.AllDocsArray.size(), 1u);
    // -1 means standby left the document's store unwritten.
    EXPECT_EQ(StoredEditSeconds("a.dwg"), -1);
    EXPECT_EQ(Records(RecordKind::Task).size(), 1u);
    EXPECT_EQ(Records(RecordKind::Activity).size(), 1u);
    EXPECT_EQ(Records(RecordKind::Session).size(), 1u);
    EXPECT_FALSE(state.session.SessionActive);
    EXPECT_EQ(Pids(AppArray::Monitor).size(), 2u); // the applications are kept
}

TEST_F(StateChanges, WakeupStartsTheSessionClockAnew) {
    RunSession(0.01);
    // An hour passes while asleep; wakeup starts a zero-length session at the new time instead of
    // counting that hour, and sets the clock-change flag.
    clock.AdvanceSeconds(3600);
    HandleStateChange(state, "Wakeup");
    EXPECT_EQ(state.session.SessionStart, clock.Now());
    EXPECT_EQ(state.session.SessionEnd, clock.Now());
    EXPECT_EQ(state.session.SessionLength, 0);
    EXPECT_TRUE(state.TimeChangeAdjusted);
}

TEST_F(StateChanges, WakeupAfterALockFindsTheRunningApplicationsAgain) {
    StartApplications();
    std::vector<uint32_t> monitored = Pids(AppArray::Monitor);
    std::vector<uint32_t> ignored = Pids(AppArray::Ignore);
    ASSERT_EQ(monitored.size(), 2u);
    // Shutdown empties the application lists; wakeup must rebuild them from the processes still
    // running, in the same order.
    HandleStateChange(state, "Shutdown");
    ASSERT_TRUE(state.apps.RunningApps.MonitorApps.empty());

    HandleStateChange(state, "Wakeup");

    EXPECT_EQ(Pids(AppArray::Monitor), monitored);
    EXPECT_EQ(Pids(AppArray::Ignore), ignored);
}

TEST_F(StateChanges, WakeupAfterStandbyKeepsTheApplicationsAndTheirCounters) {
    StartApplications();
    // A counter set by hand shows that wakeup after standby keeps the existing entries rather than
    // making them anew.
    state.apps.RunningApps.MonitorApps[0].ActiveTicks = 77;
    HandleStateChange(state, "Standby");
    HandleStateChange(state, "Wakeup");
    ASSERT_EQ(state.apps.RunningApps.MonitorApps.size(), 2u);
    EXPECT_EQ(state.apps.RunningApps.MonitorApps[0].ActiveTicks, 77);
}

// ---- Clock change ----

TEST_F(StateChanges, ClockChangeShiftsTheRunningTimesOnce) {
    OpenDocument("a.dwg", 120);
    RunSession(0.01);
    // TickTime is the reference for a clock change: the shift is the new time minus the last tick.
    state.tick.TickTime = clock.Now();
    state.session.TaskStart = clock.Now() - 0.02;
    state.session.TaskElapsed = 0.02;
    state.session.ActivityStart = clock.Now() - 0.03;
    state.session.ActivityElapsed = 0.03;
    const DateTime sessionStart = state.session.SessionStart, taskStart = state.session.TaskStart;
    const DateTime activityStart = state.session.ActivityStart;

    // Two hours plus half a second: the shift is 0.083333 + 0.0000058 day, and it applies to every
    // running start time.
    const double jump = 2.0 / 24; // the clock is set two hours ahead
    const DateTime now = clock.Now() + jump + 0.5 * kSecond;
    AdjustForTimeChange(state, now);
    // The test expects only one shift even though the change is reported twice.
    AdjustForTimeChange(state, now); // the same change reported twice

    const double shift = jump + 0.5 * kSecond;
    // The session start and end both move, so its length stays 0.01 day.
    EXPECT_NEAR(state.session.SessionStart, sessionStart + shift, 1e-9);
    EXPECT_NEAR(state.session.SessionEnd, now, 1e-9);
    EXPECT_NEAR(state.session.SessionLength, 0.01, 1e-9);
    EXPECT_NEAR(state.session.TaskStart, taskStart + shift, 1e-9);
    // Unlike the session's length, the task's elapsed time grows by the shift.
    EXPECT_NEAR(state.session.TaskElapsed, 0.02 + shift, 1e-9);
    EXPECT_NEAR(state.session.ActivityStart, activityStart + shift, 1e-9);
    EXPECT_TRUE(state.TimeChangeAdjusted);
}

TEST_F(StateChanges, ClockChangeClosesTheOpenSpanAndOpensANewOne) {
    const DateTime tick = clock.Now();
    OpenDocument("a.dwg", 120);
    TUserData &user = state.cache.AllDocsArray[0].Users[0];
    // A closed span for today is written by hand: the day serial, then (start-end) as fractions of
    // the day, ending in a bar.
    user.TodaySpans = DaySerialText(DaySerial(tick)) + "(" + DayFractionText(Frac(tick - 0.01)) + "-" +
                      DayFractionText(Frac(tick)) + ")|";
    const std::string before = user.TodaySpans;
    state.tick.TickTime = tick;

    const DateTime now = tick + 2.0 / 24;
    AdjustForTimeChange(state, now);

    // The span before the jump is left as it was, and a zero-length span at the new time is
    // appended.
    const std::string fresh = "(" + DayFractionText(Frac(now)) + "-" + DayFractionText(Frac(now)) + ")|";
    EXPECT_EQ(state.cache.AllDocsArray[0].Users[0].TodaySpans, before + fresh);
}

TEST_F(StateChanges, TheTickAfterAClockChangeExtendsTheNewSpan) {
    const DateTime tick = clock.Now();
    OpenDocument("a.dwg", 120);
    state.cache.AllDocsArray[0].Users[0].TodaySpans = NewIntervalText(tick);
    state.tick.TickTime = state.tick.LastTickTime = tick;

    const DateTime now = tick + 2.0 / 24;
    AdjustForTimeChange(state, now);
    // A tick three seconds after the jump must stretch the new span to its own time and leave the
    // earlier span untouched.
    clock.Set(now + 3 * kSecond);
    state.tick.TickTime = clock.Now();
    AccumulateDocumentTime(state, 0, 0);

    const std::string spans = state.cache.AllDocsArray[0].Users[0].TodaySpans;
    EXPECT_EQ(spans, NewIntervalText(tick) + "(" + DayFractionText(Frac(now)) + "-" +
                         DayFractionText(Frac(clock.Now())) + ")|");
}

TEST_F(StateChanges, EveryTickLetsTheNextClockChangeShiftAgain) {
    state.tick.TickTime = clock.Now();
    state.session.TaskName = "Layout";
    state.session.TaskStart = clock.Now() - 0.01;
    state.session.TaskElapsed = 0.01;
    const DateTime start = state.session.TaskStart;
    // A jump of half a day moves the task start by 0.5 and sets the flag.
    AdjustForTimeChange(state, clock.Now() + 0.5);
    ASSERT_TRUE(state.TimeChangeAdjusted);

    // A tick that finds no application in front returns early; it still clears the flag.
    clock.Set(clock.Now() + 0.5);
    DetectActiveDocument(state);
    EXPECT_FALSE(state.TimeChangeAdjusted);
    // Once the tick has cleared the flag, a further jump of 0.25 day shifts again: 0.5 + 0.25 =
    // 0.75 in all.
    AdjustForTimeChange(state, state.tick.TickTime + 0.25);
    EXPECT_NEAR(state.session.TaskStart, start + 0.75, 1e-6);
}

TEST_F(StateChanges, ClockChangeBeforeTheFirstTickMovesNothing) {
    state.session.SessionStart = clock.Now();
    // Here no tick has set TickTime, so a one-day jump has no reference and SessionStart stays
    // where it was.
    AdjustForTimeChange(state, clock.Now() + 1);
    EXPECT_EQ(state.session.SessionStart, clock.Now());
}

// ---- Settings check and update ----

TEST_F(StateChanges, FingerprintSeesEveryChange) {
    const std::string path = dir.File("long.ini");
    const DateTime stamp = clock.Now() - 1;
    // A 6000-byte file of one letter with a fixed time; IniFileChecksum must be nonzero for it and
    // the same when read a second time.
    std::string text(6000, 'x');
    WriteTextFile(path, text);
    ASSERT_TRUE(SetFileModifiedDate(path, stamp));
    const uint32_t first = IniFileChecksum(path);
    const uint32_t middleSum = GetCheckSum(path);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(IniFileChecksum(path), first);

    // One byte far from the middle, same size and time: the middle sum does not see it.
    std::string changed = text;
    changed[10] = 'y';
    WriteTextFile(path, changed);
    ASSERT_TRUE(SetFileModifiedDate(path, stamp));
    EXPECT_EQ(GetCheckSum(path), middleSum);
    EXPECT_NE(IniFileChecksum(path), first);

    // The same bytes written again later: only the time differs.
    WriteTextFile(path, text);
    // The same bytes with the time moved by 2 s must still change the fingerprint.
    ASSERT_TRUE(SetFileModifiedDate(path, stamp + 2 * kSecond));
    EXPECT_NE(IniFileChecksum(path), first);

    // A missing file gives 0, the same value that a failed read leaves in IniChecksum.
    EXPECT_EQ(IniFileChecksum(dir.File("missing.ini")), 0u);
}

TEST_F(StateChanges, SavingUnchangedValuesStillTriggersAnUpdate) {
    // With the stored fingerprint equal to the file's, the check reads nothing, so the task list
    // written below is not loaded yet.
    state.IniChecksum = IniFileChecksum(IniPath());
    CheckIniModified(state);
    EXPECT_TRUE(state.common.TaskList.Empty()); // nothing changed, nothing read

    WriteTextFile(dir.File("common/TaskList.txt"), "Layout\r\nReview\r\n");
    // The options page saves the same values; its TriggerUpdate flip is undone by a second save.
    WriteTextFile(IniPath(), IniText(common));
    // Same bytes, modification time 2 s later: only the time tells the check that the file was
    // saved.
    SetFileModifiedDate(IniPath(), GetFileModifiedDate(IniPath()) + 2 * kSecond);
    CheckIniModified(state);

    EXPECT_EQ(state.common.TaskList.Lines(), (std::vector<std::string>{"Layout", "Review"}));
    EXPECT_NE(state.IniChecksum, 0u);
}

TEST_F(StateChanges, UpdateTakesTheNewSettingsAndScansAgain) {
    StartApplications();
    RunSession(0.01);
    // BrowsedAppPaths makes notepad monitored and Purge turns RetainPercents off; IniFile then
    // replaces the 300 in the text with an IdleTimer of 120.
    WriteTextFile(IniPath(), IniText(common, "[BrowsedAppPaths]\r\n/opt/notes/notepad.exe=1\r\n") +
                                 "[Purge]\r\nRetainPercents=0\r\n");
    IniFile ini(IniPath());
    ini.WriteInteger("Timers", "IdleTimer", 120);
    ASSERT_TRUE(ini.Save());

    HandleStateChange(state, "Update");

    // Every value comes from the file: IdleTimer 120, RetainPercents off, and wendrake.exe listed
    // with =0.
    EXPECT_EQ(state.common.settings.IdleTimer, 120);
    EXPECT_FALSE(state.common.settings.RetainPercents);
    EXPECT_GE(state.common.ApplicationList.IndexOf("wendrake.exe=0"), 0);
    // Two processes were monitored before the update; the new scan adds notepad and leaves nothing
    // ignored.
    EXPECT_EQ(Pids(AppArray::Monitor).size(), 3u); // notepad is monitored now
    EXPECT_TRUE(Pids(AppArray::Ignore).empty());
    // acad.exe still runs with a window, so the session stays active and no session record is
    // written.
    EXPECT_TRUE(state.session.SessionActive); // other monitored applications run
    EXPECT_TRUE(Records(RecordKind::Session).empty());
    EXPECT_FALSE(state.UpdateInProgress);
}

TEST_F(StateChanges, UpdateWithOnlyTheTimerRunningEndsTheSession) {
    // With acad.exe lacking a window, the update finds only the timer, so it ends the session,
    // writes its record and moves SessionStart to now.
    procs.Add(kAcadPid, "acad.exe"); // running, but without a window
    RunSession(0.01);
    clock.AdvanceSeconds(5);
    HandleStateChange(state, "Update");
    EXPECT_FALSE(state.session.SessionActive);
    EXPECT_EQ(state.session.SessionStart, clock.Now());
    EXPECT_EQ(Records(RecordKind::Session).size(), 1u);
}

struct BadSettingsCase {
    const char *name;
    std::optional<std::string> text; // nullopt: no file
};

class BadSettingsFile : public StateChanges, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadSettingsFile, KeepsTheOldSettingsAndIsReadAgainLater) {
    const BadSettingsCase &c = GetParam();
    state.common.settings.IdleTimer = 77;
    state.common.TaskList.Add("Old task");
    if (c.text)
        WriteTextFile(IniPath(), *c.text);
    else
        std::filesystem::remove(IniPath());
    // Old values that the bad file must not replace, and a stored fingerprint that the file's does
    // not match in these cases, so the check tries to read.
    state.IniChecksum = 12345;

    CheckIniModified(state);

    EXPECT_EQ(state.common.settings.IdleTimer, 77);
    EXPECT_EQ(state.common.settings.CommonFileLocation, common);
    EXPECT_EQ(state.common.settings.PrivacyCode, kCode);
    EXPECT_EQ(state.common.TaskList.Count(), 1);
    EXPECT_NE(state.common.settings.InstallUpdate, "Install");
    // The fingerprint is reset to 0, so the next check reads the file again, whatever it then
    // holds.
    EXPECT_EQ(state.IniChecksum, 0u);
    EXPECT_FALSE(state.UpdateInProgress);

    // The writer finishes: the next check takes the file.
    WriteTextFile(IniPath(), ReplaceAll("IdleTimer=300", "IdleTimer=60", IniText(common)));
    // The finished file has IdleTimer=60, which this check takes.
    CheckIniModified(state);
    EXPECT_EQ(state.common.settings.IdleTimer, 60);
    EXPECT_NE(state.IniChecksum, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    MissingOrHalfWritten, BadSettingsFile,
    ::testing::Values(BadSettingsCase{"Missing", std::nullopt}, BadSettingsCase{"Empty", std::string()},
                      BadSettingsCase{"CutInTheInstallSection", std::string("[Install]\r\nCommonFil")},
                      BadSettingsCase{"NoCommonFileLocation", std::string("[Timers]\r\nIdleTimer=60\r\n")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StateChanges, NameListsArePlacedByTheirOwnFilesAndMayBeMissing) {
    WriteTextFile(dir.File("common/Session Log/TaskList.txt"), "Layout\r\n");
    WriteTextFile(dir.File("common/ActivityList.txt"), "Meeting\r\n");
    WriteTextFile(dir.File("common/Session Log/ActivityList.txt"), "Lunch\r\n");
    // The task list is expected from Session Log and the activity list from the common folder
    // itself, with the Lunch copy in Session Log ignored.
    HandleStateChange(state, "Update");
    EXPECT_EQ(state.common.TaskList.Lines(), (std::vector<std::string>{"Layout"}));
    EXPECT_EQ(state.common.ActivityList.Lines(), (std::vector<std::string>{"Meeting"}));

    std::filesystem::remove(dir.File("common/Session Log/TaskList.txt"));
    // Clearing the fingerprint forces a read; the missing task list then leaves TaskList empty.
    state.IniChecksum = 0;
    CheckIniModified(state);
    EXPECT_TRUE(state.common.TaskList.Empty());
    EXPECT_NE(state.IniChecksum, 0u); // no retry loop for a list that is not there
}

TEST_F(StateChanges, InstallRequestKeepsTheSettingsAndAsksToEnd) {
    state.common.settings.IdleTimer = 77;
    // The update takes the install request from the file but keeps IdleTimer at 77 instead of the
    // file's 300.
    WriteTextFile(IniPath(), ReplaceAll("Install_Update=0", "Install_Update=Install", IniText(common)));
    HandleStateChange(state, "Update");
    EXPECT_EQ(state.common.settings.InstallUpdate, "Install");
    EXPECT_EQ(state.common.settings.IdleTimer, 77);
}

TEST_F(StateChanges, OtherStateTextsChangeNothing) {
    OpenDocument("a.dwg", 120);
    RunSession(0.01);
    HandleStateChange(state, "shutdown"); // compared case-sensitively
    // A state word the code does not know is ignored in the same way.
    HandleStateChange(state, "Refresh");
    EXPECT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_TRUE(state.session.SessionActive);
    EXPECT_TRUE(Records(RecordKind::Session).empty());
}

} // namespace
} // namespace wd
