// A drawing whose time store is large (or slow to read and write) costs the tick nothing: its
// store is read and written on the store thread, and every second worked is stored.
#include "platform/format.h"
#include "support/large_store_fixture.h"
#include "tick_fixture.h"
#include "timer/timer_events.h"
#include "timer/timer_harness.h"
#include "timer/timer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    HandleStateChange(state, "Shutdown");
    store.delays.clear();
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
    HandleStateChange(state, "Shutdown");
    store.delays.clear();
    const UserTime stored = Stored(large);
    EXPECT_EQ(stored.elapsed, kStoredElapsed + 19);
    for (int day : {DaySerial(clock.Now()) - 1, DaySerial(clock.Now())})
        EXPECT_NE(stored.spans.find("03?Ann" + DaySerialText(day) + "=("), std::string::npos) << day;
}

// A write that fails on the store thread goes the way of a failed write: tried again at later
// ticks, then its time waits in the pending file.
TEST_F(LargeStoreTick, AFailedWriteIsTriedAgainThenKeptPending) {
    const WindowId w = OpenCad("AutoCAD - [" + large + "]");
    Tick(5);
    store.failWrites = true;
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    for (int i = 0; i < kWriteAttempts + 5; ++i) {
        Tick();
        FinishStoreJobs(state); // each try's result comes back before the next tick
    }
    EXPECT_EQ(EntriesOf(large), 0);
    EXPECT_EQ(PendingElapsed(large), 5);
    store.failWrites = false;
    Tick(11); // the pending time is merged, on the store thread
    FinishStoreJobs(state);
    EXPECT_EQ(Stored(large).elapsed, kStoredElapsed + 5);
    EXPECT_EQ(PendingElapsed(large), 0);
}

} // namespace
} // namespace wd::test
