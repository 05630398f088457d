// The session and its task and activity: what the tick, the records and the state changes keep
// about the time the user works.
#pragma once

#include "platform/time/datetime.h"

#include <string>

namespace wd {

struct SessionState {
    bool SessionActive = false;
    DateTime SessionStart = 0;
    DateTime SessionEnd = 0;
    double SessionLength = 0;
    std::string TaskName, TaskInfo, PerformAs;
    DateTime TaskStart = 0;
    double TaskElapsed = 0;
    bool TaskClosed = false;
    bool TaskPromptSuppressed = false;
    std::string ActivityText, ActivityInfo;
    DateTime ActivityStart = 0;
    double ActivityElapsed = 0;
    bool DisplayTimerRequested = false;
    std::string LastDisplayText;   // the document part of the last display text
    bool IdleUnknownShown = false; // this session was told on screen that the idle time is unknown
};

// The session runs while a monitored application other than the timer runs; until one does, it
// starts at every identification.
inline void FollowRunningApps(SessionState &session, bool onlyTimerRunning, DateTime now) {
    session.SessionActive = !onlyTimerRunning;
    if (onlyTimerRunning) {
        session.SessionStart = now;
        session.IdleUnknownShown = false;
    }
}

// The wall clock was set by shift (days): the running start times move with it, so what ran
// before the change still counts.
inline void ShiftStartTimes(SessionState &session, double shift) {
    session.SessionStart += shift;
    session.SessionEnd += shift;
    session.SessionLength = session.SessionEnd - session.SessionStart;
    if (session.TaskElapsed > 0) {
        session.TaskStart += shift;
        session.TaskElapsed += shift;
    }
    if (session.ActivityElapsed > 0) {
        session.ActivityStart += shift;
        session.ActivityElapsed += shift;
    }
}

} // namespace wd
