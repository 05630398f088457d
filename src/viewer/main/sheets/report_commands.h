// The report commands of the main window without widgets: "File Details", "Session Report", the
// reports page's session days, "Folder Contents", "Create History Report" and the round-up
// change. Each reads the context, adds its sheet to the workbook pane's workbook and shows its
// messages through the prompter. A stop leaves the workbook as it was.
#pragma once

#include "viewer/main/core/custom_message_box.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/sheets/report_day_lines.h"
#include "viewer/main/sheets/report_folder_sheets.h"

#include <string>
#include <vector>

namespace wd {

inline constexpr const char *kNoFilesListed = "No files listed in this folder.";
inline constexpr const char *kNoFilesChecked = "No files checked in this folder.";
inline constexpr const char *kNoDataInRange = "No data, select the date range in the calendar";
inline constexpr const char *kNoSessionData = "No Session data in calendar range.";

// Who pressed: "File Details", "Session Report", or the reports page asking for its days.
enum class ReportSender { FileDetails, SessionReport, ReportsPage };

struct WeekReportRequest {
    ReportSender sender = ReportSender::SessionReport;
    int firstDay = 0, lastDay = 0;
    int maxDayColumns = 7;
    std::vector<std::string> tabs; // the user tabs' texts
    bool fileListEmpty = false;
    std::string docPath; // the document the history shows
    // The reports page's user check list.
    UserSelection selection{true, {}};
};

// What the command did: a sheet added (its name) or not; a message was shown when it stopped.
struct ReportOutcome {
    bool built = false;
    std::string sheetName;
};

// The handler both buttons and the reports page share. The open section decides which day lines
// are used (the reports page always takes the session lines).
ReportOutcome Button5Click(ViewerContext &ctx, const WeekReportRequest &request);

struct FolderReportRequest {
    bool fileListEmpty = false;
    bool folderChecked = true;
    FolderReportInputs inputs;
};
ReportOutcome SaveToExcelClick(ViewerContext &ctx, const FolderReportRequest &request);

struct HistoryReportRequest {
    int firstDay = 0, lastDay = 0;
    std::string docPath; // empty on the Session page
    std::string tabText;
    int tabIndex = 0;
};
ReportOutcome SaveTreeToExcelClick(ViewerContext &ctx, const HistoryReportRequest &request);

// The report that a round-up change rebuilds, by the active sheet's name ("Sess_", "Tasks_",
// "Activ_" tested in that order); the sheet is deleted and the pane's placeholder is back.
enum class RoundUpRebuild { None, Session, Tasks, Activity };
RoundUpRebuild SpinEdit2Change(ViewerContext &ctx);

// Inserts the sheet at position 0, makes it active and removes the pane's placeholder.
void AddReportSheet(Workbook &wb, WbSheet sheet);

} // namespace wd
