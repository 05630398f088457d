#include "timer/records_writer.h"

#include "platform/file_utils.h"
#include "platform/text.h"
#include "shared/day_spans.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "timer/analytics_writer.h"
#include "timer/timer_state.h"

#include <chrono>
#include <exception>
#include <iostream>

namespace wd {

namespace {

std::string_view RecordName(std::string_view line) {
    return line.substr(0, line.find('='));
}

// Adds the session record to the line of its user and day, or as a new line.
bool MergeSession(StoredLines &file, const std::string &record) {
    std::string_view name = RecordName(record);
    auto &lines = file.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].plain || !SameText(RecordName(*lines[i].plain), name))
            continue;
        auto merged = MergeSessionSpan(*lines[i].plain, record);
        if (!merged)
            return false;
        return file.SetPlain(i, std::move(*merged));
    }
    return file.InsertSorted(record);
}

// A record whose every salt leaves a byte where the file's readers end a line cannot be stored
// under this privacy code. It is said on standard error, record and all, so it is never lost
// silently; it stays pending (a new privacy code may store it).
void ReportUnstorable(const std::string &path, const std::string &record) {
    std::cerr << "Wendrake: a record cannot be stored in " << path
              << " under this privacy code (every salt leaves a line break in it); kept pending: " << record
              << std::endl;
}

// Writes the pending lines of one record file, then newLine; what cannot be written stays pending.
bool WriteRecordFile(CommonState &common, std::chrono::milliseconds lockWait, RecordKind kind,
                     std::vector<std::string> &pending, std::optional<std::string> newLine) {
    std::vector<std::string> lines = pending;
    const size_t reported = pending.size(); // lines before this were reported when first refused
    if (newLine)
        lines.push_back(std::move(*newLine));
    if (lines.empty())
        return true;
    const Settings &settings = common.settings;
    std::string path = RecordFilePath(settings.CommonFileLocation, kind);
    std::vector<size_t> refused;
    auto change = [&](const std::optional<std::string> &current) -> std::optional<std::string> {
        refused.clear();
        StoredLines file(settings.PrivacyCode, &common.Salts, RecordFileBreaks(kind));
        if (current)
            file.Load(*current, [kind](std::string_view plain) { return IsRecordLine(kind, plain); });
        bool changed = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t before = file.Refused().size();
            changed |=
                kind == RecordKind::Session ? MergeSession(file, lines[i]) : file.InsertSorted(lines[i]);
            if (file.Refused().size() > before)
                refused.push_back(i);
        }
        if (!changed && current)
            return std::nullopt;
        return file.Text();
    };
    UpdateResult result = UpdateSharedFile(path, lockWait, change);
    if (UpdateSucceeded(result)) {
        pending.clear();
        for (size_t i : refused) {
            if (i >= reported)
                ReportUnstorable(path, lines[i]);
            pending.push_back(lines[i]);
        }
        return pending.empty();
    }
    pending = std::move(lines);
    common.log.AppendLogLine("Record kept for the next write, " + path + " " + UpdateResultText(result));
    return false;
}

void KeepRecentDocs(const RecordsState &records, CommonState &common, const Clock &clock) {
    const Settings &settings = common.settings;
    // The list lies in the common folder itself, which is never made here (an unmounted share).
    if (!IsDirectory(settings.CommonFileLocation))
        return;
    std::string path = RecentDocsPath(settings.CommonFileLocation);
    DateTime oldestKept = clock.Now() - settings.DaysInRecent;
    UpdateResult result =
        UpdateSharedFile(path, records.RecordLockWait,
                         [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                             StringList fromFile(true);
                             if (current)
                                 fromFile.SetText(*current);
                             std::string text =
                                 PruneRecentDocs(fromFile, records.RecentDocsList, oldestKept).Text();
                             if (current && text == *current)
                                 return std::nullopt;
                             return text;
                         });
    if (!UpdateSucceeded(result))
        common.log.AppendLogLine("RecentDocs.txt not kept, " + std::string(UpdateResultText(result)));
}

} // namespace

std::string BuildSessionRecord(const Clock &clock, const CommonState &common, const SessionState &session) {
    return SessionRecordText(common.CurrentUser, clock.Now(), session.SessionStart, session.SessionEnd);
}

