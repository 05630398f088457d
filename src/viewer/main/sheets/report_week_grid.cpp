/*
 * Lays out session or file-details day lines as a grid of week blocks. WeekGridLayout decides how
 * many weeks share a block of rows. BuildWeekGridSheet writes one block per group of weeks, with a
 * row per user tab, a column per day and a week total and ratio formula per week. The top row of
 * each block sums the other tab rows. DaySpanHours turns a line's spans into hours, rounding up
 * when asked and allowing for the spans' stored precision. All formulas use Ref addresses for two
 * fixed rows, and the sheet is recalculated last.
 */
#include "viewer/main/sheets/report_week_grid.h"

#include "components/workbook_formula.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "shared/records.h"
#include "viewer/main/documents/history_logic.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace wd {

namespace {

// A span's ends are kept to 1/10000 of a day: each end is at most 4.32 s off, a span at most 9 s.
constexpr double kStoredSpanSlackMinutes = 9.0 / 60;

// Indexed by DayOfWeek(date) - 1, so the week starts on Sunday.
constexpr const char *kDayNames[] = {"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"};

// The reference text of grid cell (row, col) for a sheet evaluated with two fixed rows.
std::string Ref(int row, int col) {
    // The row is lowered by one: grid row 5 is referenced as row 4.
    return ColumnLetters(col) + std::to_string(row - 1);
}

void Formula(WbSheet &sheet, int row, int col, const std::string &text) {
    // The fixed row count 2 matches the row shift in Ref.
    SetFormulaCell(sheet, row, col, text, 2);
}

void FillRow(WbSheet &sheet, int row, uint32_t color) {
    for (int c = 1; c < sheet.Cols(); ++c)
        sheet.At(row, c).color = color;
}

struct UserLook {
    double dayHours, weekHours;
    uint32_t color;
};

// The first table entry with a non-empty matching name wins; otherwise the input's defaults are
// used.
UserLook LookOf(const WeekGridInputs &in, const std::string &name) {
    if (in.users)
        for (const TUsers &u : *in.users)
            if (!u.Name.empty() && u.Name == name)
                return {u.DayHours, u.WeekHours, u.Color};
    return {in.defaultDayHours, in.defaultWeekHours, in.defaultColor};
}

} // namespace

WeekGridShape WeekGridLayout(int firstDay, int lastDay, int maxDayColumns) {
    WeekGridShape s;
    // For example, days 10..23 give 14 days and 2 weeks. maxDayColumns 7 gives 1 week per block
    // and 2 blocks. maxDayColumns 35 gives 5 weeks per block, and the 0 blocks from the division
    // are rounded up to 1.
    s.days = std::max(1, lastDay - firstDay + 1);
    s.weeks = (s.days + 6) / 7;
    s.weeksPerBlock = std::clamp(maxDayColumns / 7, 1, 5);
    s.blocks = s.weeks / s.weeksPerBlock;
    if (s.weeksPerBlock * 7 * s.blocks < s.days)
        ++s.blocks;
    return s;
}

std::optional<double> DaySpanHours(const std::vector<std::string> &segments, int roundUpMinutes) {
    // One unreadable span makes the whole line unreadable.
    for (const std::string &seg : segments)
        if (!SpanTimes(seg))
            return std::nullopt;
    double hours = CoveredDayPart(segments) * 24;
    if (roundUpMinutes <= 0)
        return hours;
    // Spans are stored to four decimals of a day (about 9 s): an hour stored as .3750-.4167 is
    // 1.0008 h. Within that of a whole minute the hours are taken as that minute before they are
    // raised, so it stays one hour, while a day of 26 s still rises one step.
    const double minutes = hours * 60;
    const double whole = std::round(minutes);
    // The tolerance is 0.15 minute per span, so three spans allow 0.45 minute.
    if (std::abs(minutes - whole) <= kStoredSpanSlackMinutes * static_cast<double>(segments.size()))
        hours = whole / 60;
    return RoundUpHours(hours, roundUpMinutes);
}

std::string RangeSheetName(int firstDay, int lastDay) {
    // Slashes in the dates become '-', so the date text can be used in a sheet name.
    return ReplaceAll("/", "-", ShortDateText(firstDay) + "_to_" + ShortDateText(lastDay));
}

std::string DetailsSheetPrefix(int count) {
    return "Det" + FormatFloat("00", count) + "_";
}

std::string ReportFloatFormat(int precision) {
    // Precision 2, or any value not listed, gives two decimals.
    switch (precision) {
    case 0:
        return "0";
    case 1:
        return "0.0";
    case 3:
        return "0.000";
    default:
        return "0.00";
    }
}

