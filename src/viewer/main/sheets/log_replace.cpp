/*
 * Carries out "Replace" on a task or activity sheet. ReplaceDialog1Replace checks the replacement
 * text, rewrites the matching fields of the stored record file under the shared-file lock, then
 * changes the matching sheet cells and reloads the log lines. The sheets are only touched after
 * the file update succeeded with no refused record, so a failed write leaves them as they were.
 * ReplaceInLogFile and ReplaceInLogSheets select by the same column and use DayInRange on the same
 * date range.
 */
#include "viewer/main/sheets/log_replace.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "viewer/main/core/viewer_context.h"

namespace wd {

namespace {

constexpr const char *kReplaceCaption = "Replacement Error.";

// Compares whole days: Trunc drops the time of day, so a record at 15:30 on the end day still
// counts. A missing or unreadable date gives false, and the record is skipped.
bool DayInRange(std::string_view dateText, const LogReplace &r) {
    const std::optional<DateTime> day = ParseShortDate(dateText);
    return day && Trunc(*day) >= Trunc(r.date) && Trunc(*day) <= Trunc(r.endDate);
}

RecordKind RecordKindOf(LogSheetKind kind) {
    return kind == LogSheetKind::Tasks ? RecordKind::Task : RecordKind::Activity;
}

std::string ParsedDate(LogSheetKind kind, std::string_view plain) {
    return kind == LogSheetKind::Tasks ? ParseTaskLine(plain, 0).Date : ParseActivityLine(plain, 0).Date;
}

} // namespace

// '|' is tested first because it separates stored fields: SplitFields and JoinLines below would
// turn a replacement containing it into two fields.
std::string ReplaceTextProblem(std::string_view replaceText) {
    if (replaceText.find('|') != std::string_view::npos)
        return "Illegal \"|\" character in replacement string.";
    if (!IsPrintableText(replaceText))
        return "Illegal control character in replacement string.";
    return {};
}

int LastReplaceColumn(LogSheetKind kind) {
    return kind == LogSheetKind::Tasks ? 3 : 4;
}

int ReplaceInLogSheets(Workbook &wb, LogSheetKind kind, const LogReplace &r) {
    int changed = 0;
    // An empty find text changes no cell.
    if (r.findText.empty())
        return 0;
    const int dateCol = LogSheetDateColumn(kind);
    for (WbSheet &sheet : wb.sheets) {
        if (LogSheetKindOf(sheet.name) != kind)
            continue;
        // Row 1 holds the headers.
        for (int row = 2; row < sheet.Rows(); ++row) {
            const WbCell *cell = sheet.Find(row, r.column);
            // Only cells whose whole text equals the find text match, so "Ann" does not match
            // "Anna". Number and formula cells are skipped.
            if (!cell || cell->kind != CellKind::Text || cell->text != r.findText)
                continue;
            if (r.selectedDatesOnly) {
                const WbCell *date = sheet.Find(row, dateCol);
                if (!date || !DayInRange(date->text, r))
                    continue;
            }
            SetTextCell(sheet, row, r.column, r.replaceText);
            ++changed;
        }
    }
    return changed;
}

UpdateResult ReplaceInLogFile(const std::string &path, std::string_view privacyCode, SaltSource &salts,
                              LogSheetKind kind, const LogReplace &r, int &linesChanged, int &linesRefused) {
    // The counts are reset before any early return, so callers never see values from an earlier
    // call.
    linesChanged = linesRefused = 0;
    if (r.findText.empty() || r.column < 1)
        return UpdateResult::Unchanged;
    const RecordKind recordKind = RecordKindOf(kind);
    // Grid column 1 is stored field 0: column 3 on a task sheet is field index 2.
    const auto field = static_cast<size_t>(r.column - 1);
    return UpdateSharedFile(
        path, kDefaultLockWait, [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            // The counts are reset inside the callback too, so they describe only the content this
            // run of the callback read.
            linesChanged = linesRefused = 0;
            // Returns nullopt when there is no current content. This is the same answer used below
            // to leave the file unwritten.
            if (!current)
                return std::nullopt;
            StoredLines file(privacyCode, &salts, RecordFileBreaks(recordKind));
            file.Load(*current,
                      [recordKind](std::string_view plain) { return IsRecordLine(recordKind, plain); });
            for (size_t i = 0; i < file.Lines().size(); ++i) {
                const std::optional<std::string> &plain = file.Lines()[i].plain;
                // A line with no plain text stays as it was loaded.
                if (!plain)
                    continue;
                std::vector<std::string> fields = SplitFields(*plain, '|');
                // A line with too few fields for the column is skipped rather than indexed past
                // its end.
                if (field >= fields.size() || fields[field] != r.findText)
                    continue;
                if (r.selectedDatesOnly && !DayInRange(ParsedDate(kind, *plain), r))
                    continue;
                fields[field] = r.replaceText;
                // SetPlain's result is added to the count. Lines it does not take show up in
                // Refused().
                linesChanged += file.SetPlain(i, JoinLines(fields, "|"));
            }
            // All or nothing: a name half renamed would split one task in two.
            linesRefused = static_cast<int>(file.Refused().size());
            // For example, three matches with one refused: linesChanged goes back to 0, the
            // callback returns nullopt and the file is left alone.
            if (linesChanged == 0 || linesRefused > 0) {
                linesChanged = 0;
                return std::nullopt;
            }
            return file.Text();
        });
}

LogReplaceResult ReplaceDialog1Replace(ViewerContext &ctx, SaltSource &salts, const LogReplace &r) {
    LogReplaceResult result;
    // The text is checked before anything is opened. The Refused outcome keeps the dialog open.
    if (const std::string problem = ReplaceTextProblem(r.replaceText); !problem.empty()) {
        ctx.prompter->ShowMessage(kReplaceCaption, problem, MessageIcon::Error);
        result.outcome = LogReplaceOutcome::Refused;
        return result;
    }
    Workbook &wb = ctx.ShadowWorkbook;
    const std::optional<LogSheetKind> kind = LogSheetKindOf(wb.Active().name);
    // A sheet that is not a log sheet, or a column outside 1..LastReplaceColumn, keeps the default
    // NotReplaceable outcome. Column 5 on a task sheet (whose last column is 3) changes nothing.
    if (!kind || r.column < 1 || r.column > LastReplaceColumn(*kind))
        return result;
    result.outcome = LogReplaceOutcome::Done;
    // An empty find text, or a replacement equal to it, counts as Done with nothing changed and no
    // file opened.
    if (r.findText.empty() || r.findText == r.replaceText)
        return result;

    const RecordKind recordKind = RecordKindOf(*kind);
    const std::string path = RecordFilePath(ctx.SetupCommonFileLocation, recordKind);
    result.fileResult = ReplaceInLogFile(path, ctx.common.settings.PrivacyCode, salts, *kind, r,
                                         result.linesChanged, result.linesRefused);
    // A failed file update is reported with the path and returns before the sheets are touched.
    if (!UpdateSucceeded(result.fileResult)) {
        result.outcome = LogReplaceOutcome::FileFailed;
        ctx.prompter->ShowMessage("Error", path + ": " + UpdateResultText(result.fileResult),
                                  MessageIcon::Error);
        return result;
    }
    // Refused records leave the file unwritten. This is also reported as FileFailed, so the sheets
    // keep the old name like the file does.
    if (result.linesRefused > 0) {
        result.outcome = LogReplaceOutcome::FileFailed;
        ctx.prompter->ShowMessage("Error",
                                  std::to_string(result.linesRefused) +
                                      " stored records cannot take the new name; nothing was renamed.",
                                  MessageIcon::Error);
        return result;
    }
    // Only the active sheet is recalculated after its cells change, so its subtotals use the new
    // cells.
    result.cellsChanged = ReplaceInLogSheets(wb, *kind, r);
    Recalculate(wb.Active());

    // The next report parses the lines as they are stored now.
    StringList lines = LoadRecordLines(path, ctx.common.settings.PrivacyCode, recordKind);
    if (*kind == LogSheetKind::Tasks) {
        // Default records make the next Display parse again, because NeedsParse sees a blank last
        // record.
        ctx.TaskRecords.assign(static_cast<size_t>(lines.Count()), TTaskHistoryData{});
        ctx.TaskLogLines = std::move(lines);
    } else {
        ctx.ActivityRecords.assign(static_cast<size_t>(lines.Count()), TActivityHistoryData{});
        ctx.ActivityLogLines = std::move(lines);
    }
    return result;
}

} // namespace wd
