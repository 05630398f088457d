/*
 * Builds, saves and reloads a month calendar grid of text cells, and computes the weekly session
 * chart of hours spent against the users' default day hours. BuildMonth fills row 0 with day
 * names, later rows with day numbers and column 0 with week numbers. CellFileText and
 * ParseCellFile write and read that grid as a line-based text file. SwitchMonth saves the month
 * being left, then loads the wanted month or builds it fresh.
 */
#include "viewer/reports/timeline.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/reports/active_history.h"

namespace wd {

namespace {

// Indexed from Sunday, in line with DayOfWeek giving 1 for the first column in BuildMonth and 1
// and 7 for the weekend in IsWeekend.
constexpr const char *kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Doubles each backslash and turns each line break (CR, LF or CRLF) into backslash-n, so a cell
// stays on one file line.
std::string EscapeCell(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else
            out += c;
    }
    return out;
}

// Undoes EscapeCell, but every backslash-n becomes CRLF, so a cell holding a lone LF comes back
// with CRLF. A single backslash at the end is kept as it is.
std::string UnescapeCell(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? std::string("\r\n") : std::string(1, n);
        } else
            out += text[i];
    }
    return out;
}

// Accepts only 0 to 100000 after trimming, which bounds the columns, rows and widths read from a
// file.
bool ReadInt(std::string_view s, int &out) {
    long long v = 0;
    if (!TryStrToInt(Trim(s), v) || v < 0 || v > 100000)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool IsWeekend(int day) {
    const int w = DayOfWeek(day);
    return w == 1 || w == 7;
}

} // namespace

// Week 1 holds January 1, and each week starts on DayOfWeek 1. Example with January 1 a Wednesday
// (4): January 4 gives (3+4-1)/7+1 = 1, and January 5 gives (4+4-1)/7+1 = 2.
int CalendarWeekNumber(DateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    const DateTime jan1 = EncodeDate(y, 1, 1);
    const int days = DaySerial(date) - DaySerial(jan1);
    return (days + DayOfWeek(jan1) - 1) / 7 + 1;
}

MonthKey MonthOf(DateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return {y, m};
}

CalendarCells BuildMonth(MonthKey month) {
    CalendarCells c;
    for (int i = 0; i < 7; ++i)
        c.At(i + 1, 0) = kDayNames[i];
    const DateTime first = EncodeDate(month.year, month.month, 1);
    // Day 1 goes into its weekday column on row 1; after column 7 the days wrap to the next row.
    int col = DayOfWeek(first), row = 1;
    for (int day = 1; day <= DaysInMonth(month.year, month.month); ++day) {
        c.At(col, row) = std::to_string(day);
        if (++col > 7) {
            col = 1;
            ++row;
        }
    }
    // Each week row takes its number from its first filled cell, so a row that starts before day 1
    // gets day 1's week.
    for (int r = 1; r < kCalendarRows; ++r)
        for (int k = 1; k <= 7; ++k)
            if (!c.At(k, r).empty()) {
                const int day = std::stoi(c.At(k, r));
                c.At(0, r) = std::to_string(CalendarWeekNumber(EncodeDate(month.year, month.month, day)));
                break;
            }
    return c;
}

std::string BenchmarkPath(const std::string &userDataFolder, MonthKey month) {
    return JoinPath(JoinPath(userDataFolder, "BenchMarks"),
                    std::to_string(month.year) + "_" + std::to_string(month.month) + "_BenchMarks.tbl");
}

// The file holds a "cols,rows" header, one "cw c,width" line per column, then "c,r,text" lines for
// non-empty cells only, and ends with CRLF.
std::string CellFileText(const CalendarCells &cells) {
    std::vector<std::string> lines{std::to_string(kCalendarCols) + "," + std::to_string(kCalendarRows)};
    for (int c = 0; c < kCalendarCols; ++c)
        lines.push_back("cw " + std::to_string(c) + "," +
                        std::to_string(cells.colWidths.at(static_cast<size_t>(c))));
    for (int r = 0; r < kCalendarRows; ++r)
        for (int c = 0; c < kCalendarCols; ++c)
            if (!cells.At(c, r).empty())
                lines.push_back(std::to_string(c) + "," + std::to_string(r) + "," +
                                EscapeCell(cells.At(c, r)));
    return JoinLines(lines) + "\r\n";
}

