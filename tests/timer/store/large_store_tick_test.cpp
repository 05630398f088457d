// A drawing whose time store is large (or slow to read and write) costs the tick nothing: its
// store is read and written on the store thread, and every second worked is stored.
#include "platform/text/format.h"
#include "support/large_store_fixture.h"
#include "timer/counting/events.h"
#include "timer/process/timer.h"
#include "timer/process/timer_process.h"
#include "timer/tick_fixture.h"
#include "timer/timer_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace wd::test {
namespace {

using std::chrono::milliseconds;

// Ann's and 39 other users' stored time in a drawing over a hundred days: about 1.2 MB.
constexpr int kStoredEdit = 1000;
constexpr int kStoredElapsed = 2000;

class LargeStoreTick : public TickTest {
protected:
    LargeStoreTick() {
        large = Drawing("large.dwg");
        small = Drawing("small.dwg");
        const Settings &set = state.common.settings;
        store.stores[large] = LargeStoreText({set.PrivacyCode, set.LinePrefix, large, 40, 100,
                                              DaySerial(clock.Now()), "Ann", kStoredEdit, kStoredElapsed});
    }
    ~LargeStoreTick() override { FinishStoreJobs(state); } // nothing may run past the store

    // One tick; its wall time.
    milliseconds TimedTick() {
        const auto start = std::chrono::steady_clock::now();
        Tick();
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // The elapsed seconds the pending file holds for the drawing.
    int64_t PendingElapsed(const std::string &doc) {
        int64_t seconds = 0;
        for (const PendingEntry &e : ParsePendingFile(ReadTextFile(PendingFilePath(state.common))))
            if (e.DocPath == doc)
                seconds += e.Delta.ElapsedSeconds;
        return seconds;
    }
    // The session ends; the stores are then read back without delay.
    void ShutDown() {
        HandleStateChange(state, "Shutdown");
        store.delays.clear();
    }
    // Five seconds on the large drawing, then its window goes while the store refuses every write:
    // after ticks the tries are over and the time waits in the pending file.
    void CountFiveThenCloseWhileTheStoreRefuses(int ticks) {
        const WindowId w = OpenCad("AutoCAD - [" + large + "]");
        Tick(5);
        store.failWrites = true;
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        for (int i = 0; i < ticks; ++i) {
            Tick();
            FinishStoreJobs(state); // each try's result comes back before the next tick
        }
    }

    std::string large, small;
};

TEST_F(LargeStoreTick, AMinuteOfSwitchingKeepsTheTicksPaceAndStoresEverySecond) {
    ASSERT_GE(store.StoredBytes(large), kOffTickStoreBytes);
    store.delays[large] = milliseconds(1500); // every read or write of it takes a second and a half
    const WindowId windows[2] = {OpenCad("AutoCAD - [" + large + "]", kCadPid),
                                 OpenCad("AutoCAD - [" + small + "]", kCadPid + 1, false)};
    milliseconds longest{0};
    for (int second = 0; second < 60; ++second) {
        desk.SetForeground(windows[(second / 2) % 2]);
        longest = std::max(longest, TimedTick());
    }
    // The window closes: its store is written.
    desk.RemoveWindow(windows[0]);
    desk.SetForeground(windows[1]);
    longest = std::max(longest, TimedTick());
    EXPECT_LT(longest.count(), 500);

    // The save writes what is left; then 60 seconds were counted over 61 ticks, and all are stored.
    ShutDown();
    const UserTime inLarge = Stored(large), inSmall = Stored(small);
    EXPECT_EQ(inLarge.elapsed - kStoredElapsed + inSmall.elapsed, 60);
    EXPECT_EQ(inLarge.elapsed - kStoredElapsed, 30);
    EXPECT_EQ(inLarge.edit - kStoredEdit + inSmall.edit, 60);
    EXPECT_EQ(PendingElapsed(large) + PendingElapsed(small), 0);
}

TEST_F(LargeStoreTick, TheEntryTakesTheStoredTotalsWhenTheReadComesBack) {
    store.delays[large] = milliseconds(300);
    OpenCad("AutoCAD - [" + large + "]");
    Tick(4);
    // The read is still under way: the entry counts from zero.
    EXPECT_EQ(Cached(large).elapsed, 3);
    std::this_thread::sleep_for(milliseconds(1500));
    Tick();
    EXPECT_EQ(Cached(large).elapsed, kStoredElapsed + 4);
    EXPECT_EQ(state.cache.CurrentUserElapsedSeconds, kStoredElapsed + 4);
    // Every user of the store is in the entry, Ann once.
    const std::vector<TUserData> &users = state.cache.AllDocsArray.back().Users;
    EXPECT_EQ(std::count_if(users.begin(), users.end(), [](const TUserData &u) { return !u.Name.empty(); }),
              40);
    EXPECT_EQ(std::count_if(users.begin(), users.end(), [](const TUserData &u) { return u.Name == "Ann"; }),
              1);
}

// A write handed to the store thread as the window closes, then at once an event that saves or
// ends the timer: the time lands in the store, or in the pending file when the store cannot be
// written.
struct EndingEvent {
    const char *name;
    void (*deliver)(TimerProcess &);
    bool storeWritable;
};
void PrintTo(const EndingEvent &event, std::ostream *os) {
    *os << event.name;
}

class WriteUnderWay : public LargeStoreTick, public ::testing::WithParamInterface<EndingEvent> {};

TEST_P(WriteUnderWay, LandsInTheStoreOrThePendingFile) {
    StandardProcess timer(state);
    store.delays[large] = milliseconds(800);
    const WindowId w = OpenCad("AutoCAD - [" + large + "]");
    Tick(20);
    store.failWrites = !GetParam().storeWritable;
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    EXPECT_LT(TimedTick().count(), 500);
    GetParam().deliver(timer.process);
    EXPECT_TRUE(state.store.WritesInFlight.empty());
    store.delays.clear();
    store.failWrites = false;
    if (GetParam().storeWritable) {
        EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 20);
        EXPECT_EQ(PendingElapsed(large), 0);
    } else {
        EXPECT_EQ(Stored(large).elapsed, kStoredElapsed);
        EXPECT_EQ(PendingElapsed(large), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, WriteUnderWay,
    ::testing::Values(
        EndingEvent{"QuitSignal", [](TimerProcess &p) { p.OnQuitSignal(15); }, true},
        EndingEvent{"QuitSignalStoreRefused", [](TimerProcess &p) { p.OnQuitSignal(15); }, false},
        EndingEvent{"EndOfSession", [](TimerProcess &p) { p.OnQueryEndSession(); }, true},
        EndingEvent{"EndOfSessionStoreRefused", [](TimerProcess &p) { p.OnQueryEndSession(); }, false},
        EndingEvent{"Lock", [](TimerProcess &p) { p.OnSessionChange(SessionChange::Lock); }, true},
        EndingEvent{"CloseWithoutSaving", [](TimerProcess &p) { p.OnClose(kCloseWithoutSaving); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// While the store thread writes, the checkpoint keeps the copy of what the write holds; once the
// write is in the store, the copy leaves the pending file and nothing is added twice.
TEST_F(LargeStoreTick, AWriteUnderWayKeepsItsCopyAgainstACrash) {
    const WindowId w = OpenCad("AutoCAD - [" + large + "]");
    Tick(12);
    store.delays[large] = milliseconds(1500);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick(7); // a checkpoint while the write is under way
    EXPECT_EQ(PendingElapsed(large), 12);
    FinishStoreJobs(state);
    Tick(6);
    EXPECT_EQ(PendingElapsed(large), 0);
    store.delays.clear();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 12);
}

// The midnight write of a large store goes to the store thread too; both days are stored.
TEST_F(LargeStoreTick, MidnightWritesOnTheStoreThread) {
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(23, 59, 50, 0));
    lastInput = clock.Now();
    store.delays[large] = milliseconds(1500);
    OpenCad("AutoCAD - [" + large + "]");
    milliseconds longest{0};
    for (int second = 0; second < 20; ++second)
        longest = std::max(longest, TimedTick());
    EXPECT_LT(longest.count(), 500);
    ShutDown();
    const UserTime stored = Stored(large);
    EXPECT_EQ(stored.elapsed, kStoredElapsed + 19);
    for (int day : {DaySerial(clock.Now()) - 1, DaySerial(clock.Now())})
        EXPECT_NE(stored.spans.find("03?Ann" + DaySerialText(day) + "=("), std::string::npos) << day;
}

// The midnight write refused while the drawing stays in front: the old day's seconds wait in the
// pending file, the new day's are counted on, and all of them are stored once the store can be.
TEST_F(LargeStoreTick, ARefusedMidnightWriteKeepsTheOldDayAndCountsOn) {
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(23, 59, 50, 0));
    lastInput = clock.Now();
    store.delays[large] = milliseconds(300);
    OpenCad("AutoCAD - [" + large + "]");
    Tick(9);
    store.failWrites = true;
    Tick(); // the first tick of the new day hands the write over
    FinishStoreJobs(state);
    store.failWrites = false;
    Tick(10);
    EXPECT_EQ(Cached(large).elapsed, kStoredElapsed + 10) << "the new day counts every second";
    ShutDown();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 19);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// A write that fails on the store thread goes the way of a failed write: tried again at later
// ticks, then its time waits in the pending file.
TEST_F(LargeStoreTick, AFailedWriteIsTriedAgainThenKeptPending) {
    CountFiveThenCloseWhileTheStoreRefuses(kWriteAttempts + 5);
    EXPECT_EQ(EntriesOf(large), 0);
    EXPECT_EQ(PendingElapsed(large), 5);
    store.failWrites = false;
    Tick(11); // the pending time is merged, on the store thread
    FinishStoreJobs(state);
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 5);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// A read still under way when the window closes, or when the drawing is gone: what was counted
// meanwhile lands in the store once, or waits in the pending file for a drawing that is gone.
TEST_F(LargeStoreTick, AReadUnderWayLosesNothingWhenTheWindowCloses) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "closed");
        const std::string doc = Drawing(deleted ? "gone.dwg" : "closed.dwg");
        const Settings &set = state.common.settings;
        store.stores[doc] = LargeStoreText({set.PrivacyCode, set.LinePrefix, doc, 40, 100,
                                            DaySerial(clock.Now()), "Ann", kStoredEdit, kStoredElapsed});
        store.delays[doc] = milliseconds(1500);
        const WindowId w = OpenCad("AutoCAD - [" + doc + "]");
        Tick(6);
        ASSERT_EQ(Cached(doc).elapsed, 5) << "the read is still under way";
        if (deleted)
            std::filesystem::remove(doc);
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        Tick();
        FinishStoreJobs(state);
        Tick(2);
        FinishStoreJobs(state);
        store.delays.clear();
        EXPECT_EQ(EntriesOf(doc), 0);
        if (deleted)
            WriteTextFile(doc, "drawing"); // back, to read its store
        EXPECT_EQ(Stored(doc).elapsed + PendingElapsed(doc), kStoredElapsed + 6);
    }
}

// A read still under way when the drawing is saved under another name in the same window: the
// seconds before and after are each kept once, under the old name and the new.
TEST_F(LargeStoreTick, AReadUnderWayLosesNothingWhenTheDrawingIsRenamed) {
    store.delays[large] = milliseconds(1500);
    const WindowId w = OpenCad("AutoCAD - [" + large + "]");
    Tick(6);
    const std::string renamed = dir.File("proj/renamed.dwg");
    std::filesystem::rename(large, renamed);
    desk.SetTitle(w, "AutoCAD - [" + renamed + "]");
    Tick(4);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick();
    FinishStoreJobs(state);
    Tick(2);
    FinishStoreJobs(state);
    store.delays.clear();
    WriteTextFile(large, "drawing"); // back, to read its store
    EXPECT_EQ(Stored(large).elapsed - kStoredElapsed + PendingElapsed(large), 6);
    EXPECT_EQ(std::max(Stored(renamed).elapsed, 0) + PendingElapsed(renamed), 4);
}

// Two windows of one large drawing, in front by turns: each second is stored once.
TEST_F(LargeStoreTick, TwoWindowsOfOneDrawingStoreEachSecondOnce) {
    store.delays[large] = milliseconds(400);
    const WindowId windows[2] = {OpenCad("AutoCAD - [" + large + "]", kCadPid),
                                 OpenCad("AutoCAD - [" + large + "]", kCadPid + 1, false)};
    for (int second = 0; second < 20; ++second) {
        desk.SetForeground(windows[(second / 3) % 2]);
        Tick();
    }
    desk.RemoveWindow(windows[0]);
    desk.SetForeground(windows[1]);
    Tick(5);
    desk.RemoveWindow(windows[1]);
    desk.SetForeground(0);
    Tick();
    FinishStoreJobs(state);
    store.delays.clear();
    EXPECT_EQ(EntriesOf(large), 0);
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 25); // 26 ticks, the first finds the drawing
    EXPECT_EQ(PendingElapsed(large), 0);
}

