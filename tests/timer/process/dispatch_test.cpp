/*
 * Checks how TimerProcess routes outside events (close codes, quit signals, end of session, power
 * and session changes, time changes, timer firings and passed parameters) to the timer's routines.
 * A TimerHarness records each routine call as a string, along with the exit codes of requested
 * quits and the state of its session service. The table-driven cases compare the exact call list,
 * whether any timer runs afterwards, and the quits. The remaining tests check the timer periods,
 * that real timers drive the tick from a Qt event loop, the order in which the sampler thread's
 * samples are counted, the wiring of session events, and start-up without a session service.
 */
#include "timer/timer_harness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace wd::test {
namespace {

using Strings = std::vector<std::string>;

// calls is the exact ordered list of routine calls; timersAfter is the expected AnyTimerActive
// result once the event is handled; quits holds the requested exit codes and stays empty when the
// event must not end the process.
struct DispatchCase {
    const char *name;
    std::function<void(TimerProcess &)> event;
    Strings calls;
    bool timersAfter;
    std::vector<int> quits;
};

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, EventReachesItsHandler) {
    const DispatchCase &c = GetParam();
    TimerHarness h;
    // Timers are running before each event, so an event that pauses or saves shows up as
    // timersAfter being false.
    h.process.SetTimers();
    c.event(h.process);
    EXPECT_EQ(h.routines.calls, c.calls);
    EXPECT_EQ(h.process.AnyTimerActive(), c.timersAfter);
    EXPECT_EQ(h.quits, c.quits);
}

