// The timer as the program and the tests build it: its state with the prompt windows that act on
// it. The prompt windows start without widgets (their requests are logged) until the program
// attaches them.
#pragma once

#include "timer/prompts/windows.h"
#include "timer/state/timer_state.h"

namespace wd {

struct Timer : TimerState {
    explicit Timer(const Clock &clock) : TimerState(clock) { services.prompts = &promptWindows; }

    PromptWindows promptWindows{*this};
};

} // namespace wd
