#include "timer/store/sync.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/fs_check.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/files/process_tag.h"
#include "platform/log/journal.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>

namespace wd {

namespace {

constexpr const char *kPendingFile = "PendingTime.dat";

std::string NewPendingId() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> draw;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%08x", draw(device), static_cast<unsigned>(getpid()));
    return buf;
}

void Report(CommonState &common, const std::string &text) {
    common.log.SetSecret(common.settings.PrivacyCode);
    ReportPostponed(common.log, text);
}

// Runs change on the pending entries under the file's lock; the file is private to the user.
bool UpdatePending(const CommonState &common, Durability durability,
                   const std::function<bool(std::vector<PendingEntry> &)> &change) {
    if (common.UserDataFolder.empty())
        return false; // no user data folder: never a pending file in the working folder
    const std::string path = PendingFilePath(common);
    if (!ForceDirectoryPath(ExtractFileDir(path)))
        return false;
    UpdateResult result = LockedUpdate(
        path, kDefaultLockWait,
        [&](const std::optional<std::string> &current) {
            std::vector<PendingEntry> entries =
                current ? ParsePendingFile(*current) : std::vector<PendingEntry>();
            if (!change(entries))
                return std::optional<std::string>();
            return std::optional<std::string>(PendingFileText(entries));
        },
        FileAccess::Private, durability);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

bool UpdatePending(const CommonState &common,
                   const std::function<bool(std::vector<PendingEntry> &)> &change) {
    return UpdatePending(common, Durability::Full, change);
}

std::vector<PendingEntry> ReadPending(const CommonState &common) {
    std::optional<std::string> text = ReadFileBytes(PendingFilePath(common));
    return text ? ParsePendingFile(*text) : std::vector<PendingEntry>();
}

// A copy of what a timer that still runs counted: that timer writes the time itself.
bool CopyOfRunningTimer(const PendingEntry &e) {
    return !e.Owner.empty() && ProcessTagRunning(e.Owner);
}

// The most seconds one process can have counted for a line: from the start of the first day its
// spans name (without spans, the days a line is kept) to when it was kept, and a minute more.
double CountableSeconds(const PendingEntry &e) {
    std::optional<int32_t> first;
    for (const std::string &spans : e.Delta.DaySpans) {
        int32_t day = 0;
        if (spans.size() >= 5 && TryStrToInt32(spans.substr(0, 5), day))
            first = first ? std::min(*first, day) : day;
    }
    const double from = first ? *first : std::floor(e.Kept) - kPendingKeepDays;
    return (e.Kept - from) * 86400.0 + 60;
}

enum class PendingUse { Merged, OtherName, Uncountable };

// Whether this user's timer adds a line to a store: one of this user's (a line naming another user
// stays in the file, to be added when the timer counts under that name again) that holds no more
// than one process could have counted by the time it was kept (the rest stays, never added).
PendingUse UseOf(const CommonState &common, const PendingEntry &e) {
    if (!SameText(e.Delta.User, common.CurrentUser))
        return PendingUse::OtherName;
    const double most = CountableSeconds(e);
    return static_cast<double>(e.Delta.EditSeconds) <= most &&
                   static_cast<double>(e.Delta.ElapsedSeconds) <= most
               ? PendingUse::Merged
               : PendingUse::Uncountable;
}

bool MergedHere(const CommonState &common, const PendingEntry &e) {
    return UseOf(common, e) == PendingUse::Merged;
}

// The lines a merge leaves in the file are said once per run, each document and user once.
void SayLinesLeft(StoreSyncState &store, CommonState &common, const std::vector<PendingEntry> &entries) {
    for (const PendingEntry &e : entries) {
        const PendingUse use = UseOf(common, e);
        if (use == PendingUse::Merged ||
            !store.PendingKeptAside.insert(LowerCase(e.DocPath) + '\t' + e.Delta.User).second)
            continue;
        const std::string counted = "Pending time of " + e.DocPath + " counted as " + e.Delta.User;
        if (use == PendingUse::OtherName)
            Report(common, counted + " waits in " + PendingFilePath(common) + " until the timer counts as " +
                               e.Delta.User + " (Perform Task As)");
        else
            Report(common, counted +
                               " is not added: it holds more seconds than one process could have "
                               "counted; it stays in " +
                               PendingFilePath(common));
    }
}

bool IsCheckpointOf(const std::string &checkpointId, const PendingEntry &e) {
    return !checkpointId.empty() && e.Delta.Id.starts_with(checkpointId + "-");
}

// The pending deltas of one document as the file is now (read while the store's lock is held).
// The copies of the written entry's own time (checkpointId) are recorded, not added. A write
// handed to the store thread with its copy (guarded) is given up when the copy is no longer this
// process's: the tick handed it over to a merge, which may have added it already.
PendingSource PendingOf(const CommonState &common, const std::string &docPath,
                        const std::string &checkpointId, bool guarded = false) {
    return [&common, docPath, checkpointId, guarded] {
        PendingDeltas held;
        bool own = false;
        for (PendingEntry &e : ReadPending(common)) {
            held.LiveIds.insert(e.Delta.Id);
            if (!SameText(e.DocPath, docPath))
                continue;
            if (IsCheckpointOf(checkpointId, e)) {
                held.Abandoned = held.Abandoned || e.Owner.empty();
                own = true;
                held.Included.push_back(std::move(e.Delta));
            } else if (!CopyOfRunningTimer(e) && MergedHere(common, e))
                held.Deltas.push_back(std::move(e.Delta));
        }
        held.Abandoned = held.Abandoned || (guarded && !own);
        return held;
    };
}

// The store records these ids now: their entries leave the pending file. If this fails the
// recorded ids keep them from being added twice.
void ClearPending(const CommonState &common, const std::vector<std::string> &ids) {
    if (ids.empty())
        return;
    const std::set<std::string> gone(ids.begin(), ids.end());
    UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        return std::erase_if(entries, [&](const PendingEntry &e) { return gone.count(e.Delta.Id) > 0; }) > 0;
    });
}

