/*
 * Turns report requests into sheets in the context's shadow workbook and reports every stop as a
 * message through the prompter. Button5Click takes day lines from the current document's history
 * or from the session log, then either stores the reports page's session days or builds a week
 * grid sheet. SaveToExcelClick builds a folder contents sheet, and SaveTreeToExcelClick builds a
 * history sheet. Each built sheet goes through ShowReportSheet, which sizes its columns and puts
 * it in front, in place of the pane's placeholder. SpinEdit2Change deletes an active sheet that
 * depends on the round-up setting and brings the placeholder back.
 */
#include "viewer/main/sheets/report_commands.h"

#include "platform/time/datetime.h"
#include "viewer/main/core/section_logic.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/sheets/report_week_grid.h"
#include "viewer/main/sheets/workbook_pane_logic.h"

#include <algorithm>

namespace wd {

namespace {

void Tell(ViewerContext &ctx, const char *text) {
    ctx.prompter->ShowMessage(kViewerMessageCaption, text, MessageIcon::None);
}

// FindSheet gives a negative index when no sheet has that name.
bool SheetExists(const Workbook &wb, const std::string &name) {
    return FindSheet(wb, name) >= 0;
}

// The built sheet, its columns as wide as their contents (and some 14 pixels), in front.
void ShowReportSheet(ViewerContext &ctx, WbSheet sheet, const std::string &floatFormat) {
    AutoSizeColumns(sheet, floatFormat, 2);
    AddReportSheet(ctx.ShadowWorkbook, std::move(sheet));
    // The workbook keeps the float format of the most recently shown report; each new report
    // overwrites it.
    ctx.ShadowWorkbook.floatFormat = floatFormat;
}

} // namespace

void AddReportSheet(Workbook &wb, WbSheet sheet) {
    // The placeholder goes before the insert: inserting at 0 first would shift its index by one,
    // and RemoveSheet would take the wrong sheet.
    if (wb.placeholder >= 0) {
        RemoveSheet(wb, wb.placeholder);
        // -1 marks that there is no placeholder; SpinEdit2Change tests for it with < 0 and adds
        // one back.
        wb.placeholder = -1;
    }
    InsertSheet(wb, 0, std::move(sheet));
    wb.active = 0;
}

ReportOutcome Button5Click(ViewerContext &ctx, const WeekReportRequest &request) {
    const bool details = request.sender == ReportSender::FileDetails;
    if (details && request.fileListEmpty) {
        Tell(ctx, kNoFilesListed);
        return {};
    }
    // The page's days never outlive the range they were asked for, a stop included.
    if (request.sender == ReportSender::ReportsPage)
        ctx.ReportSessionDays.assign(1, THistory{});
    const int firstDay = request.firstDay;
    // A lastDay before firstDay becomes firstDay, and a long range is cut to kMaxCalendarDays
    // days: lastDay = firstDay + 500 becomes firstDay + kMaxCalendarDays - 1 when that is smaller.
    const int lastDay = std::clamp(request.lastDay, firstDay, firstDay + kMaxCalendarDays - 1);
    std::vector<THistory> lines;
    if (details) {
        if (ctx.CurrentDocLines.Empty()) {
            Tell(ctx, kNoDataInRange);
            return {};
        }
        lines = DocumentHistory(ctx.CurrentDocLines, request.docPath, ctx.common.settings.LinePrefix,
                                ctx.common.settings.Latency);
    } else {
        // Only the reports page reloads the session lines; the Session Report button uses whatever
        // lines are already loaded.
        if (request.sender == ReportSender::ReportsPage)
            LoadSessionLines(ctx);
        if (ctx.SessionLines.Empty()) {
            // A read error text recorded by the load is shown in place of the general no-data
            // message.
            Tell(ctx,
                 ctx.SessionLinesUnreadable.empty() ? kNoDataInRange : ctx.SessionLinesUnreadable.c_str());
            return {};
        }
        lines = SessionReportLines(ctx.SessionLines, firstDay, lastDay);
        if (lines.empty()) {
            Tell(ctx, kNoSessionData);
            return {};
        }
    }
    if (request.sender == ReportSender::ReportsPage) {
        // The reports page ends here with built false, like a stop, but without a message.
        ctx.ReportSessionDays = ReportSessionDaysOf(std::move(lines), ctx.UserTable, request.selection);
        return {};
    }

    std::string name = RangeSheetName(firstDay, lastDay);
    // Each details sheet takes a new counter, so its name differs from earlier ones. A session
    // sheet is named only by its dates, so asking for the same range twice stops at the next
    // check.
    name = details ? DetailsSheetPrefix(++ctx.DetailsReportCount) + name : "Sess_" + name;
    // An existing name ends the command quietly: no sheet is added and no message is shown.
    if (SheetExists(ctx.ShadowWorkbook, name))
        return {};

    WeekGridInputs in;
    in.kind = details ? WeekGridKind::FileDetails : WeekGridKind::SessionReport;
    in.firstDay = firstDay;
    in.lastDay = lastDay;
    in.maxDayColumns = request.maxDayColumns;
    in.roundUpMinutes = ctx.reg.RoundTo;
    in.tabs = request.tabs;
    in.displayColors = ctx.reg.DisplayColors;
    in.users = &ctx.UserTable;
    // Unparsable default hour texts fall back to 8 hours a day and 40 a week.
    in.defaultDayHours = ParseUserHours(ctx.reg.DefaultDayHoursText).value_or(8);
    in.defaultWeekHours = ParseUserHours(ctx.reg.DefaultWeekHoursText).value_or(40);
    in.defaultColor = ctx.reg.DefaultUserColor;
    if (details) {
        // "a/b/c.dwg" gives "c.dwg"; a path without '/' is used whole.
        const size_t slash = request.docPath.rfind('/');
        in.docFileName = slash == std::string::npos ? request.docPath : request.docPath.substr(slash + 1);
        // Only a document found in the cache supplies docFullPath and per-user seconds; without
        // docFullPath the grid leaves the edit and total columns empty.
        const int index = FindDocIndex(ctx.cache, request.docPath);
        if (index >= 0) {
            const TDocAndUsers &entry = ctx.cache.AllDocsArray[static_cast<size_t>(index)];
            in.docFullPath = entry.Doc.FullPath;
            for (const TUserData &u : entry.Users)
                in.docUsers.push_back({u.Name, u.EditSeconds, u.ElapsedSeconds});
        }
    }
    ShowReportSheet(ctx, BuildWeekGridSheet(in, lines, name), ReportFloatFormat(ctx.reg.DisplayPrecision));
    if (!details)
        ctx.SessionReportMade = true;
    return {true, name};
}

ReportOutcome SaveToExcelClick(ViewerContext &ctx, const FolderReportRequest &request) {
    if (request.fileListEmpty) {
        Tell(ctx, kNoFilesListed);
        return {};
    }
    if (!request.folderChecked) {
        Tell(ctx, kNoFilesChecked);
        return {};
    }
    const std::string name = FolderSheetName(++ctx.FolderContentsCount);
    ShowReportSheet(ctx, BuildFolderContentsSheet(request.inputs, ctx.cache.AllDocsArray, name),
                    ReportFloatFormat(ctx.reg.DisplayPrecision));
    return {true, name};
}

ReportOutcome SaveTreeToExcelClick(ViewerContext &ctx, const HistoryReportRequest &request) {
    const bool session = request.docPath.empty();
    std::vector<THistory> kept;
    if (session) {
        // Session lines are already limited to the range here. Document lines are filtered below,
        // and lines without a readable day are dropped.
        kept = SessionReportLines(ctx.SessionLines, request.firstDay, request.lastDay);
    } else {
        for (THistory &h : DocumentHistory(ctx.CurrentDocLines, request.docPath,
                                           ctx.common.settings.LinePrefix, ctx.common.settings.Latency)) {
            const std::optional<int> day = HistoryDay(h);
            if (day && *day >= request.firstDay && *day <= request.lastDay)
                kept.push_back(std::move(h));
        }
    }
    if (kept.empty()) {
        Tell(ctx, kNoDataInRange);
        return {};
    }
    const size_t slash = request.docPath.rfind('/');
    // For example, "x/plan.dwg" gives "plan.dwg_History".
    const std::string name =
        session
            ? std::string("Session_History")
            : (slash == std::string::npos ? request.docPath : request.docPath.substr(slash + 1)) + "_History";
    HistoryReportInputs in;
    in.today = ctx.clock->Now();
    in.tabText = request.tabText;
    in.allUsersTab = request.tabIndex == 0 && request.tabText == kAllUsersTab;
    in.userAccepted = [&ctx](const std::string &user) { return FindUserInArray(ctx, user); };
    ShowReportSheet(ctx, BuildHistorySheet(in, kept, name),
                    NumberFormatForPrecision(ctx.reg.DisplayPrecision));
    return {true, name};
}

RoundUpRebuild SpinEdit2Change(ViewerContext &ctx) {
    Workbook &wb = ctx.ShadowWorkbook;
    // There is nothing to rebuild when the workbook is empty or the placeholder is active.
    if (wb.sheets.empty() || wb.active == wb.placeholder)
        return RoundUpRebuild::None;
    const std::string &name = wb.Active().name;
    RoundUpRebuild rebuild = RoundUpRebuild::None;
    // The prefix is searched anywhere in the name, and the first match wins, so a name holding
    // both "Sess_" and "Tasks_" rebuilds the session report.
    if (name.find("Sess_") != std::string::npos)
        rebuild = RoundUpRebuild::Session;
    else if (name.find("Tasks_") != std::string::npos)
        rebuild = RoundUpRebuild::Tasks;
    else if (name.find("Activ_") != std::string::npos)
        rebuild = RoundUpRebuild::Activity;
    if (rebuild == RoundUpRebuild::None)
        return rebuild;
    DeleteActiveSheet(wb);
    // A placeholder is added at the end only when none exists, then it becomes active.
    if (wb.placeholder < 0) {
        InsertSheet(wb, static_cast<int>(wb.sheets.size()), NewPaneWorkbook().sheets.front());
        wb.placeholder = static_cast<int>(wb.sheets.size()) - 1;
    }
    wb.active = wb.placeholder;
    // Only the tasks or activity lines are emptied; the session lines are kept.
    if (rebuild == RoundUpRebuild::Tasks)
        ctx.TaskLogLines.Clear();
    if (rebuild == RoundUpRebuild::Activity)
        ctx.ActivityLogLines.Clear();
    return rebuild;
}

} // namespace wd
