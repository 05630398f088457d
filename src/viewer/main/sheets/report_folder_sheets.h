// The folder contents sheet (one row per timed file of a folder, optionally with its users and
// a table of user totals) and the history sheet (one row per user and day of a document or of
// the session log). Plain functions from the cache and day lines to a sheet.
#pragma once

#include "components/workbook.h"
#include "shared/doc_cache.h"
#include "shared/history_line.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wd {

inline constexpr const char *kNonActiveUser = "Non Active User";

// A file's row in the file list: whether it shows and is checked.
struct FileListRow {
    bool visible = true;
    bool checked = true;
};

struct FolderReportInputs {
    std::string folder; // the folder's path; "/" is added for the sheet
    bool includeUserData = false;
    bool applyFilter = false;
    std::string mask = "*.dwg";
    bool timedFilesOnly = false;
    DateTime today = 0;
    // The file list's row of a file by its full path; nullopt when the list has none.
    std::function<std::optional<FileListRow>(const std::string &fullPath)> listRow;
    // The user's status ("Active", ...).
    std::function<std::string(const std::string &name)> userStatus;
};

// "Folder_Contents" + two digits.
std::string FolderSheetName(int count);
// Inactive users pool under "Non Active User" in the sheet only; the cache is not touched.
WbSheet BuildFolderContentsSheet(const FolderReportInputs &in, const std::vector<TDocAndUsers> &docs,
                                 const std::string &name);

// "##0%" of a ratio, 0 when the divisor is 0.
std::string SheetPercentText(double part, double whole);

struct HistoryReportInputs {
    DateTime today = 0;
    std::string tabText; // the selected user tab
    bool allUsersTab = false;
    // Active users only.
    std::function<bool(const std::string &name)> userAccepted;
};
// The kept day lines (already within the range) as rows; a line whose spans cannot be read leaves
// its row empty. The total is rounded to whole minutes before hours and minutes are split.
WbSheet BuildHistorySheet(const HistoryReportInputs &in, const std::vector<THistory> &kept,
                          const std::string &name);
// "h:mm" of hours rounded to whole minutes.
std::string HoursMinutesText(double hours);
// A day's hours as a clock reads them, "hh:mm" (whole minutes passed: 95 s is "00:01").
std::string DayClockText(double hours);

} // namespace wd