// The store now holds the written totals. The file's other entries in this process (its other
// windows) count on from them, with what they counted themselves still to add.
void ShareWrittenTime(DocCache &cache, const std::string &docPath, int written,
                      const std::vector<TUserData> &totals) {
    for (int i = 0; i < static_cast<int>(cache.AllDocsArray.size()); ++i) {
        TDocAndUsers &other = cache.AllDocsArray[static_cast<size_t>(i)];
        if (i == written || !SameText(other.Doc.FullPath, docPath))
            continue;
        for (const TUserData &w : totals) {
            for (TUserData &o : other.Users) {
                if (o.Name.empty() || !SameText(o.Name, w.Name))
                    continue;
                const int32_t edit = AddSeconds(w.EditSeconds, int64_t{o.EditSeconds} - o.ReadEditSeconds);
                const int32_t elapsed =
                    AddSeconds(w.ElapsedSeconds, int64_t{o.ElapsedSeconds} - o.ReadElapsedSeconds);
                other.EditSeconds = AddSeconds(other.EditSeconds, int64_t{edit} - o.EditSeconds);
                other.ElapsedSeconds = AddSeconds(other.ElapsedSeconds, int64_t{elapsed} - o.ElapsedSeconds);
                o.EditSeconds = edit;
                o.ElapsedSeconds = elapsed;
                o.ReadEditSeconds = w.EditSeconds;
                o.ReadElapsedSeconds = w.ElapsedSeconds;
                other.AwaitingStore = false; // a read under way is older than this write
            }
        }
    }
}

StoreMerge AddDocument(DocCache &cache, CommonState &common, StreamStore &store, const std::string &docPath,
                       int index, bool guarded = false) {
    const std::string checkpointId = ValidDocIndex(cache, index) ? DocEntry(cache, index).CheckpointId : "";
    StoreMerge merge = AddToStore(common, store, common.Salts, cache, docPath, index,
                                  PendingOf(common, docPath, checkpointId, guarded));
    if (merge.written) {
        ClearPending(common, merge.storedIds);
        if (ValidDocIndex(cache, index))
            DocEntry(cache, index).CheckpointId.clear(); // its next copy is a new one
        ShareWrittenTime(cache, docPath, index, merge.totals);
    }
    return merge;
}

} // namespace

void SayUnreachable(TimerState &s, const std::string &folder) {
    if (!s.store.Unreachable.insert(folder).second)
        return;
    const std::string text = "The shared folder " + folder +
                             " cannot be reached; your time is kept and will be written when it is back.";
    Report(s.common, text);
    if (s.services.prompts)
        s.services.prompts->ShowNotice(text);
}

void SayWrittenAgain(StoreSyncState &store, CommonState &common, const std::string &folder) {
    if (store.Unreachable.erase(folder) > 0)
        Report(common, "The time kept while " + folder + " could not be reached has been written.");
}

namespace {

// Before a write goes to the store thread, what it adds is copied into the pending file under the
// id the write carries (lines of this process). The write records those ids in the store; a write
// given up hands its lines over to a later merge (ReleaseJobCopy), and the write, should it still
// run, then finds them so and writes nothing. So its seconds reach the store once.
enum class JobCopy { Kept, NothingCounted, Failed };

JobCopy KeepJobCopy(StoreSyncState &store, const CommonState &common, TDocAndUsers &entry, DateTime now) {
    std::vector<StoreDelta> deltas = EntryDeltas(entry, common.CurrentUser);
    std::erase_if(deltas, [](const StoreDelta &d) { return !HoldsTime(d); });
    if (deltas.empty() || entry.Doc.FullPath.empty())
        return JobCopy::NothingCounted;
    if (store.Owner.empty())
        store.Owner = OwnProcessTag();
    const std::string old = entry.CheckpointId;
    const std::string id = NewPendingId();
    std::vector<PendingEntry> copies;
    for (size_t i = 0; i < deltas.size(); ++i) {
        deltas[i].Id = id + "-" + std::to_string(i);
        copies.push_back(PendingEntry{std::move(deltas[i]), entry.Doc.FullPath, now, store.Owner});
    }
    if (!UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
            std::erase_if(entries, [&](const PendingEntry &e) { return IsCheckpointOf(old, e); });
            entries.insert(entries.end(), copies.begin(), copies.end());
            return true;
        }))
        return JobCopy::Failed;
    entry.CheckpointId = id;
    return JobCopy::Kept;
}

