// The timer's process-wide state, one object per timer (tests build as many as they like): its
// parts, each in a module of its own, and what the timer talks to.
#pragma once

#include "platform/time/clock.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "timer/front/neighbours.h"
#include "timer/front/running_apps.h"
#include "timer/front/this_tick.h"
#include "timer/state/records_state.h"
#include "timer/state/session_state.h"
#include "timer/state/store_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

struct TimerState {
    TimerState(const TimerState &) = delete;
    TimerState &operator=(const TimerState &) = delete;

    const Clock *clock;
    CommonState common;
    // The parts of the state; each stage of the tick changes its own part.
    TickFront tick;        // this tick's time, windows, titles and input
    SessionState session;  // the session, its task and activity
    RunningAppsState apps; // the running applications and the one in front
    DocCache cache;        // AllDocsArray, the current, previous entry and user
    StoreSyncState store;  // the document stores' writes and the pending file
    RecordsState records;  // records and analytics until they are written

    bool UpdateInProgress = false;
    bool TimeChangeAdjusted = false;
    uint32_t IniChecksum = 0;

    // Prompt geometry, kept for the prompt windows.
    int PromptX = 0, PromptY = 0, PromptHeight = 0;
    double ScreenScale = 1.0;
    int LastPromptX = 0, LastPromptY = 0;

    // What the timer talks to; the program (or a test) sets these before the first tick. The
    // prompt windows are the Timer's (timer/process/timer.h), the recent sources start with the
    // list only.
    RecentListSources recentListSources{common.log};
    TimerServices services{nullptr, nullptr, nullptr, nullptr, nullptr, &recentListSources};

    std::string IniPath() const; // ProgramFolder/Configure/Wendrake.ini

protected:
    // Built only as a Timer, which adds the prompt windows the tick talks to.
    explicit TimerState(const Clock &clock) : clock(&clock), common(ProgramKind::Timer, clock) {}
};

inline void Log(TimerState &state, std::string_view text) {
    state.common.log.AppendLogLine(text);
}

// What the recent-document sources read of the state.
inline RecentView RecentViewOf(TimerState &state) {
    return {state.tick, state.apps, state.common.ExtensionList, state.common.log};
}

} // namespace wd
