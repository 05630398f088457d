// The task and activity report sheets: the timer's Tasks.dat and Activity.dat as rows grouped by
// user with a subtotal of hours per user, for the records that began inside the calendar range.
#pragma once

#include "components/workbook.h"
#include "platform/time/datetime.h"
#include "shared/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ViewerContext;

enum class LogSheetKind { Tasks, Activity };

// Records with Trunc(date) <= BeginDateTime <= Trunc(endDate) + 1, in log order.
std::vector<TTaskHistoryData> TaskRangeRecords(const std::vector<TTaskHistoryData> &records, DateTime date,
                                               DateTime endDate);
std::vector<TActivityHistoryData> ActivityRangeRecords(const std::vector<TActivityHistoryData> &records,
                                                       DateTime date, DateTime endDate);

// "Tasks_" or "Activ_" + first day + "_to_" + last day, short dates with '-' for '/'.
std::string LogSheetName(LogSheetKind kind, DateTime date, DateTime endDate);
// The grid column holding the short date of a record row (4 on a task sheet, 5 on an activity sheet).
int LogSheetDateColumn(LogSheetKind kind);
// The sheet whose name marks it as a task or activity sheet; nullopt for any other.
std::optional<LogSheetKind> LogSheetKindOf(std::string_view sheetName);

// The finished sheet (two fixed rows, formulas computed) of records already in range.
WbSheet BuildTaskSheet(const std::vector<TTaskHistoryData> &range, int precision, std::string name);
WbSheet BuildActivitySheet(const std::vector<TActivityHistoryData> &range, int precision, std::string name);

// "Task Report" and "Activity Report": load the log once (TaskLogLines, ActivityLogLines), then
// display. Messages go to the context's prompter. True when a sheet was added.
bool Button15Click(ViewerContext &ctx, DateTime date, DateTime endDate);
bool Button16Click(ViewerContext &ctx, DateTime date, DateTime endDate);
// Parse the loaded lines when needed, select the range and put the sheet in front of the
// workbook. An existing sheet of the same name stops it silently.
bool DisplayTasks(ViewerContext &ctx, DateTime date, DateTime endDate);
bool DisplayActivity(ViewerContext &ctx, DateTime date, DateTime endDate);

} // namespace wd