// The copies of a write given up become time kept like any other: merged when the store answers.
bool ReleaseJobCopy(const StoreSyncState &store, const CommonState &common, const std::string &id,
                    DateTime now) {
    return UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        bool changed = false;
        for (PendingEntry &e : entries)
            if (IsCheckpointOf(id, e) && e.Owner == store.Owner) {
                e.Owner.clear();
                e.Kept = now;
                changed = true;
            }
        return changed;
    });
}

// A document that is gone, or whose folder can keep no store, may never be written; one whose
// mount does not answer may be once it does.
bool MayNeverBeWritten(const std::string &docPath) {
    const FileReach reach = RegularFileReach(docPath);
    return reach == FileReach::No ||
           (reach == FileReach::Yes && !CanKeepSidecarStreams(ExtractFileDir(docPath)));
}

// Failed writes count once per tick, however often the tick tries.
int CountWriteFailure(StoreSyncState &store, const std::string &key, DateTime tickTime) {
    auto &failure = store.WriteFailures[key];
    if (failure.second != tickTime) {
        failure.first += 1;
        failure.second = tickTime;
    }
    return failure.first;
}

// What a job of the store thread works with: copies of the common state's parts it reads.
struct StoreJobContext {
    StreamStore *streams = nullptr;
    Settings settings;
    std::string currentUser;
    std::string userDataFolder;
    std::string logPath;
    bool logging = false;
    std::function<DateTime(const std::string &)> fileCreated;
    DateTime now = 0; // the tick's time: the job's clock stands still there
};

StoreJobContext ContextOf(const CommonState &common, StreamStore *streams, DateTime now) {
    return {streams,
            common.settings,
            common.CurrentUser,
            common.UserDataFolder,
            common.log.Path(),
            common.log.LoggingEnabled(),
            common.FileCreated,
            now};
}

// The common state of one job, on the store thread.
struct JobCommon {
    explicit JobCommon(const StoreJobContext &context)
        : clock(context.now), common(ProgramKind::Timer, clock) {
        common.settings = context.settings;
        common.CurrentUser = context.currentUser;
        common.UserDataFolder = context.userDataFolder;
        common.FileCreated = context.fileCreated;
        common.log.SetPath(context.logPath);
        common.log.SetLoggingEnabled(context.logging);
    }
    FrozenClock clock;
    CommonState common;
};

// The write of a copy of an entry (none: the pending deltas alone), on the store thread; guarded
// when the entry's time was copied into the pending file under its id (KeepJobCopy).
StoreMerge WriteOnStoreThread(const StoreJobContext &context, const std::string &docPath,
                              const std::optional<TDocAndUsers> &entry, bool guarded) {
    JobCommon job(context);
    DocCache cache;
    if (entry)
        cache.AllDocsArray.push_back(*entry);
    try {
        return AddDocument(cache, job.common, *context.streams, docPath, entry ? 0 : -1, guarded);
    } catch (const std::exception &) {
        return {};
    }
}

// A write of the entry that failed: tried again at later ticks, then its time goes to the
// pending file. Kept when it stays in the cache; Pending when the caller drops it.
DropResult AfterFailedWrite(TimerState &s, int index, bool neverWritable) {
    const TDocData doc = DocEntry(s.cache, index).Doc;
    const std::string key = EntryKey(doc);
    if (int tries = neverWritable ? kWriteAttempts : CountWriteFailure(s.store, key, s.tick.TickTime);
        tries < kWriteAttempts) {
        if (tries == 1)
            Report(s.common,
                   "Could not write the time store of " + doc.FullPath + ": trying again at the next ticks");
        return DropResult::Kept;
    }
    if (KeepEntryPending(s.cache, s.common, TickTimeOrNow(s.tick, *s.clock), index))
        return DropResult::Pending;
    s.store.WriteFailures.erase(key); // tried again for another round of ticks
    return DropResult::Kept;
}

// The pending time of a document could not be written: said once; dropped after kPendingKeepDays
// when the document can never be written.
void PendingMergeFailed(StoreSyncState &store, CommonState &common, const std::string &doc, DateTime kept,
                        DateTime now, bool neverWritable) {
    if (neverWritable && now - kept > kPendingKeepDays) {
        std::vector<std::string> ids;
        for (const PendingEntry &e : ReadPending(common))
            if (SameText(e.DocPath, doc) && !CopyOfRunningTimer(e))
                ids.push_back(e.Delta.Id);
        ClearPending(common, ids);
        Report(common,
               "Pending time of " + doc + " dropped: the document is gone or its folder cannot keep a store");
    } else if (store.PendingReported.insert(doc).second) {
        Report(common, "Pending time of " + doc + " not written yet: tried again later");
    }
}

