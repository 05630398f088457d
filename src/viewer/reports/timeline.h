// The "Timeline" tab's data: the milestone calendar of a month (its layout and its cell file under
// the user's data folder) and the session chart of the calendar selection. No widgets here.
#pragma once

#include "platform/time/datetime.h"
#include "shared/history_line.h"
#include "viewer/main/core/user_selection.h"

#include <optional>
#include <string>
#include <vector>

namespace wd {

class StringList;

// Week of the calendar grid: weeks run Sunday to Saturday, the week holding 1 January is week 1.
int CalendarWeekNumber(DateTime date);

struct MonthKey {
    int year = 0, month = 0;
    bool operator==(const MonthKey &) const = default;
};
MonthKey MonthOf(DateTime date);

// The calendar grid: 8 columns x 7 rows of texts; row 0 day names, column 0 week numbers.
inline constexpr int kCalendarCols = 8;
inline constexpr int kCalendarRows = 7;
struct CalendarCells {
    std::vector<std::string> cells = std::vector<std::string>(kCalendarCols * kCalendarRows);
    std::vector<int> colWidths = std::vector<int>(kCalendarCols, 64);
    std::string &At(int col, int row) { return cells.at(static_cast<size_t>(row * kCalendarCols + col)); }
    const std::string &At(int col, int row) const {
        return cells.at(static_cast<size_t>(row * kCalendarCols + col));
    }
};
// A fresh month: day names, the days placed by weekday, each row's week number.
CalendarCells BuildMonth(MonthKey month);

// "<data>/BenchMarks/<year>_<month>_BenchMarks.tbl" (month without leading zero).
std::string BenchmarkPath(const std::string &userDataFolder, MonthKey month);
// The cell file: "<cols>,<rows>", "cw <col>,<width>" per column, "<col>,<row>,<text>" per
// non-empty cell; a line break in a cell is written "\n", a backslash "\\".
std::string CellFileText(const CalendarCells &cells);
// Cells outside the grid and damaged lines are skipped and counted in skipped; nullopt without
// the size line.
std::optional<CalendarCells> ParseCellFile(const std::string &text, int *skipped = nullptr);

// Load or build the month; the previous month is written first (atomically) when one was loaded.
// Returns the cells to show; problems go to log.
struct MonthSwitch {
    CalendarCells cells;
    bool changed = false; // another month than the loaded one
    bool savedPrevious = false;
    std::string problem; // e.g. a damaged file or an unwritable folder
};
MonthSwitch SwitchMonth(const std::string &userDataFolder, std::optional<MonthKey> loaded,
                        const CalendarCells &current, MonthKey wanted);
// Writes the cells of month atomically; false when the folder or file could not be written.
bool SaveMonth(const std::string &userDataFolder, MonthKey month, const CalendarCells &cells);

// "Add  >>": the memo's lines, each followed by CR LF.
std::string MilestoneText(const std::vector<std::string> &memoLines);

struct SessionPoint {
    int day = 0;
    double hours = 0;      // plotted (0 on a weekend day when weekends are left out)
    double dayDefault = 0; // the selected users' standard day hours
};
struct SessionChart {
    std::vector<SessionPoint> points;
    double axisMax = 10;
    double spent = 0, defaultTotal = 0, percent = 0;
    std::string footer; // two lines, "\r" between
};
// Entry 0 of days (the placeholder) is skipped.
SessionChart ComputeSessionChart(const std::vector<THistory> &days, const std::vector<TUsers> &table,
                                 const UserSelection &selection, bool includeWeekends);

} // namespace wd
