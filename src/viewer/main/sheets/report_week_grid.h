// The week-grid report sheets: "Session Report" (the session days of the calendar range) and
// "File Details" (the day lines of one document), one row per user tab, the range laid out in
// blocks of weeks with week totals and ratios. Plain functions from day lines to a sheet.
#pragma once

#include "components/workbook.h"
#include "shared/history_line.h"
#include "viewer/main/core/users.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd {

inline constexpr const char *kAllUsersTab = "All Users";
inline constexpr uint32_t kAllUsersRowColor = 0x00E3E0DB;

enum class WeekGridKind { SessionReport, FileDetails };

// The range's layout: W weeks a block, Bk blocks.
struct WeekGridShape {
    int days = 0, weeks = 0, weeksPerBlock = 1, blocks = 0;
};
WeekGridShape WeekGridLayout(int firstDay, int lastDay, int maxDayColumns);

// Hours of a day's spans: the part of the day they cover × 24 as stored (overlaps once, reversed
// spans not at all); with roundUpMinutes above 0 raised to
// the next multiple of it, after a total within 9 s per span of a whole minute is taken as that
// minute. nullopt when a span cannot be read.
std::optional<double> DaySpanHours(const std::vector<std::string> &segments, int roundUpMinutes);

// A user's seconds in the document cache (File Details columns 2 and 3).
struct UserSeconds {
    std::string name;
    long long editSeconds = 0, elapsedSeconds = 0;
};

struct WeekGridInputs {
    WeekGridKind kind = WeekGridKind::SessionReport;
    int firstDay = 0, lastDay = 0; // day serials
    int maxDayColumns = 7;         // 7 to 35
    int roundUpMinutes = 0;
    // The user tabs: "All Users" then one per user, or a single user's name alone.
    std::vector<std::string> tabs;
    bool displayColors = true;
    const std::vector<TUsers> *users = nullptr;
    double defaultDayHours = 8, defaultWeekHours = 40;
    uint32_t defaultColor = 0;
    // File Details: the document's file name and, when it is in the cache, its path and users.
    std::string docFileName;
    std::optional<std::string> docFullPath;
    std::vector<UserSeconds> docUsers;
};

// The sheet named name with every cell of the report; formulas are written for two fixed rows
// and computed, and the sheet has its two fixed rows.
WbSheet BuildWeekGridSheet(const WeekGridInputs &in, const std::vector<THistory> &dayLines,
                           const std::string &name);

// "m-d-yyyy_to_m-d-yyyy" of the range.
std::string RangeSheetName(int firstDay, int lastDay);
// "Det" + two digits + "_".
std::string DetailsSheetPrefix(int count);

// The workbook format of the precision's number cells: "0", "0.0", "0.00", "0.000".
std::string ReportFloatFormat(int precision);

} // namespace wd