// Close code 7 saves and quits with 0, code 8 quits without a save, and any other code (0 here)
// takes the saving path; ending the session saves without quitting, and signals 15 and 1 both save
// and quit.
const DispatchCase kCases[] = {
    {"CloseSevenSavesAndEnds",
     [](TimerProcess &p) { p.OnClose(7); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
    {"CloseEightEndsWithoutSaving", [](TimerProcess &p) { p.OnClose(8); }, {}, false, {0}},
    {"CloseWithOtherCodeSaves",
     [](TimerProcess &p) { p.OnClose(0); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
    {"QueryEndSessionSavesAndRunsOn",
     [](TimerProcess &p) { p.OnQueryEndSession(); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {}},
    {"SigtermSavesAndEnds",
     [](TimerProcess &p) { p.OnQuitSignal(15); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
    {"SighupSavesAndEnds",
     [](TimerProcess &p) { p.OnQuitSignal(1); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
    {"LostDisplaySaves",
     [](TimerProcess &p) { p.OnDisplayLost(); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {}},
    {"LostDisplayAfterQuitSavesNothingMore",
     [](TimerProcess &p) {
         // Once a quit has been handled, losing the display adds no second save.
         p.OnClose(7);
         p.OnDisplayLost();
     },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
    {"CancelledShutdownSetsTimersAgain",
     [](TimerProcess &p) {
         // The Wakeup call is recorded with timers still off, yet they run afterwards, so the
         // timers are set again only after the state change returns.
         p.OnQueryEndSession();
         p.OnShutdownCancelled();
     },
     {"HandleStateChange(Shutdown) timers off", "HandleStateChange(Wakeup) timers off"},
     true,
     {}},
    {"QuerySuspendPauses",
     [](TimerProcess &p) { p.OnPower(PowerEvent::QuerySuspend); },
     {"HandleStateChange(Standby) timers off"},
     false,
     {}},
    {"SuspendPauses",
     [](TimerProcess &p) { p.OnPower(PowerEvent::Suspend); },
     {"HandleStateChange(Standby) timers off"},
     false,
     {}},
    {"ResumeWakesAndSetsTimers",
     [](TimerProcess &p) {
         p.OnPower(PowerEvent::Suspend);
         p.OnPower(PowerEvent::ResumeSuspend);
     },
     {"HandleStateChange(Standby) timers off", "HandleStateChange(Wakeup) timers off"},
     true,
     {}},
    {"LockSaves",
     [](TimerProcess &p) { p.OnSessionChange(SessionChange::Lock); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {}},
    {"LogOffSaves",
     [](TimerProcess &p) { p.OnSessionChange(SessionChange::LogOff); },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {}},
    {"UnlockWakes",
     [](TimerProcess &p) {
         // Unlock after Lock wakes the timer the same way; LogOn without an earlier pause finds
         // the timers still running, so its Wakeup is recorded with timers on.
         p.OnSessionChange(SessionChange::Lock);
         p.OnSessionChange(SessionChange::Unlock);
     },
     {"HandleStateChange(Shutdown) timers off", "HandleStateChange(Wakeup) timers off"},
     true,
     {}},
    {"LogOnWakes",
     [](TimerProcess &p) { p.OnSessionChange(SessionChange::LogOn); },
     {"HandleStateChange(Wakeup) timers on"},
     true,
     {}},
    {"TimeChange",
     [](TimerProcess &p) { p.OnTimeChange(); },
     {"AdjustForTimeChange(45000.500000)"},
     true,
     {}},
    {"SampleTimer", [](TimerProcess &p) { p.OnTimer(TimerId::Sample); }, {"DetectActiveDocument"}, true, {}},
    {"IniCheckTimer", [](TimerProcess &p) { p.OnTimer(TimerId::IniCheck); }, {"CheckIniModified"}, true, {}},
    {"PassParamsSplitsAtCrLf",
     [](TimerProcess &p) { p.OnPassParams("d\r\nT"); },
     {"ShowTaskWindow"},
     true,
     {}},
    {"EmptyPassParamsChangeNothing", [](TimerProcess &p) { p.OnPassParams(""); }, {}, true, {}},
    {"NothingAfterQuit",
     [](TimerProcess &p) {
         // After the first quit every later event is ignored: another signal, a close, a sample
         // firing and an unlock add neither calls nor quits.
         p.OnQuitSignal(15);
         p.OnQuitSignal(2);
         p.OnClose(7);
         p.OnTimer(TimerId::Sample);
         p.OnSessionChange(SessionChange::Unlock);
     },
     {"HandleStateChange(Shutdown) timers off"},
     false,
     {0}},
};

// The generator names each instance after its case name, so failures read as, for example,
// Events/DispatchTest.EventReachesItsHandler/LockSaves.
INSTANTIATE_TEST_SUITE_P(Events, DispatchTest, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DispatchTest, TimersHaveTheirPeriods) {
    TimerHarness h;
    h.process.SetTimers();
    for (TimerId id : {TimerId::Sample, TimerId::IniCheck, TimerId::Input})
        EXPECT_TRUE(h.process.TimerActive(id));
    // Sample fires every second, IniCheck every 15 s and Input every 100 ms; KillTimers then stops
    // all three.
    EXPECT_EQ(TimerProcess::kSamplePeriodMs, 1000);
    EXPECT_EQ(TimerProcess::kIniCheckPeriodMs, 15000);
    EXPECT_EQ(TimerProcess::kInputPeriodMs, 100);
    h.process.KillTimers();
    EXPECT_FALSE(h.process.AnyTimerActive());
}

TEST(DispatchTest, RunningTimersCallTheTick) {
    TimerHarness h;
    h.process.SetTimers();
    QElapsedTimer waited;
    waited.start();
    // About 1.3 s in the event loop lets the 1000 ms Sample timer fire at least once, while the
    // 100 ms Input timer gets over a dozen chances; requiring only 5 counted samples leaves room
    // for a slow runner.
    while (waited.elapsed() < 1300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    auto count = [&](const std::string &call) {
        return std::count(h.routines.calls.begin(), h.routines.calls.end(), call);
    };
    EXPECT_GE(count("DetectActiveDocument"), 1);
    EXPECT_GE(h.routines.samplesCounted, 5);
}

// The sampler's thread takes the samples while the event loop sleeps; they are counted, in order,
// before the tick that follows and before the state change of a pause, and none after the pause.
TEST(DispatchTest, TakenSamplesAreCountedBeforeTheTickAndThePause) {
    TimerHarness h;
    h.routines.writeSamples = true;
    const Strings sample{"SampleInputActivity(15)"};
    // True when the last call is the expected one and all calls before it are samples, with at
    // least three of them; 450 ms at the 100 ms input period gives about four.
    auto takenThenCall = [&](const std::string &call) {
        const Strings &calls = h.routines.calls;
        return calls.size() >= 4 && calls.back() == call &&
               std::all_of(calls.begin(), calls.end() - 1,
                           [](const std::string &c) { return c == "SampleInputActivity(15)"; });
    };
    h.process.SetTimers();
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // The Sample firing is delivered by hand, so only the samples taken during the sleep can
    // precede its DetectActiveDocument.
    h.process.OnTimer(TimerId::Sample);
    EXPECT_TRUE(takenThenCall("DetectActiveDocument")) << testing::PrintToString(h.routines.calls);

    h.routines.calls.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // A Lock pause must count the samples taken since the last tick before its Shutdown state
    // change.
    h.process.OnSessionChange(SessionChange::Lock);
    EXPECT_TRUE(takenThenCall("HandleStateChange(Shutdown) timers off"))
        << testing::PrintToString(h.routines.calls);

    h.routines.calls.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Once paused, the sampler takes nothing: 250 ms of sleep and a hand-delivered Input firing
    // record no calls.
    h.process.OnTimer(TimerId::Input);
    EXPECT_TRUE(h.routines.calls.empty()) << testing::PrintToString(h.routines.calls);
}

// The logind events arrive through the injected SessionEvents; a save happens while the delay
// inhibitor is still held, and a cancelled shut-down or a resume takes the timer up again.
TEST(DispatchTest, SessionEventsReachTheHandlers) {
    TimerHarness h;
    // RunMainBlock with no words, default screen values and no install request; calls made during
    // start-up are cleared so that only the event calls remain.
    h.process.RunMainBlock({}, {}, false);
    ASSERT_TRUE(h.session.started);
    h.routines.calls.clear();

    h.session.EmitPrepareForShutdown(true);
    EXPECT_FALSE(h.process.AnyTimerActive());
    // The save has run by the time PrepareForShutdown(true) returns, and the delay inhibitor has
    // been released; false then means the shutdown was cancelled, so the timers come back.
    EXPECT_FALSE(h.session.inhibitorHeld);
    h.session.EmitPrepareForShutdown(false);
    EXPECT_TRUE(h.process.AnyTimerActive());
    h.session.EmitPrepareForSleep(true);
    EXPECT_FALSE(h.process.AnyTimerActive());
    h.session.EmitPrepareForSleep(false);
    EXPECT_TRUE(h.process.AnyTimerActive());
    h.session.EmitLock();
    EXPECT_FALSE(h.process.AnyTimerActive());
    h.session.EmitUnlock();
    EXPECT_TRUE(h.process.AnyTimerActive());

    // Each state change is recorded with "inhibited", meaning it ran while the inhibitor was still
    // held, and with the timers already off, including at each Wakeup; no session event requests a
    // quit.
    EXPECT_EQ(h.routines.calls, (Strings{"HandleStateChange(Shutdown) timers off inhibited",
                                         "HandleStateChange(Wakeup) timers off inhibited",
                                         "HandleStateChange(Standby) timers off inhibited",
                                         "HandleStateChange(Wakeup) timers off inhibited",
                                         "HandleStateChange(Shutdown) timers off inhibited",
                                         "HandleStateChange(Wakeup) timers off inhibited"}));
    EXPECT_TRUE(h.quits.empty());
}

TEST(DispatchTest, MissingSessionServiceLeavesTheTimerRunning) {
    TimerHarness h;
    // With no session service, start-up logs that fact and still sets the timers.
    h.session.available = false;
    h.state.common.log.SetLoggingEnabled(true);
    h.process.RunMainBlock({}, {}, false);
    EXPECT_TRUE(h.process.AnyTimerActive());
    EXPECT_NE(h.LogText().find("Session events not available"), std::string::npos);
}

} // namespace
} // namespace wd::test