// Two timers of one user (a second machine on the same folders) on one large drawing: each writes
// what it counted, at the same time, and both land.
TEST_F(LargeStoreTick, TwoTimersOfOneUserBothLand) {
    std::unique_ptr<Timer> other = Restarted();
    other->store.Owner = "other-machine/boot/4242/1"; // its copies are its own: it runs elsewhere
    RunningAppsEnv env{desk, procs, analytics};
    store.delays[large] = milliseconds(600);
    const WindowId w = OpenCad("AutoCAD - [" + large + "]");
    ScanRunningApps(other->apps, env, other->common.ApplicationList);
    auto tickBoth = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
            DetectActiveDocument(*other);
        }
    };
    tickBoth(12);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    tickBoth(1);
    FinishStoreJobs(state);
    FinishStoreJobs(*other);
    store.delays.clear();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 2 * 12);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// A write that fails while the drawing is open again in a new window: the entry comes back beside
// the new one, and the seconds of both are stored once.
TEST_F(LargeStoreTick, AFailedWriteComesBackBesideANewEntryOfTheSameFile) {
    const WindowId first = OpenCad("AutoCAD - [" + large + "]", kCadPid);
    Tick(5);
    store.failWrites = true;
    store.delays[large] = milliseconds(300);
    desk.RemoveWindow(first);
    const WindowId second = OpenCad("AutoCAD - [" + large + "]", kCadPid + 1);
    Tick(4);
    FinishStoreJobs(state); // the write failed: its entry is back
    store.failWrites = false;
    Tick(4);
    FinishStoreJobs(state);
    Tick(3);
    desk.RemoveWindow(second);
    desk.SetForeground(0);
    Tick();
    FinishStoreJobs(state);
    ShutDown();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 16);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// A pending delta of the large drawing merged on the store thread while a write of the same store
