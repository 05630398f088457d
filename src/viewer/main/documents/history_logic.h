// The hour grid's arithmetic and the history and session displays' decisions: hour columns from
// the time pickers, day rows, user tabs, bar pixels, the summary grid's access columns, the
// session lines taken and the sample sessions. No widgets here.
#pragma once

#include "platform/time/datetime.h"
#include "shared/history_line.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wd {

struct ViewerContext;
class StringList;

inline constexpr int kDayColumnWidth = 76;
inline constexpr int kMaxCalendarDays = 400;

// Columns of the grid for the day start and end times of day (fractions). An end at or before the
// start lies on the next day; equal times give 24 hours; at least one hour column.
struct HourColumns {
    int hours = 0;
    int columns = 0;      // including the day column
    double firstHour = 0; // t(1): the whole hour of the start, as a fraction of a day
    bool passesMidnight = false;
};
HourColumns HourGridColumns(double dayStart, double dayEnd);
// "8:00 AM" for column c (c >= 1).
std::string HourHeaderText(const HourColumns &h, int column);
// Width of each hour column in a grid of this client width.
int HourColumnWidth(int clientWidth, int columns);

// Whole days from first through last, at most kMaxCalendarDays.
std::vector<int> CalendarDays(int firstDay, int lastDay);

// One span in a grid row, as day fractions relative to the row's day (a next-day span of a grid
// passing midnight has 1 added).
struct BarSpan {
    int row = 0; // 0-based day row
    double start = 0, end = 0;
    uint32_t color = 0;
};
struct BarPixels {
    int left = 0, right = 0;
    bool shown = false;
};
// The bar's horizontal pixels; shiftLeft is 10 for the session display. A bar shows when its right
// edge is right of the day column.
BarPixels BarGeometry(const HourColumns &h, int columnWidth, double start, double end, int shiftLeft);
// The item's five-digit day as a number; nullopt for anything else.
std::optional<int> HistoryDay(const THistory &item);
// Start and end of a span text "(.3333-.5000)"; nullopt when not two numbers.
std::optional<std::pair<double, double>> SpanTimes(const std::string &span);
// The spans of one line united, in time order: overlapping spans (a user's sessions on two
// displays) become one; reversed and unreadable spans are left out.
std::vector<std::pair<double, double>> UnitedSpans(const std::vector<std::string> &segments);
// The part of a day the united spans cover, each moment once.
double CoveredDayPart(const std::vector<std::string> &segments);
// The bars of the items for the days shown, the user filter applied: items of day D in row D;
// for a grid passing midnight, spans of day D+1 before t(1) in row D after midnight.
using UserFilter = std::function<std::optional<uint32_t>(const std::string &user)>; // colour, or none
std::vector<BarSpan> HistoryBars(const std::vector<THistory> &items, const HourColumns &h,
                                 const std::vector<int> &days, const UserFilter &filter);

// The user tabs: one name alone takes tab 0; more give "All Users" and one tab per Active user.
struct UserTabs {
    std::vector<std::string> tabs;
    bool someInactive = false;
};
UserTabs BuildUserTabs(const ViewerContext &ctx, const std::vector<std::string> &names);
// The tab to select: the saved one while it exists, else tab 0.
int SelectedTab(int saved, int tabCount);
// Which items a tab shows: tab 0 shows all, another its user's.
bool TabShowsUser(int tabIndex, const std::string &tabText, const std::string &user);
// Active in the users table (by exact name).
bool IsUserActive(const ViewerContext &ctx, const std::string &name);

// The summary grid's "First Access", "Last Access" and "Time" of one user; all empty without spans.
struct AccessColumns {
    std::string first, last, time;
    int lastDay = 0;
};
AccessColumns UserAccess(const std::vector<THistory> &items, const std::string &user);
// " on " + the short date of the latest day, empty when none.
std::string LastAccessSuffix(const std::vector<AccessColumns> &rows);

// The day lines of a document's stored lines, in line order, and their users (sorted, no repeats).
std::vector<THistory> DocumentHistory(const StringList &docLines, const std::string &docPath,
                                      const std::string &linePrefix, int latency);
std::vector<std::string> HistoryUsers(const std::vector<THistory> &items);

// Session lines of the days firstDay through lastDay + 1: user, five-digit day, "=". A day that is
// no number skips the line.
std::vector<THistory> SessionItems(const StringList &lines, int firstDay, int lastDay);
// Three made-up lines per day strictly between firstDay and lastDay: currentUser, "Sample User1",
// "Sample User2". random gives a fraction in [0, 1).
std::vector<std::string> SampleSessionLines(int firstDay, int lastDay, const std::string &currentUser,
                                            const std::function<double()> &random);

// The purge offer: the first item's day lies before the document's creation day (0: unknown, as
// the file systems here keep none; then there is nothing to offer).
bool HistoryOlderThanFile(const std::vector<THistory> &items, DateTime fileCreated);

} // namespace wd