// The result of a read on the store thread, for the cache's entries of the document that wait for
// it: each takes the store's users, totals and day lines, with what it counted meanwhile added.
// The day lines go to the last such entry without a copy.
void TakeStoreRead(DocCache &cache, const std::string &docPath, TDocAndUsers *stored) {
    std::vector<int> waiting = cache.PathIndex.FindAll(cache.AllDocsArray, docPath);
    std::erase_if(waiting, [&](int i) { return !DocEntry(cache, i).AwaitingStore; });
    for (int i : waiting) {
        TDocAndUsers &entry = DocEntry(cache, i);
        entry.AwaitingStore = false;
        if (!stored)
            continue; // no store yet: the entry's counts are all there is
        for (const TUserData &read : stored->Users) {
            if (read.Name.empty())
                continue;
            auto own = std::find_if(entry.Users.begin(), entry.Users.end(),
                                    [&](const TUserData &u) { return SameText(u.Name, read.Name); });
            if (own == entry.Users.end()) {
                entry.Users.push_back(read);
                continue;
            }
            own->EditSeconds = AddSeconds(read.EditSeconds, int64_t{own->EditSeconds} - own->ReadEditSeconds);
            own->ElapsedSeconds =
                AddSeconds(read.ElapsedSeconds, int64_t{own->ElapsedSeconds} - own->ReadElapsedSeconds);
            own->ReadEditSeconds = read.EditSeconds;
            own->ReadElapsedSeconds = read.ElapsedSeconds;
        }
        // Today's spans stay those counted here: the write unites them with the stored day line.
        if (entry.DayLines.size() <= 1 && i == waiting.back()) {
            entry.DayLines = std::move(stored->DayLines);
        } else {
            for (const std::string &line : stored->DayLines)
                if (!line.empty())
                    entry.DayLines.push_back(line);
        }
        SumUserTotals(entry);
        if (i != cache.CurrentDocIndex)
            continue;
        cache.CurrentDocEditSeconds = entry.EditSeconds;
        cache.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
        if (cache.CurrentUserIndex >= 0 && cache.CurrentUserIndex < static_cast<int>(entry.Users.size())) {
            cache.CurrentUserData = entry.Users[static_cast<size_t>(cache.CurrentUserIndex)];
            cache.CurrentUserEditSeconds = cache.CurrentUserData.EditSeconds;
            cache.CurrentUserElapsedSeconds = cache.CurrentUserData.ElapsedSeconds;
        }
    }
}

// Drops an entry that came back from the store thread (the last one) only to have its time kept:
// the current entry stays current, as if the entry had never come back, so the tick counts on.
void DropReturnedEntry(DocCache &cache, int index) {
    const int current = cache.CurrentDocIndex;
    const int user = cache.CurrentUserIndex;
    std::string spans = std::move(cache.CurrentTodaySpans);
    std::string userSpans = std::move(cache.CurrentUserData.TodaySpans);
    std::vector<TUserData> readUsers = std::move(cache.DocXData.Users);
    RemoveDocEntry(cache, index);
    cache.CurrentDocIndex = current;
    cache.CurrentUserIndex = user;
    cache.CurrentTodaySpans = std::move(spans);
    cache.CurrentUserData.TodaySpans = std::move(userSpans);
    cache.DocXData.Users = std::move(readUsers);
}

// A write on the store thread and, when it failed, what the thread found of the document.
struct WriteOutcome {
    StoreMerge merge;
    bool neverWritable = false; // the document is gone, or its folder can keep no store
    bool folderGone = false;    // its folder is not there (a share unmounted)
};

WriteOutcome WriteWithOutcome(const StoreJobContext &context, const std::string &docPath,
                              const std::optional<TDocAndUsers> &entry, bool guarded = false) {
    WriteOutcome out{WriteOnStoreThread(context, docPath, entry, guarded)};
    if (!out.merge.written) {
        out.neverWritable = MayNeverBeWritten(docPath);
        out.folderGone = !IsDirectory(ExtractFileDir(docPath));
    }
    return out;
}

// The result of an entry's write on the store thread.
void FinishEntryWrite(TimerState &s, uint64_t job, WriteOrigin origin, const WriteOutcome &outcome) {
    const StoreMerge &merge = outcome.merge;
    auto it = s.store.WritesInFlight.find(job);
    if (it == s.store.WritesInFlight.end())
        return;
    TDocAndUsers entry = std::move(it->second);
    s.store.WritesInFlight.erase(it);
    const std::string key = EntryKey(entry.Doc);
    if (merge.written) {
        s.store.WriteFailures.erase(key);
        ShareWrittenTime(s.cache, entry.Doc.FullPath, -1, merge.totals);
        SayWrittenAgain(s.store, s.common, ExtractFileDir(entry.Doc.FullPath));
        Log(s, ">>> Props Written " + entry.Doc.FileName);
        return;
    }
    if (outcome.folderGone)
        SayUnreachable(s, ExtractFileDir(entry.Doc.FullPath));
    // Back in the cache, as a write that failed on the tick leaves it.
    entry.AwaitingStore = false;
    s.cache.AllDocsArray.push_back(std::move(entry));
    s.cache.PathIndex.Appended(s.cache.AllDocsArray);
    const int index = static_cast<int>(s.cache.AllDocsArray.size()) - 1;
    if (origin == WriteOrigin::Save)
        return; // the save keeps its time
    bool pending = false;
    if (origin == WriteOrigin::Midnight) {
        RetireStaleTodaySpans(DocEntry(s.cache, index), s.tick.TickTime, s.common.settings);
        pending = KeepEntryPending(s.cache, s.common, TickTimeOrNow(s.tick, *s.clock), index);
    } else {
        pending = AfterFailedWrite(s, index, outcome.neverWritable) == DropResult::Pending;
    }
    if (pending) {
        s.store.WriteFailures.erase(key);
        DropReturnedEntry(s.cache, index);
    }
}

