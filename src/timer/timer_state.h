// The timer's process-wide state, one object per timer (tests build as many as they like).
#pragma once

#include "platform/clock.h"
#include "shared/analytics_lines.h"
#include "shared/app_data.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "shared/enum_stuff.h"
#include "timer/prompt_windows.h"
#include "timer/timer_services.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wd {

// Records and analytics values that could not be written yet (file locked, folder missing); each
// writer puts them in front of its own change at its next write.
struct PendingRecords {
    std::vector<std::string> Tasks, Activities; // plain record lines
    std::vector<std::string> Sessions;          // session records (user + day + "=" + span)
    struct Usage {
        std::string LineKey; // user and week of the values
        TAnalyticsRec Values;
        TAnalyticsRec Base; // the values the file held when they were loaded or last written
    };
    std::vector<Usage> UsageWeeks; // weeks whose values are final
    struct AppPair {
        std::string LineKey, ExeName;
        CountPair Pair;
        CountPair Base; // the pair the file held when it was loaded or last written
    };
    std::vector<AppPair> AppPairs;
    bool Empty() const {
        return Tasks.empty() && Activities.empty() && Sessions.empty() && UsageWeeks.empty() &&
               AppPairs.empty();
    }
};

struct TimerState {
    explicit TimerState(const Clock &clock) : clock(&clock), common(ProgramKind::Timer, clock) {}

    const Clock *clock;
    CommonState common;
    DocCache cache; // AllDocsArray and the current entry and user

    // Session and task state shared by the tick, the records and the state changes.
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
    std::string LastDisplayText; // the document part of the last display text
    bool UpdateInProgress = false;
    bool TimeChangeAdjusted = false;
    uint32_t IniChecksum = 0;
    DateTime TickTime = 0;

    // Running applications and the application in front.
    TRunningApps RunningApps;
    TProcessList RunningProcesses; // the process list of the last scan
    int MonitorIndex = -1;         // index of the application in front in MonitorApps, -1 when none
    int IgnoreIndex = -1;          // the same in IgnoreApps
    bool CurrentAppMonitored = false;
    int RunningAppCount = 0;                      // entries in both arrays after the last change
    int RunningAppCountMark = 0;                  // the count after the last addition
    uint32_t ThisProcessId = 0, ThisThreadId = 0; // process and thread of the window in front
    std::string ThisAppName;
    std::string ThisExecutableName; // the executable's id of the process in front
    WindowId ThisParentWnd = 0;     // the window in front as last seen

    // Records and weekly analytics.
    TAnalyticsRec UsageAnalytics;
    // What the file held when the values were loaded or last written: a write adds the difference
    // (other timers of the user write the same line).
    TAnalyticsRec UsageAnalyticsBase;
    std::map<std::string, CountPair> AppAnalyticsBase; // per program id, this week
    std::string UsageAnalyticsWeek; // week key UsageAnalytics belongs to; empty before it was loaded
    std::string AppAnalyticsWeek;   // week key of the application counters; empty before a load
    StringList RecentDocsList{true};
    PendingRecords Pending;
    // Bound of one wait for a shared file's lock (and retries of a failed open); the shut-down
    // save writes six shared files at most, so it stays within the session manager's delay.
    std::chrono::milliseconds RecordLockWait{500};

    // Prompt geometry, kept for the prompt windows.
    int PromptX = 0, PromptY = 0, PromptHeight = 0;
    double ScreenScale = 1.0;
    int LastPromptX = 0, LastPromptY = 0;

    // The one-second tick: the windows and titles in front and the document found in them.
    WindowId ThisChildWnd = 0;                             // the document child of ThisParentWnd, 0 when none
    std::string ThisParentTitle, ThisChildTitle;           // lower case, for comparisons
    std::string ThisParentTitleShown, ThisChildTitleShown; // as shown: paths are cut from these
    std::string FileNameInParent, FileNameInChild;         // file names found in the two titles
    std::string FileNameUnderCur;                          // the file taken as the document in front
    std::string CurrentDocument;                           // full path of the document of the window
    bool FileAdded = false;                                // a recent source found a file ...
    std::string SkimmedPath;                               // ... and this is its path
    int PreviousDocIndex = -1;    // entry found at an earlier tick, kept through dialogs and tool windows
    int IdleSeconds = 0;          // seconds since the last input while a document is current
    double LastInputTick = -1;    // last input time (ms) seen by the tick; -1 before the first
    double SecondsSinceInput = 0; // counted by the input sampler in steps of 0.1
    double LastSampledInputTick = -1;
    DateTime LastTickTime = 0;           // TickTime of the previous tick; 0 before the first
    bool ExtensionsShownInTitles = true; // programs here show file extensions in their titles
    std::map<std::string, std::pair<int, DateTime>> WriteFailures; // per entry: failed writes, last tick
    DateTime NextPendingMerge = 0;         // the pending file's deltas are tried again from here on
    std::set<std::string> PendingReported; // documents whose pending time was said to wait

    // What the timer talks to; the program (or a test) sets these before the first tick. The
    // prompt windows start without widgets (requests are logged), the recent sources with the list only.
    PromptWindows promptWindows{*this};
    RecentListSources recentListSources{common.log};
    TimerServices services{nullptr, nullptr, nullptr, nullptr, &promptWindows, &recentListSources};

    std::string IniPath() const; // ProgramFolder/Configure/Wendrake.ini
};

} // namespace wd
