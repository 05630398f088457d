// What the timer's event dispatch calls, behind one interface so tests can watch the calls.
// StandardTimerRoutines calls the routines of counting/events.h and the timer's prompt windows.
#pragma once

#include "platform/time/datetime.h"
#include "timer/counting/events.h"
#include "timer/front/neighbours.h"
#include "timer/state/timer_state.h"

#include <string_view>

namespace wd {

class TimerRoutines {
public:
    virtual ~TimerRoutines() = default;
    virtual void DetectActiveDocument(TimerState &state) = 0;
    virtual void SampleInputActivity(TimerState &state, const TakenInput &taken, int limitSeconds) = 0;
    virtual void CheckIniModified(TimerState &state) = 0;
    virtual void HandleStateChange(TimerState &state, std::string_view what) = 0;
    virtual void AdjustForTimeChange(TimerState &state, DateTime now) = 0;
    // The Task, Activity and Completion windows.
    virtual void CreatePromptWindows(TimerState &state) = 0;
    virtual void ShowTaskWindow(TimerState &state) = 0;
};

class StandardTimerRoutines final : public TimerRoutines {
public:
    void DetectActiveDocument(TimerState &state) override { wd::DetectActiveDocument(state); }
    void SampleInputActivity(TimerState &state, const TakenInput &taken, int limitSeconds) override {
        wd::SampleInputActivity(state, taken, limitSeconds);
    }
    void CheckIniModified(TimerState &state) override { wd::CheckIniModified(state); }
    void HandleStateChange(TimerState &state, std::string_view what) override {
        wd::HandleStateChange(state, what);
    }
    void AdjustForTimeChange(TimerState &state, DateTime now) override {
        wd::AdjustForTimeChange(state, now);
    }
    void CreatePromptWindows(TimerState &state) override { state.services.prompts->CreatePromptWindows(); }
    void ShowTaskWindow(TimerState &state) override { state.services.prompts->ShowTaskWindow(); }
};

} // namespace wd