// is handed over: the delta is added once, the write's seconds too.
TEST_F(LargeStoreTick, APendingMergeAndAWriteOfOneStoreAddEachOnce) {
    CountFiveThenCloseWhileTheStoreRefuses(kWriteAttempts + 2);
    ASSERT_EQ(PendingElapsed(large), 5);
    store.failWrites = false;
    store.delays[large] = milliseconds(500);
    const WindowId again = OpenCad("AutoCAD - [" + large + "]", kCadPid + 1);
    Tick(7);
    desk.RemoveWindow(again);
    desk.SetForeground(0);
    Tick(12); // a merge of the pending delta is handed over too
    FinishStoreJobs(state);
    Tick(11);
    FinishStoreJobs(state);
    store.delays.clear();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 5 + 7);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// Shut-down while the read is under way: the read's result comes first, then the save writes what
// was counted on top of the stored totals.
TEST_F(LargeStoreTick, ShutDownWhileAReadIsUnderWayStoresWhatWasCounted) {
    store.delays[large] = milliseconds(1500);
    OpenCad("AutoCAD - [" + large + "]");
    Tick(4);
    ShutDown();
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 3);
    EXPECT_EQ(PendingElapsed(large), 0);
}

// The crash copy taken while the read is under way holds what was counted meanwhile; the read
// coming back does not change it.
TEST_F(LargeStoreTick, TheCrashCopyHoldsWhatWasCountedBeforeTheReadCame) {
    store.delays[large] = milliseconds(2000);
    OpenCad("AutoCAD - [" + large + "]");
    Tick(12);
    const int counted = Cached(large).elapsed;
    ASSERT_LT(counted, kStoredElapsed) << "the read is still under way";
    EXPECT_GE(PendingElapsed(large), counted - static_cast<int>(kCheckpointSeconds));
    FinishStoreJobs(state);
    Tick();
    Tick(static_cast<int>(kCheckpointSeconds));
    EXPECT_EQ(Cached(large).elapsed, kStoredElapsed + counted + 1 + static_cast<int>(kCheckpointSeconds));
    EXPECT_GE(PendingElapsed(large), counted);
    EXPECT_LE(PendingElapsed(large), counted + 1 + static_cast<int>(kCheckpointSeconds));
}