// A job of the document's folder was given up: later jobs of the folder are not started until it
// comes back, and the user is told.
void GaveUpJob(TimerState &s, const std::string &doc) {
    const std::string folder = ExtractFileDir(doc);
    if (s.store.Hung.insert(folder).second)
        Log(s, "Store job of " + doc + " given up after " + FormatFloat("0", s.store.JobLimitSeconds) + " s");
    SayUnreachable(s, folder);
}

// Every stuck job has come back: the folders answer again, and their kept time is merged at once.
void ComeBack(TimerState &s) {
    if (s.store.Hung.empty() || s.store.Worker.Stuck() > 0)
        return;
    std::set<std::string> back = std::exchange(s.store.Hung, {});
    s.store.NextPendingMerge = 0;
    // A stuck write that landed took its kept time along: nothing of the folder waits any more.
    for (const PendingEntry &e : ReadPending(s.common))
        if (e.Owner.empty())
            back.erase(ExtractFileDir(e.DocPath));
    for (const std::string &folder : back)
        SayWrittenAgain(s.store, s.common, folder);
}

StoreWorker::Clock::duration JobLimit(const StoreSyncState &store) {
    return std::chrono::duration_cast<StoreWorker::Clock::duration>(
        std::chrono::duration<double>(store.JobLimitSeconds));
}

void ApplyResults(TimerState &s, std::vector<StoreWorker::Apply> results) {
    for (StoreWorker::Apply &apply : results) {
        try {
            apply(s);
        } catch (const std::exception &e) {
            Log(s, std::string("Store result not applied: ") + e.what());
        }
    }
}

} // namespace

std::string PendingFilePath(const CommonState &common) {
    return JoinPath(common.UserDataFolder, kPendingFile);
}

std::vector<PendingEntry> ParsePendingFile(const std::string &text) {
    std::vector<PendingEntry> entries;
    for (const std::string &line : SplitLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() != 7 && fields.size() != 8)
            continue;
        PendingEntry e;
        auto path = PercentUnescape(fields[1]);
        auto user = PercentUnescape(fields[2]);
        int32_t edit = 0, elapsed = 0; // a delta is at most what one process counts
        auto kept = ParseFloat(fields[5]);
        if (fields[0].empty() || !path || !user || !kept || !TryStrToInt32(fields[3], edit) ||
            !TryStrToInt32(fields[4], elapsed))
            continue;
        e.Delta.Id = fields[0];
        e.DocPath = *path;
        e.Delta.User = *user;
        e.Delta.EditSeconds = edit;
        e.Delta.ElapsedSeconds = elapsed;
        e.Kept = *kept;
        if (fields.size() == 8) {
            auto owner = PercentUnescape(fields[7]);
            if (!owner)
                continue;
            e.Owner = *owner;
        }
        for (const std::string &spans : SplitFields(fields[6], ' '))
            if (!spans.empty())
                e.Delta.DaySpans.push_back(spans);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string PendingFileText(const std::vector<PendingEntry> &entries) {
    std::string text;
    for (const PendingEntry &e : entries) {
        std::string spans;
        for (const std::string &s : e.Delta.DaySpans)
            spans += (spans.empty() ? "" : " ") + PercentEscape(s);
        text += PercentEscape(e.Delta.Id) + "\t" + PercentEscape(e.DocPath) + "\t" +
                PercentEscape(e.Delta.User) + "\t" + std::to_string(e.Delta.EditSeconds) + "\t" +
                std::to_string(e.Delta.ElapsedSeconds) + "\t" + FormatFloat("0.00000000", e.Kept) + "\t" +
                spans + (e.Owner.empty() ? "" : "\t" + PercentEscape(e.Owner)) + "\n";
    }
    return text;
}

namespace {

// A document's store as fetched for the tick's read, which takes it from here instead of the file.
class FetchedStore final : public StreamStore {
public:
    std::optional<std::string> Read(const std::string &) override { return bytes; }
    bool Update(const std::string &, const Change &) override { return false; }
    uint64_t StoredBytes(const std::string &) override { return size; }

    uint64_t size = 0;
    std::optional<FileStamp> stamp;
    std::optional<std::string> bytes;
};

} // namespace

TickRead ReadStoreOnTick(TimerState &s, const std::string &path) {
    StreamStore *streams = s.services.store;
    if (!streams || path.empty())
        return TickRead::NotRead;
    if (FolderHung(s.store, path))
        return TickRead::Unreachable;
    auto fetched = std::make_shared<FetchedStore>();
    const uint64_t offTick = s.store.OffTickFromBytes;
    if (!CallOnPathWithin(path, [fetched, streams, path, offTick] {
            fetched->size = streams->StoredBytes(path);
            if (fetched->size >= offTick)
                return;
            fetched->stamp = ReadFileStamp(path, 0);
            if (fetched->stamp)
                fetched->bytes = streams->Read(path);
        }))
        return TickRead::Unreachable;
    if (fetched->size >= offTick)
        return TickRead::OffTick;
    return ReadProps(s.common, *fetched, s.cache, path, fetched->stamp) ? TickRead::Read : TickRead::NotRead;
}

bool WriteDocumentProps(DocCache &cache, CommonState &common, StreamStore *store, int index) {
    if (!store || !ValidDocIndex(cache, index))
        return false;
    const TDocAndUsers &entry = DocEntry(cache, index);
    if (entry.Doc.FileName == kUnnamedDocument)
        return true;
    return AddDocument(cache, common, *store, entry.Doc.FullPath, index).written;
}

bool KeepEntryPending(DocCache &cache, CommonState &common, DateTime now, int index) {
    if (!ValidDocIndex(cache, index))
        return false;
    TDocAndUsers &entry = DocEntry(cache, index);
    if (entry.Doc.FileName == kUnnamedDocument)
        return true;
    std::vector<PendingEntry> kept;
    for (StoreDelta &d : EntryDeltas(entry, common.CurrentUser)) {
        if (!HoldsTime(d))
            continue;
        d.Id = NewPendingId();
        kept.push_back(PendingEntry{std::move(d), entry.Doc.FullPath, now, {}});
    }
    if (kept.empty())
        return true;
    // Time of this document already waiting means the failure was said when it began; a written
    // store clears its waiting time, so the next failure is said again. The copy of this time
    // (a line of this process) leaves in the same write.
    const std::string checkpointId = entry.CheckpointId;
    bool newFailure = true;
    const bool saved = UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        newFailure = std::none_of(entries.begin(), entries.end(), [&](const PendingEntry &e) {
            return e.Owner.empty() && SameText(e.DocPath, entry.Doc.FullPath);
        });
        std::erase_if(entries, [&](const PendingEntry &e) { return IsCheckpointOf(checkpointId, e); });
        entries.insert(entries.end(), kept.begin(), kept.end());
        return true;
    });
    if (!saved) {
        Report(common, "Time store of " + entry.Doc.FullPath + " not written and the pending file " +
                           PendingFilePath(common) + " not writable: the time is held in memory");
        return false;
    }
    TakeEntryDeltas(entry, common.CurrentUser);
    entry.CheckpointId.clear();
    if (newFailure)
        Report(common, "Time store of " + entry.Doc.FullPath + " not written: the time is kept in " +
                           PendingFilePath(common) + " until the store can be written");
    return true;
}

