/*
 * Builds the task and activity report sheets from the stored logs and puts them into the context's
 * shadow workbook. ReportButton reads the record file into the context's log lines only when they
 * are empty. Display parses those lines into records when the last record is still blank, picks
 * the records that began in the range and passes them to BuildLogSheet. The LogReport traits hold
 * everything that differs between tasks and activities. BuildLogSheet groups runs of the same user
 * with a SUM subtotal after each run, computes the formulas, then writes the subtotal time texts
 * and the column widths.
 */
#include "viewer/main/sheets/log_sheets.h"
#include "viewer/main/core/custom_message_box.h"

#include "platform/files/file_utils.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"

#include <algorithm>

namespace wd {

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// One record as the sheet shows it: the text columns from column 1, then the hours.
struct LogRow {
    std::vector<std::string> texts;
    double hours = 0;
};

// The date lands in column 4 of a task row, the column LogSheetDateColumn names for tasks.
LogRow RowOf(const TTaskHistoryData &r) {
    return {{r.User, r.Task, r.Info, r.Date, r.BeginTime}, r.Hours};
}

// The extra FileName column moves the date to column 5 on an activity row.
LogRow RowOf(const TActivityHistoryData &r) {
    return {{r.User, r.FileName, r.Activity, r.Info, r.Date, r.BeginTime}, r.Hours};
}

// Turns a 1-based grid column into one letter: 1 gives "A" and 6 gives "F".
std::string ColumnLetter(int gridCol) {
    return std::string(1, static_cast<char>('A' + gridCol - 1));
}

std::string TimeHeader(int precision) {
    if (precision == 0)
        return "Hrs.";
    return precision == 1 ? "hh:mm" : "hh:mm:ss";
}

// Precision 0 shows whole hours: the value is rounded first, and the added 0.00001 lifts a value a
// hair below a rounding boundary across it.
std::string HoursText(double hours, int precision) {
    if (precision == 0)
        hours = static_cast<double>(Round(hours + 0.00001));
    return FormatHoursText(precision, hours);
}

WbSheet BuildLogSheet(const std::vector<LogRow> &rows, const std::vector<std::string> &headers, int precision,
                      std::string name) {
    // The hours column is numbered after the headers. With the six task headers, hours go in
    // column 6 ("Elapsed Time"), the time text in 7, and cols is 9.
    const int hoursCol = static_cast<int>(headers.size());
    const int timeCol = hoursCol + 1;
    const int cols = timeCol + 2;
    int userChanges = 0;
    // Each change of user adds a subtotal row and a blank row, so five records of two users in a
    // row give 5 + 7 + 2 = 14 sheet rows.
    for (size_t i = 1; i < rows.size(); ++i)
        userChanges += rows[i].texts[0] != rows[i - 1].texts[0];
    WbSheet sheet(std::move(name), static_cast<int>(rows.size()) + 7 + 2 * userChanges, cols);
    // One fixed row while building; the finished sheet has two, and the formula references below
    // are counted for two.
    sheet.fixedRows = 1;
    for (size_t c = 0; c < headers.size(); ++c)
        SetTextCell(sheet, 1, static_cast<int>(c) + 1, headers[c]);
    SetTextCell(sheet, 1, timeCol, TimeHeader(precision));
    // Every cell of the header row, from column 1 on, is colored white.
    for (int c = 1; c < cols; ++c)
        sheet.At(1, c).color = kWhite;

    const std::string letter = ColumnLetter(hoursCol);
    std::vector<int> subtotalRows;
    // For task rows 3..5 this writes "=SUM(F2:F4)" into row 6 of column 6 and remembers row 6 for
    // its time text.
    auto subtotal = [&](int first, int last) {
        // References count rows under the two fixed rows of the finished sheet.
        SetFormulaCell(
            sheet, last + 1, hoursCol,
            "=SUM(" + letter + std::to_string(first - 1) + ":" + letter + std::to_string(last - 1) + ")", 2);
        subtotalRows.push_back(last + 1);
    };
    // The records start at row 3; row 2 is left empty under the header.
    int row = 3;
    int userFirst = row;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].texts[0] != rows[i - 1].texts[0]) {
            subtotal(userFirst, row - 1);
            // Steps past the subtotal just written at row and a blank row, so the next user starts
            // two rows down.
            row += 2;
            userFirst = row;
        }
        for (size_t c = 0; c < rows[i].texts.size(); ++c)
            SetTextCell(sheet, row, static_cast<int>(c) + 1, rows[i].texts[c]);
        // The full value: the format only shows it, so the subtotals agree with the time texts.
        SetNumberCell(sheet, row, hoursCol, rows[i].hours);
        SetTextCell(sheet, row, timeCol, HoursText(rows[i].hours, precision));
        ++row;
    }
    // With no rows, no subtotal is written.
    if (!rows.empty())
        subtotal(userFirst, row - 1);

    // Recalculate only runs once the sheet has its final two fixed rows, so the formula references
    // point at the record rows.
    sheet.fixedRows = 2;
    Recalculate(sheet);
    for (int r : subtotalRows) {
        const CellValue v = CellValueAt(sheet, r, hoursCol);
        // Only a numeric result gets a time text; any other result leaves the time cell of that
        // subtotal empty.
        if (v.kind == CellValue::Kind::Number)
            SetTextCell(sheet, r, timeCol, HoursText(v.number, precision));
    }
    // Columns as wide as their contents and a little more.
    for (int c = 1; c < cols; ++c) {
        size_t widest = 0;
        // Measures each cell as displayed with the precision's number format. A widest text of 10
        // characters gives width 12, and a column with no text keeps its width.
        for (int r = 1; r < sheet.Rows(); ++r)
            widest =
                std::max(widest, CellDisplayText(sheet, r, c, NumberFormatForPrecision(precision)).size());
        if (widest > 0)
            sheet.colWidths[static_cast<size_t>(c)] = static_cast<int>(widest) + 2;
    }
    return sheet;
}

