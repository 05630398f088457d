// The record files of the common folder: Tasks.dat, Activity.dat, Sessions.dat (enciphered, one
// record per line) and RecentDocs.txt (plain paths). Line forms, the folder of each file, the
// record checks and the parsers the viewer uses to read them back.
#pragma once

#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"
#include "shared/line_cipher.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

inline constexpr std::string_view kTasksFile = "Tasks.dat";
inline constexpr std::string_view kActivityFile = "Activity.dat";
inline constexpr std::string_view kSessionsFile = "Sessions.dat";
inline constexpr std::string_view kRecentDocsFile = "RecentDocs.txt";
inline constexpr std::string_view kSessionLogFolder = "Session Log";
inline constexpr std::string_view kNoDocumentField = "No Document ";

enum class RecordKind { Task, Activity, Session };

// A record file lies at the top of the common folder when a regular file of that name is there,
// else in its "Session Log" folder. Decided anew for every write and read.
std::string RecordFilePath(std::string_view commonFileLocation, std::string_view fileName);
std::string RecordFilePath(std::string_view commonFileLocation, RecordKind kind);
std::string RecentDocsPath(std::string_view commonFileLocation);

// "hh:mm:ss" of a duration in days; hours of the day only (a task over 24 hours shows the rest).
std::string ElapsedText(double days);

// PerformAs|TaskName|TaskInfo|day serial|h:nn AM/PM|hh:mm:ss
std::string TaskRecordLine(std::string_view performAs, std::string_view taskName, std::string_view taskInfo,
                           DateTime taskStart, double taskElapsed);
// User|file name or "No Document "|activity|info|day serial|h:nn AM/PM|hh:mm:ss; activityText is
// the "file|activity" text the callers build.
std::string ActivityRecordLine(std::string_view user, std::string_view activityText,
                               std::string_view activityInfo, DateTime activityStart, double activityElapsed);
// Where the readers of a record file end a line. Tasks.dat and Activity.dat are read by
// StoredLines only (LF); Sessions.dat also by the viewer's session view through StringList (CR, LF).
LineBreaks RecordFileBreaks(RecordKind kind);

// True when a deciphered line is a record of that file (this installation's, undamaged enough to
// sort, match and show). Other lines are kept as they are stored.
bool IsRecordLine(RecordKind kind, std::string_view plain);

struct TTaskHistoryData {
    std::string User, Task, Info, Date, BeginTime, Elapsed;
    DateTime BeginDateTime = 0;
    double Hours = 0;
};

struct TActivityHistoryData {
    std::string User, FileName, Activity, Info, Date, BeginTime, Elapsed;
    DateTime BeginDateTime = 0;
    double Hours = 0;
};

// Hours raised to the next multiple of roundUpMinutes (0: unchanged); whole multiples stay.
double RoundUpHours(double hours, int roundUpMinutes);

// One log line into a record; elapsed hours are rounded up to multiples of roundUpMinutes (0: none).
TTaskHistoryData ParseTaskLine(std::string_view line, int roundUpMinutes);
TActivityHistoryData ParseActivityLine(std::string_view line, int roundUpMinutes);
// A date of an older log ("2012-06-13", "06/13/12", "6-13-2012") as a short date; empty when it
// cannot be read.
std::string NormalizeLogDate(std::string_view text);

// The records of this installation in a record file, deciphered and sorted (the viewer's lists).
// Nothing when the file is missing or unreadable.
StringList LoadRecordLines(const std::string &path, std::string_view privacyCode, RecordKind kind);

// RecentDocs.txt kept for the next start: the file's paths plus the current list, without paths
// whose file is gone or was last written before oldestKept.
StringList PruneRecentDocs(const StringList &fromFile, const StringList &recentDocsList, DateTime oldestKept);

} // namespace wd