void MergePendingStores(StoreSyncState &store, DocCache &cache, CommonState &common, StreamStore *streams,
                        DateTime now, bool atOnce) {
    if (!streams || (!atOnce && now < store.NextPendingMerge))
        return;
    store.NextPendingMerge = now + kPendingRetrySeconds / 86400.0;
    std::vector<PendingEntry> entries = ReadPending(common);
    std::erase_if(entries, CopyOfRunningTimer);
    SayLinesLeft(store, common, entries);
    std::erase_if(entries, [&](const PendingEntry &e) { return !MergedHere(common, e); });
    std::map<std::string, DateTime> docs; // document (first spelling) -> earliest kept
    for (const PendingEntry &e : entries) {
        auto it = std::find_if(docs.begin(), docs.end(),
                               [&](const auto &d) { return SameText(d.first, e.DocPath); });
        if (it == docs.end())
            docs.emplace(e.DocPath, e.Kept);
        else
            it->second = std::min(it->second, e.Kept);
    }
    for (const auto &[doc, kept] : docs) {
        if (FolderHung(store, doc))
            continue; // merged once the folder's stuck job or its mount has come back
        // A large store is merged on the store thread (a save merges at once, itself); the timer
        // merges every store there (off-tick from 0 bytes), a save's too, and then waits for it.
        if (store.WritesOffTick || (!atOnce && streams->StoredBytes(doc) >= store.OffTickFromBytes)) {
            if (!store.MergesInFlight.insert(LowerCase(doc)).second)
                continue;
            store.Worker.Submit(
                [context = ContextOf(common, streams, now), doc, kept] {
                    const WriteOutcome outcome = WriteWithOutcome(context, doc, std::nullopt);
                    return [doc, kept, outcome](TimerState &s) {
                        s.store.MergesInFlight.erase(LowerCase(doc));
                        if (!outcome.merge.written) {
                            if (outcome.folderGone)
                                SayUnreachable(s, ExtractFileDir(doc));
                            PendingMergeFailed(s.store, s.common, doc, kept, TickTimeOrNow(s.tick, *s.clock),
                                               outcome.neverWritable);
                            return;
                        }
                        ShareWrittenTime(s.cache, doc, -1, outcome.merge.totals);
                        s.store.PendingReported.erase(doc);
                        SayWrittenAgain(s.store, s.common, ExtractFileDir(doc));
                    };
                },
                [doc](TimerState &s) {
                    s.store.MergesInFlight.erase(LowerCase(doc));
                    GaveUpJob(s, doc);
                });
            continue;
        }
        if (AddDocument(cache, common, *streams, doc, -1).written) {
            store.PendingReported.erase(doc);
            SayWrittenAgain(store, common, ExtractFileDir(doc));
            continue;
        }
        PendingMergeFailed(store, common, doc, kept, now, MayNeverBeWritten(doc));
    }
}

