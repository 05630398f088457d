// A timer process wired to fakes: recording routines, fake session events and prompter, a fake
// clock and a log in a private folder.
#pragma once

#include "platform/desktop/session_events.h"
#include "platform/log/prompter.h"
#include "platform/time/clock.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/fake_session_events.h"
#include "support/test_support.h"
#include "timer/process/timer.h"
#include "timer/process/timer_process.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace wd::test {

inline void EnsureQtApp() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_timer";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Writes each call as a line; a save or pause also tells whether the timers still ran and
// whether the logind delay inhibitor was held. The input samples, which the sampler's thread takes
// at its own pace, are counted, and written as lines only when a test asks for their order.
class RecordingRoutines final : public TimerRoutines {
public:
    void DetectActiveDocument(TimerState &) override { calls.push_back("DetectActiveDocument"); }
    void SampleInputActivity(TimerState &, const TakenInput &, int limit) override {
        ++samplesCounted;
        if (writeSamples)
            calls.push_back("SampleInputActivity(" + std::to_string(limit) + ")");
    }
    void CheckIniModified(TimerState &) override { calls.push_back("CheckIniModified"); }
    void HandleStateChange(TimerState &, std::string_view what) override {
        std::string line = "HandleStateChange(" + std::string(what) + ")";
        if (process)
            line += process->AnyTimerActive() ? " timers on" : " timers off";
        if (session && session->inhibitorHeld)
            line += " inhibited";
        calls.push_back(line);
    }
    void AdjustForTimeChange(TimerState &, DateTime now) override {
        calls.push_back("AdjustForTimeChange(" + std::to_string(now) + ")");
    }
    void CreatePromptWindows(TimerState &) override { calls.push_back("CreatePromptWindows"); }
    void ShowTaskWindow(TimerState &) override { calls.push_back("ShowTaskWindow"); }

    std::vector<std::string> calls;
    int samplesCounted = 0;
    bool writeSamples = false;
    const TimerProcess *process = nullptr;
    const FakeSessionEvents *session = nullptr;
};

// A timer process running the program's own routines on a state: events from outside the tick
// as the program delivers them.
struct StandardProcess {
    explicit StandardProcess(TimerState &state) : process((EnsureQtApp(), state), Deps()) {}

    StandardTimerRoutines routines;
    TimerProcess process;

private:
    TimerDeps Deps() {
        TimerDeps d;
        d.routines = &routines;
        return d;
    }
};

struct TimerHarness {
    TimerHarness() : state(clock), process(state, Deps()) {
        EnsureQtApp();
        routines.process = &process;
        routines.session = &session;
        state.common.UserDataFolder = dir.Path();
        state.common.ProgramFolder = dir.Path();
        state.common.log.SetPath(dir.File("WendrakeError.log"));
    }

    TimerDeps Deps() {
        TimerDeps d;
        d.routines = &routines;
        d.sessionEvents = &session;
        d.prompter = &prompter;
        d.quit = [this](int code) { quits.push_back(code); };
        d.inputProbe = [] { return InputSample{}; };
        return d;
    }

    std::string LogText() const { return ReadTextFile(dir.File("WendrakeError.log")); }

    TempDir dir;
    FakeClock clock{45000.5};
    Timer state;
    RecordingRoutines routines;
    FakeSessionEvents session;
    FakePrompter prompter;
    std::vector<int> quits;
    TimerProcess process;
};

} // namespace wd::test
