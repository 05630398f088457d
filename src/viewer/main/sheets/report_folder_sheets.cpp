/*
 * Builds two report sheets from cached documents and day lines. The folder contents sheet keeps
 * the cache's files that lie in the folder and pass the list, mask and timed-file tests. It writes
 * one row per file, with optional indented user rows, and adds folder and per-user hour totals,
 * SUM formulas and a user percentages table. The history sheet writes one row per accepted day
 * line, leaving a blank row between users, and adds a SUM formula and an h:mm grand total. Both
 * sheets have a white header row, are recalculated, and end with two fixed rows.
 */
#include "viewer/main/sheets/report_folder_sheets.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/sheets/report_week_grid.h"

#include <algorithm>

namespace wd {

namespace {

// Keyed by the name as shown, so every inactive user adds to the one "Non Active User" total.
struct TUserTotal {
    std::string name;
    double editHours = 0, totalHours = 0;
};

// Name, hours and (when there is total time) the edit share of a file or user row.
void WriteHoursRow(WbSheet &sheet, int row, const std::string &name, double editSeconds,
                   double totalSeconds) {
    SetTextCell(sheet, row, 1, name);
    SetNumberCell(sheet, row, 2, editSeconds / 3600);
    SetNumberCell(sheet, row, 3, totalSeconds / 3600);
    // Rows without total time get no percentage cell.
    if (totalSeconds / 3600 > 0)
        SetTextCell(sheet, row, 4, SheetPercentText(editSeconds, totalSeconds));
}

} // namespace

std::string FolderSheetName(int count) {
    return "Folder_Contents" + FormatFloat("00", count);
}

std::string SheetPercentText(double part, double whole) {
    // For example, 1.5 of 6 gives "25%"; a zero whole gives "0%".
    return FormatFloat("##0", whole == 0 ? 0.0 : 100 * part / whole) + "%";
}

WbSheet BuildFolderContentsSheet(const FolderReportInputs &in, const std::vector<TDocAndUsers> &docs,
                                 const std::string &name) {
    WbSheet sheet(name, 6, in.includeUserData ? 12 : 6);
    sheet.fixedRows = 1;
    for (int c = 1; c < sheet.Cols(); ++c)
        sheet.At(1, c).color = 0x00FFFFFF;
    std::string folder = in.folder;
    // The trailing '/' lets the folder match entry.Doc.Folder in the SameText test below.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    SetTextCell(sheet, 1, 1, "Report Generated " + ShortDateText(in.today));
    SetTextCell(sheet, 1, 2, "Edit Time Hours");
    SetTextCell(sheet, 1, 3, "Total Time Hours");
    SetTextCell(sheet, 1, 4, "Percentage");
    SetTextCell(sheet, 2, 1,
                "Folder Total" + (in.applyFilter ? "  (Filter: " + in.mask + ")" : std::string()));
    SetTextCell(sheet, 3, 1, folder);

    std::vector<TUserTotal> totals;
    double folderEdit = 0, folderTotal = 0;
    // The first file row is 5; under two fixed rows it is referenced as B4, which the total
    // formulas rely on.
    int r = 4;
    for (const TDocAndUsers &entry : docs) {
        if (!SameText(entry.Doc.Folder, folder))
            continue;
        // Without a listRow function, or when it returns nullopt, the file list does not filter
        // the file.
        const std::optional<FileListRow> listRow = in.listRow ? in.listRow(entry.Doc.FullPath) : std::nullopt;
        if ((listRow && (!listRow->visible || !listRow->checked)) ||
            (in.applyFilter && !MatchesMask(entry.Doc.FileName, in.mask)) ||
            (in.timedFilesOnly && entry.ElapsedSeconds == 0))
            continue;
        WriteHoursRow(sheet, ++r, entry.Doc.FileName, entry.EditSeconds, entry.ElapsedSeconds);
        folderEdit += entry.EditSeconds / 3600.0;
        folderTotal += entry.ElapsedSeconds / 3600.0;
        if (!in.includeUserData)
            continue;
        for (const TUserData &user : entry.Users) {
            if (user.Name.empty())
                continue;
            // Without a userStatus function every user is shown as "Non Active User".
            const std::string shown = in.userStatus && in.userStatus(user.Name) == "Active"
                                          ? user.Name
                                          : std::string(kNonActiveUser);
            WriteHoursRow(sheet, ++r, std::string(8, ' ') + shown, user.EditSeconds, user.ElapsedSeconds);
            auto total = std::find_if(totals.begin(), totals.end(),
                                      [&shown](const TUserTotal &t) { return t.name == shown; });
            if (total == totals.end())
                total = totals.insert(totals.end(), {shown, 0, 0});
            total->editHours += user.EditSeconds / 3600.0;
            total->totalHours += user.ElapsedSeconds / 3600.0;
        }
        // This adds a blank row after each file's user rows; without user data there is no gap.
        ++r;
    }
    // The sheet is grown to at least r + 2 rows so the last written row fits.
    if (sheet.Rows() < r + 2)
        sheet.Resize(r + 2, sheet.Cols());
    // The totals are read under two fixed rows, where B4 is the first file row; with user data
    // each file's users repeat its hours, so the sum is halved.
    const std::string last = std::to_string(r);
    for (int c : {2, 3}) {
        const std::string letter = c == 2 ? "B" : "C";
        SetFormulaCell(sheet, 3, c,
                       in.includeUserData ? "=Sum(Sum(" + letter + "4:" + letter + last + ")/2)"
                                          : "=SUM(" + letter + "4:" + letter + last + ")",
                       2);
    }
    // The percentage comes from the accumulated hours, not from the formula cells.
    SetTextCell(sheet, 3, 4, SheetPercentText(folderEdit, folderTotal));
    if (in.includeUserData) {
        const char *heads[] = {"User/Folder Percentages", "Edit Time", "Edit %", "Total Time", "Total %"};
        for (int c = 6; c <= 10; ++c)
            SetTextCell(sheet, 1, c, heads[c - 6]);
        // The user table starts at row 3, beside the file rows, in the order the names were first
        // met.
        int row = 3;
        for (const TUserTotal &t : totals) {
            SetTextCell(sheet, row, 6, t.name);
            SetNumberCell(sheet, row, 7, t.editHours);
            SetTextCell(sheet, row, 8, SheetPercentText(t.editHours, folderEdit));
            SetNumberCell(sheet, row, 9, t.totalHours);
            SetTextCell(sheet, row, 10, SheetPercentText(t.totalHours, folderTotal));
            ++row;
        }
    }
    // The fixed row count is set to 2 before Recalculate, matching the 2 given to the formulas.
    sheet.fixedRows = 2;
    Recalculate(sheet);
    return sheet;
}

std::string HoursMinutesText(double hours) {
    // For example, 1.999 h is 119.94 min, which rounds to 120 and gives "2:00".
    const long long minutes = Round(hours * 60);
    return std::to_string(minutes / 60) + ":" + FormatFloat("00", static_cast<double>(minutes % 60));
}

std::string DayClockText(double hours) {
    return FormatDateTime("hh:mm", hours / 24);
}

WbSheet BuildHistorySheet(const HistoryReportInputs &in, const std::vector<THistory> &kept,
                          const std::string &name) {
    WbSheet sheet(name, 3, 6);
    sheet.fixedRows = 1;
    for (int c = 1; c < sheet.Cols(); ++c)
        sheet.At(1, c).color = 0x00FFFFFF;
    SetTextCell(sheet, 1, 1, "Report Generated " + ShortDateText(in.today));
    SetTextCell(sheet, 1, 2, "Total Time");
    // The first ++r makes row 3 the first day row, as the SUM formula expects.
    int r = 2;
    double grandHours = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const THistory &h = kept[i];
        // Lines without spans, or rejected by userAccepted, take no row at all.
        if (h.Segments.empty() || (in.userAccepted && !in.userAccepted(h.User)))
            continue;
        // The row advances before the tab test, so lines of other users leave their rows blank. A
        // user change against the previous kept line, skipped or not, adds a blank row.
        ++r;
        if (i > 0 && h.User != kept[i - 1].User)
            ++r;
        if (!(in.allUsersTab || h.User == in.tabText))
            continue;
        const std::optional<int> day = HistoryDay(h);
        // A roundUpMinutes of 0 gives the unrounded hours.
        const std::optional<double> hours = DaySpanHours(h.Segments, 0);
        if (!day || !hours)
            continue;
        SetTextCell(sheet, r, 1, ShortDateText(*day));
        SetTextCell(sheet, r, 2, h.User);
        SetNumberCell(sheet, r, 3, *hours);
        SetTextCell(sheet, r, 4, DayClockText(*hours));
        sheet.At(r, 4).align = CellAlign::Center;
        grandHours += *hours;
    }
    // Evaluated under one fixed row: C3 is the first day row.
    SetFormulaCell(sheet, 1, 3, "=SUM(C3:C" + std::to_string(r) + ")", 1);
    // The h:mm text is built from the summed hours, not from the formula.
    SetTextCell(sheet, 1, 4, HoursMinutesText(grandHours));
    sheet.At(1, 4).align = CellAlign::Center;
    Recalculate(sheet);
    sheet.fixedRows = 2;
    return sheet;
}

} // namespace wd