void CheckpointCountedTime(StoreSyncState &store, DocCache &cache, CommonState &common, DateTime now) {
    if (now < store.NextCheckpoint || common.UserDataFolder.empty())
        return;
    store.NextCheckpoint = now + kCheckpointSeconds / 86400.0;
    if (store.Owner.empty())
        store.Owner = OwnProcessTag();
    std::vector<PendingEntry> copies;
    std::set<std::string> usedIds;   // an entry copied from another must not share its lines
    std::set<std::string> renewOnly; // copies of writes under way: only brought up, never made anew
    auto copy = [&](TDocAndUsers &entry, bool inFlight) {
        if (entry.Doc.FileName == kUnnamedDocument || entry.Doc.FullPath.empty())
            return;
        std::vector<StoreDelta> deltas = EntryDeltas(entry, common.CurrentUser);
        std::erase_if(deltas, [](const StoreDelta &d) { return !HoldsTime(d); });
        if (deltas.empty())
            return;
        if (entry.CheckpointId.empty() || !usedIds.insert(entry.CheckpointId).second) {
            // A write under way reads the pending file while it runs and records the copies it
            // finds there under the id it carries; a first copy made now might come too late for
            // that, and a crash after the write would then add it again. Its earlier copies stay,
            // brought up to what the write holds.
            if (inFlight)
                return;
            entry.CheckpointId = NewPendingId();
            usedIds.insert(entry.CheckpointId);
        }
        for (size_t i = 0; i < deltas.size(); ++i) {
            deltas[i].Id = entry.CheckpointId + "-" + std::to_string(i);
            if (inFlight)
                renewOnly.insert(deltas[i].Id);
            copies.push_back(PendingEntry{std::move(deltas[i]), entry.Doc.FullPath, 0, store.Owner});
        }
    };
    for (auto &[job, entry] : store.WritesInFlight)
        copy(entry, true);
    for (TDocAndUsers &entry : cache.AllDocsArray)
        copy(entry, false);
    const std::string text = PendingFileText(copies);
    if (text == store.LastCheckpoint)
        return; // nothing counted since the last copy
    for (PendingEntry &e : copies)
        e.Kept = now;
    // Copies of the same lines as the last ones leave out the folder's fsync (CopyDurability).
    const Durability durability = CopyDurability(store.LastCheckpoint, copies);
    const bool saved = UpdatePending(common, durability, [&](std::vector<PendingEntry> &entries) {
        const std::string before = PendingFileText(entries);
        // A write under way that has landed cleared its copies; put back, they could outlive the
        // store's record of them and be added again after a crash.
        std::set<std::string> present;
        for (const PendingEntry &e : entries)
            if (e.Owner == store.Owner)
                present.insert(e.Delta.Id);
        std::erase_if(entries, [&](const PendingEntry &e) { return e.Owner == store.Owner; });
        for (const PendingEntry &c : copies)
            if (!renewOnly.count(c.Delta.Id) || present.count(c.Delta.Id))
                entries.push_back(c);
        return PendingFileText(entries) != before;
    });
    if (saved) {
        store.LastCheckpoint = text;
        store.CheckpointFailed = false;
    } else if (!store.CheckpointFailed) {
        store.CheckpointFailed = true;
        Report(common, "The pending file " + PendingFilePath(common) +
                           " is not writable: time counted since the last write of each store is held in "
                           "memory only, and a crash would lose it");
    }
}

Durability CopyDurability(const std::string &lastCopy, const std::vector<PendingEntry> &copies) {
    const auto ids = [](const std::vector<PendingEntry> &entries) {
        std::set<std::string> set;
        for (const PendingEntry &e : entries)
            set.insert(e.Delta.Id);
        return set;
    };
    return !lastCopy.empty() && ids(ParsePendingFile(lastCopy)) == ids(copies) ? Durability::Contents
                                                                               : Durability::Full;
}

std::vector<StoreDelta> UncopiedDeltas(const CommonState &common, const TDocAndUsers &entry) {
    std::vector<StoreDelta> deltas = EntryDeltas(entry, common.CurrentUser);
    if (!common.UserDataFolder.empty() && !entry.CheckpointId.empty())
        for (const PendingEntry &e : ReadPending(common))
            for (StoreDelta &d : deltas)
                if (IsCheckpointOf(entry.CheckpointId, e) && d.User == e.Delta.User) {
                    d.EditSeconds -= e.Delta.EditSeconds;
                    d.ElapsedSeconds -= e.Delta.ElapsedSeconds;
                }
    std::erase_if(deltas, [](const StoreDelta &d) { return !HoldsTime(d); });
    return deltas;
}

bool StoreOffTick(TimerState &s, const std::string &docPath) {
    return s.services.store && !docPath.empty() &&
           s.services.store->StoredBytes(docPath) >= s.store.OffTickFromBytes;
}