// The range runs from the start of the first day to midnight after the last day, inclusive. Days
// 10.4 to 12.7 select BeginDateTime 10.0 through 13.0.
template <typename Record>
std::vector<Record> InRange(const std::vector<Record> &records, DateTime date, DateTime endDate) {
    const double first = static_cast<double>(Trunc(date));
    const double last = static_cast<double>(Trunc(endDate)) + 1;
    std::vector<Record> range;
    for (const Record &r : records)
        if (r.BeginDateTime >= first && r.BeginDateTime <= last)
            range.push_back(r);
    return range;
}

void Tell(ViewerContext &ctx, const std::string &text) {
    ctx.prompter->ShowMessage(kViewerMessageCaption, text, MessageIcon::Information);
}

// What differs between the two reports.
template <typename Record> struct LogReport;

template <> struct LogReport<TTaskHistoryData> {
    static constexpr LogSheetKind kind = LogSheetKind::Tasks;
    static constexpr RecordKind recordKind = RecordKind::Task;
    static constexpr const char *notFound = "No recorded task found.";
    static constexpr const char *noRecords = "No Tasks have been recorded.";
    static constexpr const char *noneInRange = "No tasks in this calendar range to display";
    static StringList &Lines(ViewerContext &ctx) { return ctx.TaskLogLines; }
    static std::vector<TTaskHistoryData> &Records(ViewerContext &ctx) { return ctx.TaskRecords; }
    // A blank name in the last record means the records are still the defaults set after loading
    // and have not been parsed.
    static bool NeedsParse(const TTaskHistoryData &last) { return last.Task.empty(); }
    static TTaskHistoryData Parse(std::string_view line, int roundTo) { return ParseTaskLine(line, roundTo); }
    static WbSheet Build(const std::vector<TTaskHistoryData> &range, int precision, std::string name) {
        return BuildTaskSheet(range, precision, std::move(name));
    }
};

template <> struct LogReport<TActivityHistoryData> {
    static constexpr LogSheetKind kind = LogSheetKind::Activity;
    static constexpr RecordKind recordKind = RecordKind::Activity;
    static constexpr const char *notFound = "No recorded activity found.";
    static constexpr const char *noRecords = "Activity has not been recorded as yet.";
    static constexpr const char *noneInRange = "No activity in this calendar range to display";
    static StringList &Lines(ViewerContext &ctx) { return ctx.ActivityLogLines; }
    static std::vector<TActivityHistoryData> &Records(ViewerContext &ctx) { return ctx.ActivityRecords; }
    static bool NeedsParse(const TActivityHistoryData &last) { return last.Activity.empty(); }
    static TActivityHistoryData Parse(std::string_view line, int roundTo) {
        return ParseActivityLine(line, roundTo);
    }
    static WbSheet Build(const std::vector<TActivityHistoryData> &range, int precision, std::string name) {
        return BuildActivitySheet(range, precision, std::move(name));
    }
};

template <typename Record> bool Display(ViewerContext &ctx, DateTime date, DateTime endDate) {
    using R = LogReport<Record>;
    std::vector<Record> &records = R::Records(ctx);
    // The records are empty only when no line was loaded, and that case is reported as nothing
    // recorded.
    if (records.empty()) {
        Tell(ctx, R::noRecords);
        return false;
    }
    const StringList &lines = R::Lines(ctx);
    // When parsing is needed, every record is parsed again from its line, rounded by the settings'
    // RoundTo.
    if (R::NeedsParse(records.back())) {
        records.assign(static_cast<size_t>(lines.Count()), Record{});
        for (int i = 0; i < lines.Count(); ++i)
            records[static_cast<size_t>(i)] = R::Parse(lines[i], ctx.reg.RoundTo);
    }
    const std::vector<Record> range = InRange(records, date, endDate);
    if (range.empty()) {
        Tell(ctx, R::noneInRange);
        return false;
    }
    const std::string name = LogSheetName(R::kind, date, endDate);
    Workbook &wb = ctx.ShadowWorkbook;
    // A sheet of the same name stops the display without a message.
    if (FindSheet(wb, name) >= 0)
        return false;
    // The workbook's number format follows the display precision, as the sheet builder's does.
    wb.floatFormat = NumberFormatForPrecision(ctx.reg.DisplayPrecision);
    // The new sheet goes in front and becomes the active one.
    InsertSheet(wb, 0, R::Build(range, ctx.reg.DisplayPrecision, name));
    wb.active = 0;
    // Removes any sheet named "Sheet1" other than the new one, walking backwards so removals do
    // not shift the indices still to visit.
    for (int i = static_cast<int>(wb.sheets.size()) - 1; i > 0; --i)
        if (wb.sheets[static_cast<size_t>(i)].name == "Sheet1")
            RemoveSheet(wb, i);
    return true;
}