void WriteTaskRecord(TimerState &state) {
    if (!state.session.TaskName.empty()) {
        // Only a running task has an elapsed time (Now - 0 would read as unsaved task time later).
        state.session.TaskElapsed = state.clock->Now() - state.session.TaskStart;
        // A task is always somebody's: an empty "perform as" means the user of the timer.
        const std::string &performAs =
            state.session.PerformAs.empty() ? state.common.CurrentUser : state.session.PerformAs;
        WriteRecordFile(state.common, state.records.RecordLockWait, RecordKind::Task,
                        state.records.Pending.Tasks,
                        TaskRecordLine(performAs, state.session.TaskName, state.session.TaskInfo,
                                       state.session.TaskStart, state.session.TaskElapsed));
        state.session.TaskName.clear();
        state.session.TaskStart = 0;
        state.session.TaskElapsed = 0;
        TimerPrompts &prompts = *state.services.prompts;
        if (!state.session.SessionActive)
            prompts.SetTaskFinishCaption("Sleep");
        if (state.common.settings.TaskRePrompt)
            prompts.ShowTaskWindow();
        else
            prompts.HideTaskWindow();
        state.session.TaskClosed = true;
    } else if (!state.records.Pending.Tasks.empty()) {
        WriteRecordFile(state.common, state.records.RecordLockWait, RecordKind::Task,
                        state.records.Pending.Tasks, std::nullopt);
    }
    state.session.TaskInfo.clear();
    state.session.TaskPromptSuppressed = false;
}

void WriteActivityRecord(TimerState &state) {
    WriteRecordFile(
        state.common, state.records.RecordLockWait, RecordKind::Activity, state.records.Pending.Activities,
        ActivityRecordLine(state.common.CurrentUser, state.session.ActivityText, state.session.ActivityInfo,
                           state.session.ActivityStart, state.session.ActivityElapsed));
    // A later shut-down appends its word to ActivityText; what was recorded must not come back.
    state.session.ActivityText.clear();
    state.session.ActivityInfo.clear();
}

void WriteSessionRecord(TimerState &state, const std::string &record) {
    try {
        WriteRecordFile(state.common, state.records.RecordLockWait, RecordKind::Session,
                        state.records.Pending.Sessions, record);
        state.common.log.AppendLogLine("Session ended <<<<<<<<\r\n\r\n");
        state.tick.FileNameUnderCur.clear();
        state.tick.FileNameInChild.clear();
        state.tick.FileNameInParent.clear();
        state.session.LastDisplayText.clear();
        KeepRecentDocs(state.records, state.common, *state.clock);
    } catch (const std::exception &e) {
        state.common.log.AppendLogLine(std::string("WriteSessionRecord: ") + e.what());
    }
    if (!state.session.TaskName.empty())
        state.services.prompts->ShowCompletionWindow();
}

void LoadRecentDocs(RecordsState &records, const CommonState &common) {
    std::string path = RecentDocsPath(common.settings.CommonFileLocation);
    if (!TestMyFileExists(path))
        return;
    StringList fromFile;
    if (fromFile.LoadFromFile(path))
        for (const auto &line : fromFile.Lines())
            records.RecentDocsList.Add(line);
}

void DropMissingRecentDocs(RecordsState &records) {
    for (int i = records.RecentDocsList.Count() - 1; i >= 0; --i)
        if (!TestMyFileExists(records.RecentDocsList[i]))
            records.RecentDocsList.Delete(i);
}

bool FlushPendingRecords(TimerState &state) {
    PendingRecords &p = state.records.Pending;
    const std::chrono::milliseconds wait = state.records.RecordLockWait;
    if (!p.Tasks.empty())
        WriteRecordFile(state.common, wait, RecordKind::Task, p.Tasks, std::nullopt);
    if (!p.Activities.empty())
        WriteRecordFile(state.common, wait, RecordKind::Activity, p.Activities, std::nullopt);
    if (!p.Sessions.empty())
        WriteRecordFile(state.common, wait, RecordKind::Session, p.Sessions, std::nullopt);
    SetAppCounters(state.apps, FlushPendingAnalytics(state.records, state.common).Counters);
    return p.Empty();
}

} // namespace wd