void QueueStoreRead(TimerState &s, int index) {
    if (!ValidDocIndex(s.cache, index) || !s.services.store)
        return;
    TDocAndUsers &entry = DocEntry(s.cache, index);
    const std::string path = entry.Doc.FullPath;
    if (FolderHung(s.store, path))
        return; // the entry counts from zero; its write adds what it counted
    entry.AwaitingStore = true;
    s.store.Worker.Submit(
        [context = ContextOf(s.common, s.services.store, s.tick.TickTime), path] {
            JobCommon job(context);
            DocCache cache;
            std::optional<TDocAndUsers> stored;
            try {
                if (ReadStoredProps(job.common, *context.streams, cache, path) && !cache.AllDocsArray.empty())
                    stored = std::move(cache.AllDocsArray.front());
            } catch (const std::exception &) {
            }
            return [path, stored = std::move(stored)](TimerState &st) mutable {
                TakeStoreRead(st.cache, path, stored ? &*stored : nullptr);
            };
        },
        [path](TimerState &st) {
            TakeStoreRead(st.cache, path, nullptr);
            GaveUpJob(st, path);
        });
}

void QueueEntryWrite(TimerState &s, int index, WriteOrigin origin) {
    if (!ValidDocIndex(s.cache, index) || !s.services.store)
        return;
    const uint64_t job = ++s.store.LastJob;
    // Not the stored day lines (100,000 of a large store): the write reads the store itself.
    TDocAndUsers &source = DocEntry(s.cache, index);
    std::vector<std::string> dayLines = std::exchange(source.DayLines, {});
    TDocAndUsers &entry = s.store.WritesInFlight.emplace(job, source).first->second;
    source.DayLines = std::move(dayLines);
    const DateTime now = TickTimeOrNow(s.tick, *s.clock);
    // Without its copy in the pending file a write cannot be given up without counting its time
    // twice should it land later: it is waited for.
    const JobCopy copy = KeepJobCopy(s.store, s.common, entry, now);
    StoreWorker::Apply late;
    if (copy != JobCopy::Failed)
        late = [job, id = entry.CheckpointId, doc = entry.Doc.FullPath](TimerState &st) {
            if (ReleaseJobCopy(st.store, st.common, id, TickTimeOrNow(st.tick, *st.clock)))
                st.store.WritesInFlight.erase(job);
            GaveUpJob(st, doc);
        };
    s.store.Worker.Submit(
        [context = ContextOf(s.common, s.services.store, now), entry, job, origin,
         guarded = copy == JobCopy::Kept] {
            const WriteOutcome outcome = WriteWithOutcome(context, entry.Doc.FullPath, entry, guarded);
            return [job, origin, outcome](TimerState &st) { FinishEntryWrite(st, job, origin, outcome); };
        },
        std::move(late));
}

bool SaveOnStoreThread(TimerState &s) {
    if (!s.store.WritesOffTick || !s.services.store)
        return false;
    for (int i = static_cast<int>(s.cache.AllDocsArray.size()) - 1; i >= 0; --i) {
        const TDocData &doc = DocEntry(s.cache, i).Doc;
        if (doc.FileName == kUnnamedDocument || FolderHung(s.store, doc.FullPath))
            continue;
        QueueEntryWrite(s, i, WriteOrigin::Save);
        RemoveDocEntry(s.cache, i);
    }
    FinishStoreJobs(s);
    return true;
}

bool StoreWriteOffTick(TimerState &s, const std::string &docPath) {
    return (s.store.WritesOffTick && s.services.store && !docPath.empty()) || StoreOffTick(s, docPath);
}

bool FolderHung(const StoreSyncState &store, const std::string &docPath) {
    return store.Hung.count(ExtractFileDir(docPath)) > 0 || OnHungMount(docPath);
}

void CollectStoreResults(TimerState &s) {
    ApplyResults(s, s.store.Worker.TakeFinished(JobLimit(s.store)));
    ComeBack(s);
}

void FinishStoreJobs(TimerState &s) {
    ApplyResults(s, s.store.Worker.WaitAll(JobLimit(s.store)));
    ComeBack(s);
}

DropResult WriteAndDropEntry(TimerState &s, int index) {
    if (!ValidDocIndex(s.cache, index))
        return DropResult::Kept;
    const TDocData doc = DocEntry(s.cache, index).Doc;
    const std::string key = EntryKey(doc);
    DropResult result;
    if (doc.FileName == kUnnamedDocument) {
        Log(s, "  >>> Remove Unnamed Doc <<<");
        result = DropResult::Unnamed;
    } else if (FolderHung(s.store, doc.FullPath)) {
        if (!KeepEntryPending(s.cache, s.common, TickTimeOrNow(s.tick, *s.clock), index))
            return DropResult::Kept;
        result = DropResult::Pending;
    } else if (StoreWriteOffTick(s, doc.FullPath)) {
        // Its failures are counted when the store thread's result comes back.
        QueueEntryWrite(s, index, WriteOrigin::Drop);
        Log(s, ">>> Props handed to the store thread");
        RemoveDocEntry(s.cache, index);
        s.cache.PreviousDocIndex = -1;
        s.cache.CurrentUserIndex = -1;
        return DropResult::Queued;
    } else if (WriteDocumentProps(s.cache, s.common, s.services.store, index)) {
        Log(s, ">>> Props Written");
        result = DropResult::Written;
    } else if (result = AfterFailedWrite(s, index, MayNeverBeWritten(doc.FullPath));
               result == DropResult::Kept) {
        return result;
    }
    s.store.WriteFailures.erase(key);
    RemoveDocEntry(s.cache, index);
    s.cache.PreviousDocIndex = -1;
    s.cache.CurrentUserIndex = -1;
    return result;
}

} // namespace wd
