// The weekly analytics files Analytics/AppAnalytics.dat and Analytics/VarnAnalytics.dat: the usage
// record, the week key and the plain line forms (each stored line is enciphered).
//   usage:        P + "03?" + YYYY-WW + user + "=" + "Mq1(a,b)Mq2(a,b)...Mq6(a,b)Mq7(text)Mq8(text)"
//   applications: P + "03?" + user + YYYY-WW + "=" + items "name.exe(weight,ticks)" one after another
#pragma once

#include "platform/settings/string_list.h"
#include "platform/time/datetime.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

inline constexpr std::string_view kAnalyticsFolder = "Analytics";
inline constexpr std::string_view kAppAnalyticsFile = "AppAnalytics.dat";
inline constexpr std::string_view kVarnAnalyticsFile = "VarnAnalytics.dat";

// One user's usage measures of a week; the values are those a run starts with.
struct TAnalyticsRec {
    double Mq1a = 0.00001, Mq1b = 0.00001;
    double Mq2a = 1.0, Mq2b = 1.0;
    double Mq3a = 1.0, Mq3b = 1.0;
    int32_t Mq4a = 1, Mq4b = 1;
    int32_t Mq5a = 1, Mq5b = 1;
    int32_t Mq6a = 1, Mq6b = 1;
    std::string Mq7, Mq8;
    bool operator==(const TAnalyticsRec &) const = default;
};

struct CountPair {
    int32_t InputWeight = 0;
    int32_t ActiveTicks = 0;
    bool operator==(const CountPair &) const = default;
};

std::string AppAnalyticsPath(std::string_view commonFileLocation);
std::string VarnAnalyticsPath(std::string_view commonFileLocation);

// "YYYY-WW" of the analytics week (Sunday to Saturday) holding now: the week of the next day,
// with that day's year.
std::string AnalyticsWeekKey(DateTime now);

// Line keys up to and including "=".
std::string UsageLineKey(std::string_view linePrefix, std::string_view weekKey, std::string_view user);
std::string AppLineKey(std::string_view linePrefix, std::string_view user, std::string_view weekKey);

// This installation's lines of an analytics file, deciphered, in file order; empty when the file
// is missing or unreadable (the viewer's AppAnalyticsLines and VarnAnalyticsLines).
StringList LoadAnalyticsLines(const std::string &path, std::string_view privacyCode,
                              std::string_view linePrefix);

// A deciphered line of this installation's analytics (its key form).
bool IsAnalyticsLine(std::string_view linePrefix, std::string_view plain);

// The measures after the key; doubles as "0.00" (or as the pattern given), integers and texts as
// they are.
std::string UsageLineValue(const TAnalyticsRec &rec, std::string_view pattern = "0.00");
// Reads the measures of a usage line's value into rec; a value that does not convert keeps rec's.
void ParseUsageLineValue(std::string_view value, TAnalyticsRec &rec);

// The pair of the item named exeName (exact case) in the items of an application line. Only whole
// items match: "bcd.exe" is not found in "abcd.exe(10,20)".
std::optional<CountPair> ParseCountPair(std::string_view exeName, std::string_view items);
// The items with that program's pair set: replaced where it stands, else appended.
std::string SetCountPair(std::string_view items, std::string_view exeName, CountPair pair);

// A week of the analytics files, ordered as (year, week).
struct AnalyticsWeek {
    int Year = 0;
    int Week = 0;
    auto operator<=>(const AnalyticsWeek &) const = default;
};

// "YYYY-WW" (four digits, "-", two digits, week 1 to 53); nullopt for anything else.
std::optional<AnalyticsWeek> ParseAnalyticsWeekKey(std::string_view key);

// A line split at its key: the key is the text before the first "=", its head ends at the first
// "?"; the user stands between the head and the week (applications) or after the week (usage).
struct AppLineParts {
    std::string User;
    AnalyticsWeek Week;
    std::string_view Items; // after the first "=", a view into the line
};
struct UsageLineParts {
    AnalyticsWeek Week;
    std::string User;
    std::string_view Value; // after the first "=", a view into the line
};
std::optional<AppLineParts> ParseAppLine(std::string_view line);
std::optional<UsageLineParts> ParseUsageLine(std::string_view line);

// For messages, which never hold a key (it begins with the privacy code): "of <user>, week
// <YYYY-WW>" and the value after ": " when the line has one; of the usage file or the applications'.
std::string AnalyticsLineText(std::string_view linePrefix, std::string_view line, bool usageFile);

// One item of an application line as the walk met it.
struct AppItemCounts {
    std::string_view Name;
    CountPair Counts;
};
// Every readable item "name(engaged,elapsed)" of the items, in order. A damaged pair is skipped
// together with its name; the items after it are still read.
std::vector<AppItemCounts> ParseAppCounts(std::string_view items);

} // namespace wd