// The write on the store thread has cleared the crash copy of its entry from the pending file, and
// another timer's write of the store has since dropped the copy's id from the store, while its
// result has not come back yet. A checkpoint then must not put the copy back: after a crash the
// next start would add those seconds a second time.
TEST_F(LargeStoreTick, AWrittenCopyIsNotPutBackBeforeTheWritesResultComes) {
    std::unique_ptr<Timer> other = Restarted();
    other->store.Owner = "other-machine/boot/4242/1";
    RunningAppsEnv env{desk, procs, analytics};
    const WindowId w = OpenCad("AutoCAD - [" + large + "]", kCadPid);
    const WindowId side = OpenCad("AutoCAD - [" + small + "]", kCadPid + 1, false);
    ScanRunningApps(other->apps, env, other->common.ApplicationList);
    for (int i = 0; i < 12; ++i) {
        Tick();
        DetectActiveDocument(*other);
    }
    ASSERT_EQ(PendingElapsed(large), 2 * 10) << "the copies of both timers";
    FinishStoreJobs(state); // the reads are in
    FinishStoreJobs(*other);
    desk.RemoveWindow(w);
    desk.SetForeground(side);
    Tick();
    // The write lands; its result is held back, as when it comes just after a tick began.
    std::vector<StoreWorker::Apply> held = state.store.Worker.WaitAll();
    ASSERT_EQ(held.size(), 1u);
    DetectActiveDocument(*other);
    FinishStoreJobs(*other);
    ASSERT_EQ(Stored(large).elapsed, kStoredElapsed + 2 * 12);
    Tick(static_cast<int>(kCheckpointSeconds) + 1);

    // A crash: the copies of this timer now name a process that no longer runs.
    std::vector<PendingEntry> entries = ParsePendingFile(ReadTextFile(PendingFilePath(state.common)));
    const std::string ended = state.store.Owner.substr(0, state.store.Owner.rfind('/')) + "/1";
    for (PendingEntry &e : entries)
        if (e.Owner == state.store.Owner)
            e.Owner = ended;
    WriteTextFile(PendingFilePath(state.common), PendingFileText(entries));
    std::unique_ptr<Timer> next = Restarted();
    MergePendingStores(next->store, next->cache, next->common, next->services.store, clock.Now(), true);
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 2 * 12);
}