template <typename Record> bool ReportButton(ViewerContext &ctx, DateTime date, DateTime endDate) {
    using R = LogReport<Record>;
    const std::string path = RecordFilePath(ctx.SetupCommonFileLocation, R::recordKind);
    // A file that is there but does not read is no log without records: it is said.
    if (const std::string unread = UnreadableFileNote(path); !unread.empty()) {
        ctx.prompter->ShowMessage(kViewerMessageCaption, unread, MessageIcon::Error);
        return false;
    }
    // Shows the not-found message when the path is missing or is not a regular file.
    if (!IsRegularFile(path)) {
        Tell(ctx, R::notFound);
        return false;
    }
    StringList &lines = R::Lines(ctx);
    // Lines are loaded only while the list is empty, and later reports reuse them. Blank lines are
    // deleted from the end backwards so indices stay valid, and the records are sized to match
    // with defaults so Display parses them.
    if (lines.Empty()) {
        // Lines of another installation and damaged lines stay out; blank lines are no record.
        lines = LoadRecordLines(path, ctx.common.settings.PrivacyCode, R::recordKind);
        for (int i = lines.Count() - 1; i >= 0; --i)
            if (Trim(lines[i]).empty())
                lines.Delete(i);
        R::Records(ctx).assign(static_cast<size_t>(lines.Count()), Record{});
    }
    return Display<Record>(ctx, date, endDate);
}

} // namespace

std::vector<TTaskHistoryData> TaskRangeRecords(const std::vector<TTaskHistoryData> &records, DateTime date,
                                               DateTime endDate) {
    return InRange(records, date, endDate);
}

std::vector<TActivityHistoryData> ActivityRangeRecords(const std::vector<TActivityHistoryData> &records,
                                                       DateTime date, DateTime endDate) {
    return InRange(records, date, endDate);
}

std::string LogSheetName(LogSheetKind kind, DateTime date, DateTime endDate) {
    const std::string name = std::string(kind == LogSheetKind::Tasks ? "Tasks_" : "Activ_") +
                             ShortDateText(date) + "_to_" + ShortDateText(endDate);
    // Every '/' of the short dates becomes '-'.
    return ReplaceAll("/", "-", name);
}

int LogSheetDateColumn(LogSheetKind kind) {
    return kind == LogSheetKind::Tasks ? 4 : 5;
}

// The marker may appear anywhere in the name, and "Activ_" is tested first, so a name that holds
// both markers counts as an activity sheet.
std::optional<LogSheetKind> LogSheetKindOf(std::string_view sheetName) {
    if (sheetName.find("Activ_") != std::string_view::npos)
        return LogSheetKind::Activity;
    if (sheetName.find("Tasks_") != std::string_view::npos)
        return LogSheetKind::Tasks;
    return std::nullopt;
}

WbSheet BuildTaskSheet(const std::vector<TTaskHistoryData> &range, int precision, std::string name) {
    std::vector<LogRow> rows;
    rows.reserve(range.size());
    for (const auto &r : range)
        rows.push_back(RowOf(r));
    return BuildLogSheet(rows,
                         {"User Name", "Task Name", "Additional Info", "Date", "Begin Time", "Elapsed Time"},
                         precision, std::move(name));
}

WbSheet BuildActivitySheet(const std::vector<TActivityHistoryData> &range, int precision, std::string name) {
    std::vector<LogRow> rows;
    rows.reserve(range.size());
    for (const auto &r : range)
        rows.push_back(RowOf(r));
    return BuildLogSheet(rows,
                         {"User Name", "File Name", "Activity", "Additional Information", "Date",
                          "Begin Time", "Elapsed Time"},
                         precision, std::move(name));
}

bool Button15Click(ViewerContext &ctx, DateTime date, DateTime endDate) {
    return ReportButton<TTaskHistoryData>(ctx, date, endDate);
}

bool Button16Click(ViewerContext &ctx, DateTime date, DateTime endDate) {
    return ReportButton<TActivityHistoryData>(ctx, date, endDate);
}

bool DisplayTasks(ViewerContext &ctx, DateTime date, DateTime endDate) {
    return Display<TTaskHistoryData>(ctx, date, endDate);
}

bool DisplayActivity(ViewerContext &ctx, DateTime date, DateTime endDate) {
    return Display<TActivityHistoryData>(ctx, date, endDate);
}

} // namespace wd
