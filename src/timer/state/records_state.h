// The records the timer keeps until they are written: the weekly analytics with the values the
// files held, the recent-document list, and lines that could not be written yet.
#pragma once

#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"
#include "shared/analytics_lines.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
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

struct RecordsState {
    // Common folders whose stuck calls came back: their kept records are written from
    // NextBackFlush on, and then the user is told.
    std::set<std::string> FoldersBack;
    DateTime NextBackFlush = 0;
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
    DateTime NextKeptRecordsTry = 0; // the kept-records file is written again from here on
    // The running session's record as it would be written now (empty while none would be), and
    // the copies of the records only memory holds last put in the kept-records file.
    std::string RunningSession;
    DateTime NextOwnCopy = 0;
    std::string LastOwnCopies;
};

} // namespace wd