// A small drawing's store is read first, then a large drawing comes in front while its store is
// read on the store thread: the large drawing gets the seconds counted on it and its own day
// span, whether the user is in its store or not, and so does its crash copy.
TEST_F(LargeStoreTick, ALargeStoreAfterASmallOneGetsOnlyItsOwnSeconds) {
    const Settings &set = state.common.settings;
    const int today = DaySerial(clock.Now());
    store.stores[small] =
        LargeStoreText({set.PrivacyCode, set.LinePrefix, small, 1, 1, today, "Ann", 10, 10});
    for (const bool userInLarge : {true, false}) {
        SCOPED_TRACE(userInLarge ? "in the large store" : "not in the large store");
        const std::string doc = Drawing(userInLarge ? "big.dwg" : "other_big.dwg");
        store.stores[doc] = LargeStoreText({set.PrivacyCode, set.LinePrefix, doc, 40, 100, today,
                                            userInLarge ? "Ann" : "", kStoredEdit, kStoredElapsed});
        const int stored = userInLarge ? kStoredElapsed : 0;
        const WindowId s = OpenCad("AutoCAD - [" + small + "]", kCadPid);
        Tick(3);
        desk.SetForeground(0);          // the small drawing's window stays open
        for (int i = 0; i < 200; ++i) { // the small drawing's span lies well before the large one's
            Input();
            Tick();
        }
        store.delays[doc] = milliseconds(1500);
        const WindowId w = OpenCad("AutoCAD - [" + doc + "]", kCadPid + 1);
        const DateTime firstSecond = clock.Now() + EncodeTime(0, 0, 1, 0);
        for (int i = 0; i < 11; ++i) {
            Input();
            Tick();
        }
        // The read is still under way: 10 seconds counted, and the crash copy holds no more.
        EXPECT_EQ(Cached(doc).elapsed, 10);
        EXPECT_LE(PendingElapsed(doc), 10);
        EXPECT_GE(PendingElapsed(doc), 10 - static_cast<int>(kCheckpointSeconds));
        FinishStoreJobs(state);
        Tick();
        EXPECT_EQ(Cached(doc).elapsed, stored + 11);
        desk.RemoveWindow(w); // the second up to the close is the drawing's too
        desk.RemoveWindow(s);
        desk.SetForeground(0);
        Tick();
        FinishStoreJobs(state);
        store.delays.clear();
        const UserTime t = Stored(doc);
        EXPECT_EQ(t.elapsed, stored + 12);
        const std::string dayKey = "03?Ann" + DaySerialText(today) + "=";
        const size_t day = t.spans.find(dayKey);
        ASSERT_NE(day, std::string::npos) << t.spans;
        EXPECT_EQ(t.spans.substr(day + dayKey.size(), 6), "(" + DayFractionText(Frac(firstSecond)))
            << t.spans;
        EXPECT_EQ(PendingElapsed(doc), 0);
    }
}

} // namespace
} // namespace wd::test
