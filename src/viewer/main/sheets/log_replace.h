// "Find and Replace..." on the task and activity sheets: renames a user, task, activity, file or
// note in the sheets of that kind and in the stored Tasks.dat or Activity.dat.
#pragma once

#include "components/workbook.h"
#include "platform/files/locked_file.h"
#include "platform/time/datetime.h"
#include "shared/line_cipher.h"
#include "viewer/main/sheets/log_sheets.h"

#include <string>

namespace wd {

struct ViewerContext;

struct LogReplace {
    std::string findText, replaceText;
    int column = 0;                // grid column of the current cell: field `column` of a stored line
    bool selectedDatesOnly = true; // only records of the days date .. endDate
    DateTime date = 0, endDate = 0;
};

enum class LogReplaceOutcome {
    Refused,        // the replace text cannot be stored; the dialog stays open
    NotReplaceable, // no task or activity sheet, or a column past the names; nothing changed
    Done,           // sheets and file changed (or nothing matched)
    FileFailed      // the stored file could not be changed (or not for every record); sheets left alone
};

struct LogReplaceResult {
    LogReplaceOutcome outcome = LogReplaceOutcome::NotReplaceable;
    int cellsChanged = 0, linesChanged = 0;
    int linesRefused = 0; // records the cipher cannot store under the new name: nothing is renamed
    UpdateResult fileResult = UpdateResult::Unchanged;
};

// Empty when the replace text may go into a stored field; else the message to show.
std::string ReplaceTextProblem(std::string_view replaceText);
// The last grid column that names something on a sheet of that kind (3 tasks, 4 activity).
int LastReplaceColumn(LogSheetKind kind);

// In every sheet of the kind, the cells of the column (below the header row) that equal the
// find text; with selectedDatesOnly only on rows whose date cell is a day of the range.
int ReplaceInLogSheets(Workbook &wb, LogSheetKind kind, const LogReplace &r);

// The stored file under the shared-file lock: field `column` of each record that equals the
// find text (and, with selectedDatesOnly, whose parsed date is a day of the range). Other lines,
// also another installation's, are written back byte for byte.
UpdateResult ReplaceInLogFile(const std::string &path, std::string_view privacyCode, SaltSource &salts,
                              LogSheetKind kind, const LogReplace &r, int &linesChanged, int &linesRefused);

// The whole "Replace": checks, the stored file first, then the sheets; the log lines are
// loaded again so the next report parses the changed lines. Messages go to the prompter.
LogReplaceResult ReplaceDialog1Replace(ViewerContext &ctx, SaltSource &salts, const LogReplace &r);

} // namespace wd