WbSheet BuildWeekGridSheet(const WeekGridInputs &in, const std::vector<THistory> &dayLines,
                           const std::string &name) {
    const bool details = in.kind == WeekGridKind::FileDetails;
    const WeekGridShape shape = WeekGridLayout(in.firstDay, in.lastDay, in.maxDayColumns);
    const int W = shape.weeksPerBlock;
    const int T = std::max(1, static_cast<int>(in.tabs.size()));
    WbSheet sheet(name, (T + 6) * shape.blocks, 12 * W + 4);
    sheet.fixedRows = 1;
    sheet.colWidths.assign(static_cast<size_t>(sheet.Cols()), 0);
    FillRow(sheet, 1, 0x00FFFFFF);
    SetTextCell(sheet, 2, 1, "From " + ShortDateText(in.firstDay) + " To " + ShortDateText(in.lastDay));
    if (details) {
        SetTextCell(sheet, 1, 1, in.docFileName);
        if (in.docFullPath)
            sheet.At(1, 1).comment = *in.docFullPath;
        SetTextCell(sheet, 1, 2, "Edit Time");
        SetTextCell(sheet, 1, 3, "Total Time");
        SetTextCell(sheet, 1, 12, "Week Totals");
    } else {
        SetTextCell(sheet, 1, 1, "Session Detail Report");
    }

    // Day lines by user, in line order, so each tab finds its own at once.
    std::unordered_map<std::string, std::vector<const THistory *>> byUser;
    for (const THistory &h : dayLines)
        byUser[h.User].push_back(&h);
    const int blockDays = 7 * W;

    for (int b = 0; b < shape.blocks; ++b) {
        // For example, with T = 3 the blocks start at rows 4, 11, 18, and each block's dates sit
        // two rows above its top.
        const int top = 4 + b * (T + 4);
        FillRow(sheet, top, kAllUsersRowColor);
        for (int w = 0; w < W; ++w) {
            // Each week takes ten columns: days at base+1..base+7, the week total at base+8 and
            // the ratio at base+9. Week 0 uses columns 5..13.
            const int base = 4 + 10 * w;
            int inside = 0;
            for (int d = 1; d <= 7; ++d) {
                const int index = (b * W + w) * 7 + (d - 1);
                const int date = in.firstDay + index;
                WbCell &dayName = sheet.At(1, base + d);
                // Day names are written for every column, even for dates past lastDay.
                SetTextCell(sheet, 1, base + d, kDayNames[DayOfWeek(date) - 1]);
                dayName.align = CellAlign::Center;
                if (date > in.lastDay)
                    continue;
                ++inside;
                SetTextCell(sheet, top - 2, base + d, ShortDateText(date));
                sheet.At(top - 1, base + d).align = CellAlign::Center;
            }
            if (details && b == 0 && w > 0)
                SetTextCell(sheet, top - 2, base + 8, "Week Totals");
            for (int t = 0; t < T; ++t) {
                const int row = top + t;
                Formula(sheet, row, base + 8, "=SUM(" + Ref(row, base + 1) + ":" + Ref(row, base + 7) + ")");
                // A full week divides its total by the week hours in column 3. A partial week
                // divides by the day hours in column 2 times its days: with 3 days and 8 day
                // hours, the total is divided by 24.
                if (inside == 7)
                    Formula(sheet, row, base + 9, "=SUM(" + Ref(row, base + 8) + "/" + Ref(row, 3) + ")");
                else
                    Formula(sheet, row, base + 9,
                            "=SUM(" + Ref(row, base + 8) + "/(" + Ref(row, 2) + "*" + std::to_string(inside) +
                                "))");
            }
        }
        for (int t = 0; t < T; ++t) {
            const int row = top + t;
            // Tabs missing from the list show kAllUsersTab; this is the case when there are no
            // tabs and T is 1.
            const std::string &tab = t < static_cast<int>(in.tabs.size()) ? in.tabs[static_cast<size_t>(t)]
                                                                          : std::string(kAllUsersTab);
            SetTextCell(sheet, row, 1, tab);
            const auto found = byUser.find(tab);
            // A tab without day lines keeps only its name and formulas.
            if (found == byUser.end())
                continue;
            const UserLook look = LookOf(in, tab);
            if (in.displayColors)
                FillRow(sheet, row, look.color);
            if (details) {
                const auto user = std::find_if(in.docUsers.begin(), in.docUsers.end(),
                                               [&tab](const UserSeconds &u) { return u.name == tab; });
                if (in.docFullPath && user != in.docUsers.end()) {
                    SetNumberCell(sheet, row, 2, user->editSeconds / 3600.0);
                    SetNumberCell(sheet, row, 3, user->elapsedSeconds / 3600.0);
                }
            } else {
                SetNumberCell(sheet, row, 2, look.dayHours);
                sheet.At(row, 2).comment = "Standard Day Hours";
                SetNumberCell(sheet, row, 3, look.weekHours);
                sheet.At(row, 3).comment = "Standard Week Hours";
            }
            for (const THistory *h : found->second) {
                const std::optional<int> day = HistoryDay(*h);
                // Only days inside this block and not past lastDay are written.
                if (!day || *day < in.firstDay + b * blockDays || *day >= in.firstDay + (b + 1) * blockDays ||
                    *day > in.lastDay)
                    continue;
                const std::optional<double> hours = DaySpanHours(h->Segments, in.roundUpMinutes);
                if (!hours)
                    continue;
                const int i = *day - in.firstDay - b * blockDays;
                // For example, i = 9 is week 1, day 3, which is column 4 + 10 + 2 + 1 = 17.
                SetNumberCell(sheet, row, 4 + 10 * (i / 7) + i % 7 + 1, *hours);
            }
        }
        // With one tab the row is the user's own: a sum over no rows would replace its values.
        if (T > 1)
            for (int c = 2; c < sheet.Cols(); ++c) {
                // Columns 2 and 3 are always summed. Past column 3, only columns with a row 1
                // header are summed, so column 4 and unlabelled columns are skipped.
                if (c == 4 || (c > 3 && CellValueAt(sheet, 1, c).kind == CellValue::Kind::Empty))
                    continue;
                // Row top belongs to the first tab and becomes the sum of the other tab rows: with
                // T = 3 and top 4 it sums rows 5..6, referenced as 4:5.
                Formula(sheet, top, c, "=SUM(" + Ref(top + 1, c) + ":" + Ref(top + T - 1, c) + ")");
            }
    }
    sheet.fixedRows = 2;
    // Recalculated after the fixed row count becomes 2, which the formulas were written for.
    Recalculate(sheet);
    return sheet;
}

} // namespace wd
