// The timer's process-wide state, one object per timer (tests build as many as they like): its
// parts, each in a module of its own, and what the timer talks to.
#pragma once

#include "platform/clock.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "timer/prompt_windows.h"
#include "timer/records_state.h"
#include "timer/running_apps.h"
#include "timer/session_state.h"
#include "timer/store_sync.h"
#include "timer/tick_front.h"
#include "timer/timer_services.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

struct TimerState {
    explicit TimerState(const Clock &clock) : clock(&clock), common(ProgramKind::Timer, clock) {}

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
    // prompt windows start without widgets (requests are logged), the recent sources with the list only.
    PromptWindows promptWindows{*this};
    RecentListSources recentListSources{common.log};
    TimerServices services{nullptr, nullptr, nullptr, nullptr, &promptWindows, &recentListSources};

    std::string IniPath() const; // ProgramFolder/Configure/Wendrake.ini
};

inline void Log(TimerState &state, std::string_view text) {
    state.common.log.AppendLogLine(text);
}

// What the recent-document sources read of the state.
inline RecentView RecentViewOf(TimerState &state) {
    return {state.tick, state.apps, state.common.ExtensionList, state.common.log};
}

} // namespace wd
