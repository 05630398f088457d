#include "timer/records/writer.h"

#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/log/journal.h"
#include "platform/text/text.h"
#include "shared/day_spans.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "timer/records/analytics.h"
#include "timer/state/timer_state.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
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

// The list's paths that one line of RecentDocs.txt can hold: a path with a line break would come
// back from the file as two bogus entries. Such a path is left out (its time is stored as usual).
StringList OneLinePaths(const StringList &list, DiagnosticLog &log) {
    StringList kept(true);
    for (const std::string &path : list.Lines()) {
        if (path.find_first_of("\r\n") == std::string::npos)
            kept.Add(path);
        else
            log.AppendLogLine("RecentDocs.txt: a path holding a line break is left out: " +
                              ReplaceAll("\r", "\\r", ReplaceAll("\n", "\\n", path)));
    }
    return kept;
}

void KeepRecentDocs(const RecordsState &records, CommonState &common, const Clock &clock) {
    const Settings &settings = common.settings;
    // The list lies in the common folder itself, which is never made here (an unmounted share).
    if (!IsDirectory(settings.CommonFileLocation))
        return;
    const StringList recentDocs = OneLinePaths(records.RecentDocsList, common.log);
    std::string path = RecentDocsPath(settings.CommonFileLocation);
    DateTime oldestKept = clock.Now() - settings.DaysInRecent;
    UpdateResult result =
        UpdateSharedFile(path, records.RecordLockWait,
                         [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                             StringList fromFile(true);
                             if (current)
                                 fromFile.SetText(*current);
                             std::string text = PruneRecentDocs(fromFile, recentDocs, oldestKept).Text();
                             if (current && text == *current)
                                 return std::nullopt;
                             return text;
                         });
    if (!UpdateSucceeded(result))
        common.log.AppendLogLine("RecentDocs.txt not kept, " + std::string(UpdateResultText(result)));
}

constexpr const char *kKeptRecordsFile = "PendingRecords.dat";
constexpr RecordKind kRecordKinds[] = {RecordKind::Task, RecordKind::Activity, RecordKind::Session};

struct KeptRecord {
    RecordKind kind;
    std::string line;
    bool operator==(const KeptRecord &) const = default;
};

char KindLetter(RecordKind kind) {
    return kind == RecordKind::Task ? 'T' : kind == RecordKind::Activity ? 'A' : 'S';
}

std::vector<std::string> &PendingLines(PendingRecords &pending, RecordKind kind) {
    return kind == RecordKind::Task       ? pending.Tasks
           : kind == RecordKind::Activity ? pending.Activities
                                          : pending.Sessions;
}

std::vector<KeptRecord> ParseKeptRecords(const std::string &text) {
    std::vector<KeptRecord> records;
    for (const std::string &line : SplitLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        std::optional<std::string> record = fields.size() == 2 ? PercentUnescape(fields[1]) : std::nullopt;
        if (!record || record->empty() || fields[0].size() != 1)
            continue;
        for (RecordKind kind : kRecordKinds)
            if (fields[0][0] == KindLetter(kind))
                records.push_back({kind, *record});
    }
    return records;
}

std::string KeptRecordsText(const std::vector<KeptRecord> &records) {
    std::string text;
    for (const KeptRecord &r : records)
        text += std::string(1, KindLetter(r.kind)) + "\t" + PercentEscape(r.line) + "\n";
    return text;
}