// Returns nullopt only for an empty text or a bad size line. Every other bad line is counted in
// skipped and left out, and a cell must fit both the fixed grid and the header's size.
std::optional<CalendarCells> ParseCellFile(const std::string &text, int *skipped) {
    const std::vector<std::string> lines = SplitLines(text);
    int bad = 0;
    if (lines.empty())
        return std::nullopt;
    const std::vector<std::string> size = SplitFields(lines[0], ',');
    int cols = 0, rows = 0;
    if (size.size() != 2 || !ReadInt(size[0], cols) || !ReadInt(size[1], rows))
        return std::nullopt;
    CalendarCells cells;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.empty())
            continue;
        if (StartsWithText(line, "cw ")) {
            const std::vector<std::string> f = SplitFields(line.substr(3), ',');
            int c = 0, w = 0;
            if (f.size() == 2 && ReadInt(f[0], c) && ReadInt(f[1], w) && c < kCalendarCols)
                cells.colWidths[static_cast<size_t>(c)] = w;
            else
                ++bad;
            continue;
        }
        // Only the first two commas split, so a cell's text may itself contain commas.
        const size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1);
        int c = 0, r = 0;
        if (b == std::string::npos || !ReadInt(std::string_view(line).substr(0, a), c) ||
            !ReadInt(std::string_view(line).substr(a + 1, b - a - 1), r) || c >= kCalendarCols ||
            r >= kCalendarRows || c >= cols || r >= rows) {
            ++bad;
            continue;
        }
        cells.At(c, r) = UnescapeCell(std::string_view(line).substr(b + 1));
    }
    if (skipped)
        *skipped = bad;
    return cells;
}

bool SaveMonth(const std::string &userDataFolder, MonthKey month, const CalendarCells &cells) {
    const std::string path = BenchmarkPath(userDataFolder, month);
    // Creates the BenchMarks folder first; false if that or the write fails.
    if (!ForceDirectoryPath(ExtractFileDir(path)))
        return false;
    return WriteFileAtomic(path, CellFileText(cells), FileAccess::Private);
}

MonthSwitch SwitchMonth(const std::string &userDataFolder, std::optional<MonthKey> loaded,
                        const CalendarCells &current, MonthKey wanted) {
    MonthSwitch s;
    // Asking for the month already loaded returns current unchanged and saves nothing.
    if (loaded && *loaded == wanted) {
        s.cells = current;
        return s;
    }
    s.changed = true;
    if (loaded) {
        // The month being left is saved before the new one loads. A failed save is only reported
        // in problem and does not stop the switch.
        s.savedPrevious = SaveMonth(userDataFolder, *loaded, current);
        if (!s.savedPrevious)
            s.problem = "Unable to write " + BenchmarkPath(userDataFolder, *loaded);
    }
    const std::string path = BenchmarkPath(userDataFolder, wanted);
    if (TestMyFileExists(path)) {
        const std::optional<std::string> bytes = ReadFileBytes(path, 1 << 20);
        int skipped = 0;
        std::optional<CalendarCells> cells = bytes ? ParseCellFile(*bytes, &skipped) : std::nullopt;
        if (cells) {
            s.cells = std::move(*cells);
            if (skipped)
                s.problem = std::to_string(skipped) + " damaged lines skipped in " + path;
            return s;
        }
        s.problem = "File contains no data or corrupt file " + path;
    }
    // A missing, unreadable or unparsable file gives a freshly built month, keeping any problem
    // text.
    s.cells = BuildMonth(wanted);
    return s;
}

// Every line ends with CRLF, the last one included, and no lines give an empty text.
std::string MilestoneText(const std::vector<std::string> &memoLines) {
    std::string text;
    for (const std::string &line : memoLines)
        text += line + "\r\n";
    return text;
}

SessionChart ComputeSessionChart(const std::vector<THistory> &days, const std::vector<TUsers> &table,
                                 const UserSelection &selection, bool includeWeekends) {
    SessionChart chart;
    double dayDefault = 0;
    std::string names;
    // dayDefault sums DayHours over all selected users; names are listed only when not all users
    // are selected.
    for (const TUsers *u : SelectedUsers(table, selection)) {
        dayDefault += u->DayHours;
        if (!selection.allUsers)
            names += " " + u->Name + ",";
    }
    // Entry 0 is skipped, and entries with no day are left out.
    for (size_t i = 1; i < days.size(); ++i) {
        const std::optional<int> day = HistoryDay(days[i]);
        if (!day)
            continue;
        // The entries hold the selected users' spans only, whoever the entry is named after.
        double hours = SpanSum(days[i]) * 24;
        // Weekend hours still count toward spent; only the plotted point drops to zero.
        chart.spent += hours;
        if (!includeWeekends && IsWeekend(*day))
            hours = 0;
        // The axis keeps 2 hours of room above both the highest point and the daily default.
        chart.axisMax = std::max({chart.axisMax, hours + 2, dayDefault + 2});
        chart.points.push_back({*day, hours, dayDefault});
    }
    // Starting just above zero avoids a division by zero: with no points, spent is 0, so percent
    // is 0.
    chart.defaultTotal = 0.000001;
    for (const SessionPoint &p : chart.points)
        if (p.dayDefault > 0 && (includeWeekends || !IsWeekend(p.day)))
            chart.defaultTotal += p.dayDefault;
    chart.percent = chart.spent / chart.defaultTotal * 100;
    // The totals and the user line are joined by a CR.
    chart.footer = "Weekly Hours Default: " + FormatFloat("0.00", chart.defaultTotal) +
                   " Weekly Hours Spent: " + FormatFloat("0.00", chart.spent) +
                   " Percent: " + FormatFloat("0%", chart.percent) + "\r" +
                   (selection.allUsers ? std::string("Showing results for all users")
                                       : "Showing results for user(s):" + names);
    return chart;
}

} // namespace wd
