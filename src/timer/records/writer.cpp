#include "timer/records/writer.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/files/process_tag.h"
#include "platform/log/journal.h"
#include "platform/text/text.h"
#include "shared/day_spans.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "timer/records/analytics.h"
#include "timer/records/folder_guard.h"
#include "timer/state/timer_state.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <utility>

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
void ReportUnstorable(DiagnosticLog &log, const std::string &path, const std::string &record) {
    ReportPostponed(
        log, "a record cannot be stored in " + path +
                 " under this privacy code (every salt leaves a line break in it); kept pending: " + record);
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
    UpdateResult result = UpdateSharedFileWithin(path, lockWait, change);
    if (UpdateSucceeded(result)) {
        pending.clear();
        for (size_t i : refused) {
            if (i >= reported)
                ReportUnstorable(common.log, path, lines[i]);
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
    if (!IsDirectoryWithin(settings.CommonFileLocation))
        return;
    const StringList recentDocs = OneLinePaths(records.RecentDocsList, common.log);
    std::string path = RecentDocsPath(settings.CommonFileLocation);
    DateTime oldestKept = clock.Now() - settings.DaysInRecent;
    UpdateResult result =
        UpdateSharedFileWithin(path, records.RecordLockWait,
                               [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                                   StringList fromFile(true);
                                   if (current)
                                       fromFile.SetText(*current);
                                   std::string text =
                                       PruneRecentDocs(fromFile, recentDocs, oldestKept).Text();
                                   if (current && text == *current)
                                       return std::nullopt;
                                   return text;
                               });
    if (!UpdateSucceeded(result))
        common.log.AppendLogLine("RecentDocs.txt not kept, " + std::string(UpdateResultText(result)));
}

constexpr const char *kKeptRecordsFile = "PendingRecords.dat";
constexpr RecordKind kRecordKinds[] = {RecordKind::Task, RecordKind::Activity, RecordKind::Session};
constexpr char kUsageLetter = 'U', kAppPairLetter = 'P';
// Kept usage values are written with this many decimals: the file's two would lose what a write
// adds as the difference to its base.
constexpr std::string_view kExactUsage = "0.000000000";

// One line of the kept-records file: a letter and its fields. A record of a record file (T, A, S)
// has the record and, when it is a copy of a running process's record, that process's tag; usage
// values (U) the key after the line prefix, the values and the base; an application pair (P) the
// key after the prefix, the program id, the pair and the base.
struct KeptRecord {
    char letter = 0;
    std::vector<std::string> fields;
    bool operator==(const KeptRecord &) const = default;
};

char KindLetter(RecordKind kind) {
    return kind == RecordKind::Task ? 'T' : kind == RecordKind::Activity ? 'A' : 'S';
}

std::optional<RecordKind> KindOfLetter(char letter) {
    for (RecordKind kind : kRecordKinds)
        if (KindLetter(kind) == letter)
            return kind;
    return std::nullopt;
}

std::vector<std::string> &PendingLines(PendingRecords &pending, RecordKind kind) {
    return kind == RecordKind::Task       ? pending.Tasks
           : kind == RecordKind::Activity ? pending.Activities
                                          : pending.Sessions;
}

bool WellFormed(const KeptRecord &r) {
    if (KindOfLetter(r.letter))
        return (r.fields.size() == 1 || r.fields.size() == 2) && !r.fields[0].empty();
    return r.letter == kUsageLetter ? r.fields.size() == 3
                                    : r.letter == kAppPairLetter && r.fields.size() == 4;
}

std::vector<KeptRecord> ParseKeptRecords(const std::string &text) {
    std::vector<KeptRecord> records;
    for (const std::string &line : SplitLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() < 2 || fields[0].size() != 1)
            continue;
        KeptRecord r{fields[0][0], {}};
        bool readable = true;
        for (size_t i = 1; i < fields.size(); ++i) {
            std::optional<std::string> field = PercentUnescape(fields[i]);
            readable = readable && field;
            r.fields.push_back(field.value_or(""));
        }
        if (readable && WellFormed(r))
            records.push_back(std::move(r));
    }
    return records;
}

std::string KeptRecordsText(const std::vector<KeptRecord> &records) {
    std::string text;
    for (const KeptRecord &r : records) {
        text += r.letter;
        for (const std::string &field : r.fields)
            text += "\t" + PercentEscape(field);
        text += "\n";
    }
    return text;
}

// A record copied from a process that still runs (this one, or another timer of the user): that
// process writes it itself.
bool CopyOfRunningProcess(const KeptRecord &r) {
    return KindOfLetter(r.letter) && r.fields.size() == 2 && ProcessTagRunning(r.fields[1]);
}

const std::string &OwnTag(TimerState &state) {
    if (state.store.Owner.empty())
        state.store.Owner = OwnProcessTag();
    return state.store.Owner;
}

// The key without the line prefix, which begins with the privacy code; a key of another prefix
// (the code changed during the run) stays whole.
std::string KeyBody(const CommonState &common, const std::string &key) {
    const std::string &prefix = common.settings.LinePrefix;
    return key.rfind(prefix, 0) == 0 ? key.substr(prefix.size()) : key;
}

std::string FullKey(const CommonState &common, const std::string &body) {
    return body.rfind("03?", 0) == 0 ? common.settings.LinePrefix + body : body;
}

std::string PairText(CountPair pair) {
    return std::to_string(pair.InputWeight) + "," + std::to_string(pair.ActiveTicks);
}

std::optional<CountPair> ParsePairText(const std::string &text) {
    std::vector<std::string> parts = SplitFields(text, ',');
    CountPair pair;
    if (parts.size() != 2 || !TryStrToInt32(parts[0], pair.InputWeight) ||
        !TryStrToInt32(parts[1], pair.ActiveTicks))
        return std::nullopt;
    return pair;
}

KeptRecord KeptUsage(const CommonState &common, const PendingRecords::Usage &u) {
    return {kUsageLetter,
            {KeyBody(common, u.LineKey), UsageLineValue(u.Values, kExactUsage),
             UsageLineValue(u.Base, kExactUsage)}};
}

KeptRecord KeptAppPair(const CommonState &common, const PendingRecords::AppPair &p) {
    return {kAppPairLetter, {KeyBody(common, p.LineKey), p.ExeName, PairText(p.Pair), PairText(p.Base)}};
}

// The analytics values of the file's U and P lines, in pending form.
void KeptAnalytics(const CommonState &common, const std::vector<KeptRecord> &records, PendingRecords &into) {
    for (const KeptRecord &r : records) {
        if (r.letter == kUsageLetter) {
            PendingRecords::Usage u{FullKey(common, r.fields[0]), {}, {}};
            ParseUsageLineValue(r.fields[1], u.Values);
            ParseUsageLineValue(r.fields[2], u.Base);
            into.UsageWeeks.push_back(std::move(u));
        } else if (r.letter == kAppPairLetter) {
            std::optional<CountPair> pair = ParsePairText(r.fields[2]), base = ParsePairText(r.fields[3]);
            if (pair && base)
                into.AppPairs.push_back({FullKey(common, r.fields[0]), r.fields[1], *pair, *base});
        }
    }
}

// Writes the kept analytics values among todo to the analytics files, where each adds the
// difference to its base; those written go to written. This run's own values (pending, and the
// bases its counters count from) are left as they are.
void WriteKeptAnalytics(TimerState &state, const std::vector<KeptRecord> &todo,
                        std::vector<KeptRecord> &written) {
    std::vector<KeptRecord> analytics;
    for (const KeptRecord &r : todo)
        if (r.letter == kUsageLetter || r.letter == kAppPairLetter)
            analytics.push_back(r);
    if (analytics.empty())
        return;
    RecordsState &records = state.records;
    PendingRecords kept;
    KeptAnalytics(state.common, analytics, kept);
    std::vector<PendingRecords::Usage> ownWeeks = std::exchange(records.Pending.UsageWeeks, kept.UsageWeeks);
    std::vector<PendingRecords::AppPair> ownPairs = std::exchange(records.Pending.AppPairs, kept.AppPairs);
    const std::map<std::string, CountPair> ownBases = records.AppAnalyticsBase;
    FlushPendingAnalytics(records, state.common);
    const bool usageWritten = records.Pending.UsageWeeks.empty();
    const bool pairsWritten = records.Pending.AppPairs.empty();
    records.Pending.UsageWeeks = std::move(ownWeeks);
    records.Pending.AppPairs = std::move(ownPairs);
    records.AppAnalyticsBase = ownBases;
    for (const KeptRecord &r : analytics)
        if (r.letter == kUsageLetter ? usageWritten : pairsWritten)
            written.push_back(r);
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

// The copies of this process's records that only memory holds: those pending, and the running
// session's record as it stands.
std::vector<KeptRecord> OwnCopies(TimerState &state) {
    std::vector<KeptRecord> copies;
    const std::string &tag = OwnTag(state);
    for (RecordKind kind : kRecordKinds)
        for (const std::string &line : PendingLines(state.records.Pending, kind))
            copies.push_back({KindLetter(kind), {line, tag}});
    const std::string &running = state.records.RunningSession;
    const std::vector<std::string> &sessions = state.records.Pending.Sessions;
    if (!running.empty() && std::find(sessions.begin(), sessions.end(), running) == sessions.end())
        copies.push_back({KindLetter(RecordKind::Session), {running, tag}});
    return copies;
}

// Puts the own copies in place of those the file holds of this process (when they changed).
void RenewOwnCopies(TimerState &state) {
    if (state.common.UserDataFolder.empty())
        return;
    std::vector<KeptRecord> copies = OwnCopies(state);
    const std::string text = KeptRecordsText(copies);
    if (text == state.records.LastOwnCopies)
        return;
    const std::string tag = OwnTag(state);
    const bool renewed = UpdateKeptRecords(state, [&](std::vector<KeptRecord> &records) {
        const std::vector<KeptRecord> before = records;
        std::erase_if(records,
                      [&](const KeptRecord &r) { return r.fields.size() == 2 && r.fields[1] == tag; });
        records.insert(records.end(), copies.begin(), copies.end());
        return records != before;
    });
    if (renewed)
        state.records.LastOwnCopies = text;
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
        // The copy becomes the record as written, so a crash after the write adds nothing at the
        // next start (a span already in its line is not added again).
        state.records.RunningSession = record;
        RenewOwnCopies(state);
        WriteRecordFile(state.common, state.records.RecordLockWait, RecordKind::Session,
                        state.records.Pending.Sessions, record);
        state.records.RunningSession.clear();
        RenewOwnCopies(state);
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
        if (!MayBeReadableFile(records.RecentDocsList[i]))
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
    const CommonState &common = state.common;
    std::vector<KeptRecord> adding;
    for (RecordKind kind : kRecordKinds)
        for (const std::string &line : PendingLines(p, kind))
            adding.push_back({KindLetter(kind), {line}});
    for (const PendingRecords::Usage &u : p.UsageWeeks)
        adding.push_back(KeptUsage(common, u));
    for (const PendingRecords::AppPair &pair : p.AppPairs)
        adding.push_back(KeptAppPair(common, pair));
    if (adding.empty()) {
        RenewOwnCopies(state);
        return true;
    }
    const std::string path = KeptRecordsPath(common);
    const std::string tag = OwnTag(state);
    const bool kept = UpdateKeptRecords(state, [&](std::vector<KeptRecord> &records) {
        // This process's copies are replaced by the records themselves.
        std::erase_if(records,
                      [&](const KeptRecord &r) { return r.fields.size() == 2 && r.fields[1] == tag; });
        for (const KeptRecord &r : adding)
            if (r.letter == kUsageLetter || r.letter == kAppPairLetter ||
                std::find(records.begin(), records.end(), r) == records.end())
                records.push_back(r);
        return true;
    });
    if (!kept) {
        ReportPostponed(state.common.log, std::to_string(adding.size()) + " record(s) not written to " +
                                              common.settings.CommonFileLocation + " and not kept in " +
                                              path + ": held in memory");
        return false;
    }
    state.records.LastOwnCopies.clear();
    for (RecordKind kind : kRecordKinds) {
        std::vector<std::string> &lines = PendingLines(p, kind);
        if (!lines.empty())
            ReportPostponed(state.common.log, std::to_string(lines.size()) + " record(s) not written to " +
                                                  RecordFilePath(common.settings.CommonFileLocation, kind) +
                                                  ": kept in " + path + " until a later run writes them");
        lines.clear();
    }
    if (!p.UsageWeeks.empty() || !p.AppPairs.empty())
        ReportPostponed(state.common.log, std::to_string(p.UsageWeeks.size() + p.AppPairs.size()) +
                                              " analytics value set(s) not written to " +
                                              JoinPath(common.settings.CommonFileLocation, kAnalyticsFolder) +
                                              ": kept in " + path + " until a later run writes them");
    // What this week's counters add from here on is counted from the kept pairs.
    for (const PendingRecords::AppPair &pair : p.AppPairs)
        if (pair.LineKey ==
            AppLineKey(common.settings.LinePrefix, common.CurrentUser, state.records.AppAnalyticsWeek))
            state.records.AppAnalyticsBase[pair.ExeName] = pair.Pair;
    p.UsageWeeks.clear();
    p.AppPairs.clear();
    RenewOwnCopies(state);
    return true;
}

bool WriteKeptRecords(TimerState &state) {
    if (state.common.UserDataFolder.empty())
        return true;
    const std::optional<std::string> text = ReadFileBytes(KeptRecordsPath(state.common));
    std::vector<KeptRecord> waiting = text ? ParseKeptRecords(*text) : std::vector<KeptRecord>();
    std::erase_if(waiting, CopyOfRunningProcess);
    if (waiting.empty())
        return true;
    // Under the file's lock, so two timers of the user never add the same analytics twice; a
    // record written in an earlier try of the change is not written again.
    std::vector<KeptRecord> written;
    bool allWritten = false;
    UpdateKeptRecords(state, [&](std::vector<KeptRecord> &records) {
        std::vector<KeptRecord> todo;
        for (const KeptRecord &r : records)
            if (!CopyOfRunningProcess(r) && std::find(written.begin(), written.end(), r) == written.end())
                todo.push_back(r);
        for (RecordKind kind : kRecordKinds) {
            std::vector<std::string> lines;
            for (const KeptRecord &r : todo)
                if (r.letter == KindLetter(kind))
                    lines.push_back(r.fields[0]);
            if (lines.empty())
                continue;
            std::vector<std::string> left = lines;
            WriteRecordFile(state.common, state.records.RecordLockWait, kind, left, std::nullopt);
            for (const KeptRecord &r : todo)
                if (r.letter == KindLetter(kind) &&
                    std::find(left.begin(), left.end(), r.fields[0]) == left.end())
                    written.push_back(r);
        }
        WriteKeptAnalytics(state, todo, written);
        const size_t before = records.size();
        std::erase_if(records, [&](const KeptRecord &r) {
            return std::find(written.begin(), written.end(), r) != written.end();
        });
        allWritten = std::none_of(records.begin(), records.end(),
                                  [](const KeptRecord &r) { return !CopyOfRunningProcess(r); });
        return records.size() != before;
    });
    if (!written.empty())
        state.common.log.AppendLogLine(std::to_string(written.size()) + " kept record(s) written");
    return allWritten;
}

void RetryKeptRecords(TimerState &state, DateTime now) {
    if (now < state.records.NextKeptRecordsTry)
        return;
    state.records.NextKeptRecordsTry = now + kKeptRecordsRetrySeconds / 86400.0;
    WriteKeptRecords(state);
}

void CopyRecordsInMemory(TimerState &state, std::string runningSession, DateTime now) {
    RecordsState &records = state.records;
    records.RunningSession = std::move(runningSession);
    if (now < records.NextOwnCopy)
        return;
    records.NextOwnCopy = now + kRecordCopySeconds / 86400.0;
    RenewOwnCopies(state);
}

} // namespace wd