// Runs change on the kept records under the file's lock; the file is private to the user.
bool UpdateKeptRecords(TimerState &state, const std::function<bool(std::vector<KeptRecord> &)> &change) {
    const CommonState &common = state.common;
    if (common.UserDataFolder.empty() || !ForceDirectoryPath(common.UserDataFolder))
        return false; // never a file in the working folder
    UpdateResult result = LockedUpdate(
        KeptRecordsPath(common), state.records.RecordLockWait,
        [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            std::vector<KeptRecord> records =
                current ? ParseKeptRecords(*current) : std::vector<KeptRecord>();
            if (!change(records))
                return std::nullopt;
            return KeptRecordsText(records);
        },
        FileAccess::Private);
    return UpdateSucceeded(result);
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
    const bool keptWritten = WriteKeptRecords(state);
    PendingRecords &p = state.records.Pending;
    const std::chrono::milliseconds wait = state.records.RecordLockWait;
    if (!p.Tasks.empty())
        WriteRecordFile(state.common, wait, RecordKind::Task, p.Tasks, std::nullopt);
    if (!p.Activities.empty())
        WriteRecordFile(state.common, wait, RecordKind::Activity, p.Activities, std::nullopt);
    if (!p.Sessions.empty())
        WriteRecordFile(state.common, wait, RecordKind::Session, p.Sessions, std::nullopt);
    SetAppCounters(state.apps, FlushPendingAnalytics(state.records, state.common).Counters);
    return keptWritten && p.Empty();
}

std::string KeptRecordsPath(const CommonState &common) {
    return JoinPath(common.UserDataFolder, kKeptRecordsFile);
}

bool KeepPendingRecords(TimerState &state) {
    PendingRecords &p = state.records.Pending;
    std::vector<KeptRecord> adding;
    for (RecordKind kind : kRecordKinds)
        for (const std::string &line : PendingLines(p, kind))
            adding.push_back({kind, line});
    if (adding.empty())
        return true;
    const std::string path = KeptRecordsPath(state.common);
    const bool kept = UpdateKeptRecords(state, [&](std::vector<KeptRecord> &records) {
        bool changed = false;
        for (const KeptRecord &r : adding)
            if (std::find(records.begin(), records.end(), r) == records.end()) {
                records.push_back(r);
                changed = true;
            }
        return changed;
    });
    if (!kept) {
        ReportPostponed(state.common.log, std::to_string(adding.size()) + " record(s) not written to " +
                                              state.common.settings.CommonFileLocation + " and not kept in " +
                                              path + ": held in memory");
        return false;
    }
    for (RecordKind kind : kRecordKinds) {
        std::vector<std::string> &lines = PendingLines(p, kind);
        if (!lines.empty())
            ReportPostponed(state.common.log,
                            std::to_string(lines.size()) + " record(s) not written to " +
                                RecordFilePath(state.common.settings.CommonFileLocation, kind) +
                                ": kept in " + path + " until a later run writes them");
        lines.clear();
    }
    return true;
}

bool WriteKeptRecords(TimerState &state) {
    if (state.common.UserDataFolder.empty())
        return true;
    const std::optional<std::string> text = ReadFileBytes(KeptRecordsPath(state.common));
    const std::vector<KeptRecord> records = text ? ParseKeptRecords(*text) : std::vector<KeptRecord>();
    if (records.empty())
        return true;
    std::vector<KeptRecord> written;
    for (RecordKind kind : kRecordKinds) {
        std::vector<std::string> lines;
        for (const KeptRecord &r : records)
            if (r.kind == kind)
                lines.push_back(r.line);
        if (lines.empty())
            continue;
        std::vector<std::string> left = lines;
        WriteRecordFile(state.common, state.records.RecordLockWait, kind, left, std::nullopt);
        for (std::string &line : lines)
            if (std::find(left.begin(), left.end(), line) == left.end())
                written.push_back({kind, std::move(line)});
    }
    if (written.empty())
        return false;
    UpdateKeptRecords(state, [&](std::vector<KeptRecord> &kept) {
        return std::erase_if(kept, [&](const KeptRecord &r) {
                   return std::find(written.begin(), written.end(), r) != written.end();
               }) > 0;
    });
    state.common.log.AppendLogLine(std::to_string(written.size()) + " kept record(s) written");
    return written.size() == records.size();
}

void RetryKeptRecords(TimerState &state, DateTime now) {
    if (now < state.records.NextKeptRecordsTry)
        return;
    state.records.NextKeptRecordsTry = now + kKeptRecordsRetrySeconds / 86400.0;
    WriteKeptRecords(state);
}

} // namespace wd
