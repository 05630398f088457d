/*
 * Keeps the pending file and writes documents' time stores. Every change to the file goes through
 * UpdatePending, which reads, changes and rewrites it under its lock; ReadPending reads it without
 * the lock. AddDocument writes one document's store with the file's deltas for that document as a
 * source. After a successful write it clears the ids the store recorded, resets the entry's
 * checkpoint id and moves the document's other cache entries onto the written totals.
 * KeepEntryPending, CheckpointCountedTime and MergePendingStores move time into the file and back
 * out, and WriteAndDropEntry chooses between writing, retrying and keeping time pending for one
 * entry.
 */
#include "timer/store_sync.h"

#include "platform/file_utils.h"
#include "platform/format.h"
#include "platform/fs_check.h"
#include "platform/journal.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/process_source.h"
#include "platform/text.h"
#include "timer/doc_entries.h"
#include "timer/timer_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace wd {

namespace {

constexpr const char *kPendingFile = "PendingTime.dat";

// The id is 16 hex digits from a random 64-bit draw followed by the process id as 8 hex digits, so
// at most 24 characters fit the buffer. For example, pid 1234 ends the id with 000004d2.
// Checkpoint copies append "-0", "-1" and so on to such an id.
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
bool UpdatePending(const CommonState &common,
                   const std::function<bool(std::vector<PendingEntry> &)> &change) {
    if (common.UserDataFolder.empty())
        return false; // no user data folder: never a pending file in the working folder
    const std::string path = PendingFilePath(common);
    // The folder is created before locking, and a failure there returns false without touching the
    // file.
    if (!ForceDirectoryPath(ExtractFileDir(path)))
        return false;
    // A missing file starts from no entries. A change that returns false produces no text, and
    // Unchanged counts as success as well as Written.
    UpdateResult result = LockedUpdate(
        path, kDefaultLockWait,
        [&](const std::optional<std::string> &current) {
            std::vector<PendingEntry> entries =
                current ? ParsePendingFile(*current) : std::vector<PendingEntry>();
            if (!change(entries))
                return std::optional<std::string>();
            return std::optional<std::string>(PendingFileText(entries));
        },
        FileAccess::Private);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

// Read without the lock. A file that cannot be read gives no entries.
std::vector<PendingEntry> ReadPending(const CommonState &common) {
    std::optional<std::string> text = ReadFileBytes(PendingFilePath(common));
    return text ? ParsePendingFile(*text) : std::vector<PendingEntry>();
}

// A copy of what a timer that still runs counted: that timer writes the time itself.
bool CopyOfRunningTimer(const PendingEntry &e) {
    // An empty Owner marks time kept after a failed write. A copy whose owning tag no longer runs
    // is treated like kept time and merged.
    return !e.Owner.empty() && ProcessTagRunning(e.Owner);
}

bool IsCheckpointOf(const std::string &checkpointId, const PendingEntry &e) {
    // Checkpoint ids have the form "<checkpointId>-<i>". The dash keeps checkpoint "abc" from
    // claiming "abcd-0".
    return !checkpointId.empty() && e.Delta.Id.starts_with(checkpointId + "-");
}

// The pending deltas of one document as the file is now (read while the store's lock is held).
// The copies of the written entry's own time (checkpointId) are recorded, not added.
PendingSource PendingOf(const CommonState &common, const std::string &docPath,
                        const std::string &checkpointId) {
    // The source captures docPath and checkpointId by value and common by reference, and rereads
    // the file on each call. LiveIds gets the ids of every document in the file. Included holds
    // this entry's own copies, which are recorded as stored but not added because the entry's
    // counted time already contains them.
    return [&common, docPath, checkpointId] {
        PendingDeltas held;
        for (PendingEntry &e : ReadPending(common)) {
            held.LiveIds.insert(e.Delta.Id);
            if (!SameText(e.DocPath, docPath))
                continue;
            if (IsCheckpointOf(checkpointId, e))
                held.Included.push_back(std::move(e.Delta));
            else if (!CopyOfRunningTimer(e))
                held.Deltas.push_back(std::move(e.Delta));
        }
        return held;
    };
}

// The store records these ids now: their entries leave the pending file. If this fails the
// recorded ids keep them from being added twice.
void ClearPending(const CommonState &common, const std::vector<std::string> &ids) {
    if (ids.empty())
        return;
    // The change reports true only when at least one entry was erased.
    const std::set<std::string> gone(ids.begin(), ids.end());
    UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        return std::erase_if(entries, [&](const PendingEntry &e) { return gone.count(e.Delta.Id) > 0; }) > 0;
    });
}

// The store now holds the written totals. The file's other entries in this process (its other
// windows) count on from them, with what they counted themselves still to add.
void ShareWrittenTime(DocCache &cache, const std::string &docPath, int written,
                      const std::vector<TUserData> &totals) {
    // Example: another window read the store at ReadEditSeconds 100 and now has EditSeconds 130,
    // so it counted 30. After a write with totals of 250, its user gets 280 and the entry's sum
    // rises by 150. ReadEditSeconds becomes 250, so its next write adds only 30. Users with empty
    // names, and users in totals but not in other.Users, are left alone.
    for (int i = 0; i < static_cast<int>(cache.AllDocsArray.size()); ++i) {
        TDocAndUsers &other = cache.AllDocsArray[static_cast<size_t>(i)];
        if (i == written || !SameText(other.Doc.FullPath, docPath))
            continue;
        for (const TUserData &w : totals) {
            for (TUserData &o : other.Users) {
                if (o.Name.empty() || !SameText(o.Name, w.Name))
                    continue;
                const int32_t edit = w.EditSeconds + (o.EditSeconds - o.ReadEditSeconds);
                const int32_t elapsed = w.ElapsedSeconds + (o.ElapsedSeconds - o.ReadElapsedSeconds);
                other.EditSeconds += edit - o.EditSeconds;
                other.ElapsedSeconds += elapsed - o.ElapsedSeconds;
                o.EditSeconds = edit;
                o.ElapsedSeconds = elapsed;
                o.ReadEditSeconds = w.EditSeconds;
                o.ReadElapsedSeconds = w.ElapsedSeconds;
            }
        }
    }
}

StoreMerge AddDocument(DocCache &cache, CommonState &common, StreamStore &store, const std::string &docPath,
                       int index) {
    // With index -1, as MergePendingStores passes, there is no checkpoint id and every delta of
    // the document that is not a running timer's copy is added.
    const std::string checkpointId = ValidDocIndex(cache, index) ? DocEntry(cache, index).CheckpointId : "";
    StoreMerge merge = AddToStore(common, store, common.Salts, cache, docPath, index,
                                  PendingOf(common, docPath, checkpointId));
    if (merge.written) {
        ClearPending(common, merge.storedIds);
        // Clearing the id makes the next checkpoint draw a new one; the old copies are now
        // recorded in the store.
        if (ValidDocIndex(cache, index))
            DocEntry(cache, index).CheckpointId.clear(); // its next copy is a new one
        ShareWrittenTime(cache, docPath, index, merge.totals);
    }
    return merge;
}

// A document that is gone, or whose folder can keep no store, may never be written.
bool MayNeverBeWritten(const std::string &docPath) {
    // A gone document or a folder without sidecar streams goes straight to the pending file and
    // may later be dropped.
    return !IsRegularFile(docPath) || !CanKeepSidecarStreams(ExtractFileDir(docPath));
}

// Failed writes count once per tick, however often the tick tries.
int CountWriteFailure(StoreSyncState &store, const std::string &key, DateTime tickTime) {
    // The map holds the failure count and the tick of the last counted failure; a new key starts
    // at zero. Example: three failures in one tick count as 1, and a failure at the next tick
    // makes 2.
    auto &failure = store.WriteFailures[key];
    if (failure.second != tickTime) {
        failure.first += 1;
        failure.second = tickTime;
    }
    return failure.first;
}

} // namespace

std::string PendingFilePath(const CommonState &common) {
    return JoinPath(common.UserDataFolder, kPendingFile);
}

std::vector<PendingEntry> ParsePendingFile(const std::string &text) {
    std::vector<PendingEntry> entries;
    for (const std::string &line : SplitLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        // Seven fields without an owner and eight with one: id, path, user, edit, elapsed, kept,
        // spans, owner.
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
        // Spans are separated by spaces, and empty pieces are skipped, so an empty field gives no
        // spans.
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
        // The owner field is written only when it is non-empty, which keeps owner-less lines at
        // the seven fields the parser accepts. Kept is written with eight decimals.
        text += PercentEscape(e.Delta.Id) + "\t" + PercentEscape(e.DocPath) + "\t" +
                PercentEscape(e.Delta.User) + "\t" + std::to_string(e.Delta.EditSeconds) + "\t" +
                std::to_string(e.Delta.ElapsedSeconds) + "\t" + FormatFloat("0.00000000", e.Kept) + "\t" +
                spans + (e.Owner.empty() ? "" : "\t" + PercentEscape(e.Owner)) + "\n";
    }
    return text;
}

bool ReadDocumentProps(DocCache &cache, CommonState &common, StreamStore *store, const std::string &path) {
    // False without a store.
    return store && ReadProps(common, *store, cache, path);
}

bool WriteDocumentProps(DocCache &cache, CommonState &common, StreamStore *store, int index) {
    if (!store || !ValidDocIndex(cache, index))
        return false;
    const TDocAndUsers &entry = DocEntry(cache, index);
    // An unnamed document has no store, so it counts as written and its caller drops it.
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
    // Each delta with time gets a fresh id, the time of keeping and no owner.
    std::vector<PendingEntry> kept;
    for (StoreDelta &d : EntryDeltas(entry, common.CurrentUser)) {
        if (!HoldsTime(d))
            continue;
        d.Id = NewPendingId();
        kept.push_back(PendingEntry{std::move(d), entry.Doc.FullPath, now, {}});
    }
    // Nothing to keep: success without touching the file.
    if (kept.empty())
        return true;
    // The copy of this time leaves in the same write. Time of this document still waiting means
    // the failure was said when it began; a written store clears its waiting time, so the next
    // failure is said again.
    const std::string checkpointId = entry.CheckpointId;
    bool newFailure = true;
    const bool saved = UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        // The checkpoint copies leave before newFailure is judged, so this entry's own copies do
        // not count as earlier waiting time.
        std::erase_if(entries, [&](const PendingEntry &e) { return IsCheckpointOf(checkpointId, e); });
        newFailure = std::none_of(entries.begin(), entries.end(), [&](const PendingEntry &e) {
            return SameText(e.DocPath, entry.Doc.FullPath);
        });
        entries.insert(entries.end(), kept.begin(), kept.end());
        return true;
    });
    // On failure the entry keeps its deltas and its checkpoint id, so its copies stay valid.
    if (!saved) {
        Report(common, "Time store of " + entry.Doc.FullPath + " not written and the pending file " +
                           PendingFilePath(common) + " not writable: the time is held in memory");
        return false;
    }
    // The deltas leave the entry only after the file holds them, so the time is never in both
    // places or in neither.
    TakeEntryDeltas(entry, common.CurrentUser);
    entry.CheckpointId.clear();
    if (newFailure)
        Report(common, "Time store of " + entry.Doc.FullPath + " not written: the time is kept in " +
                           PendingFilePath(common) + " until the store can be written");
    return true;
}

void MergePendingStores(StoreSyncState &store, DocCache &cache, CommonState &common, StreamStore *streams,
                        DateTime now, bool atOnce) {
    // DateTime counts days: 10 seconds are 10/86400, about 0.000116 of a day.
    if (!streams || (!atOnce && now < store.NextPendingMerge))
        return;
    // The next attempt is scheduled before trying, so failures also wait the full interval.
    store.NextPendingMerge = now + kPendingRetrySeconds / 86400.0;
    std::vector<PendingEntry> entries = ReadPending(common);
    std::erase_if(entries, CopyOfRunningTimer);
    // std::map compares spellings exactly, so a linear SameText search merges differently spelled
    // paths under the first one met.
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
        // With index -1 no cache entry counts as the writer, so ShareWrittenTime moves every cache
        // entry of the document onto the totals.
        if (AddDocument(cache, common, *streams, doc, -1).written) {
            store.PendingReported.erase(doc);
            continue;
        }
        // Example: time first kept on day X of a gone document is dropped once now passes X+30. A
        // document that still exists keeps its time however old it is.
        if (MayNeverBeWritten(doc) && now - kept > kPendingKeepDays) {
            std::vector<std::string> ids;
            for (const PendingEntry &e : entries)
                if (SameText(e.DocPath, doc))
                    ids.push_back(e.Delta.Id);
            ClearPending(common, ids);
            Report(common, "Pending time of " + doc +
                               " dropped: the document is gone or its folder cannot keep a store");
        } else if (store.PendingReported.insert(doc).second) {
            Report(common, "Pending time of " + doc + " not written yet: tried again later");
        }
    }
}

void CheckpointCountedTime(StoreSyncState &store, DocCache &cache, CommonState &common, DateTime now) {
    if (now < store.NextCheckpoint || common.UserDataFolder.empty())
        return;
    store.NextCheckpoint = now + kCheckpointSeconds / 86400.0;
    // The tag is taken once, and every copy line of this process carries it.
    if (store.Owner.empty())
        store.Owner = OwnProcessTag();
    std::vector<PendingEntry> copies;
    std::set<std::string> usedIds; // an entry copied from another must not share its lines
    for (TDocAndUsers &entry : cache.AllDocsArray) {
        if (entry.Doc.FileName == kUnnamedDocument || entry.Doc.FullPath.empty())
            continue;
        std::vector<StoreDelta> deltas = EntryDeltas(entry, common.CurrentUser);
        std::erase_if(deltas, [](const StoreDelta &d) { return !HoldsTime(d); });
        if (deltas.empty())
            continue;
        // An entry copied from another may carry the same checkpoint id, so the second one met
        // gets a new id.
        if (entry.CheckpointId.empty() || !usedIds.insert(entry.CheckpointId).second) {
            entry.CheckpointId = NewPendingId();
            usedIds.insert(entry.CheckpointId);
        }
        for (size_t i = 0; i < deltas.size(); ++i) {
            deltas[i].Id = entry.CheckpointId + "-" + std::to_string(i);
            // Kept stays 0 here, so the text compared below does not change with the clock.
            copies.push_back(PendingEntry{std::move(deltas[i]), entry.Doc.FullPath, 0, store.Owner});
        }
    }
    const std::string text = PendingFileText(copies);
    // LastCheckpoint holds this zero-time text, not the text written to the file.
    if (text == store.LastCheckpoint)
        return; // nothing counted since the last copy
    for (PendingEntry &e : copies)
        e.Kept = now;
    const bool saved = UpdatePending(common, [&](std::vector<PendingEntry> &entries) {
        const std::string before = PendingFileText(entries);
        // Every line of this process is replaced, so copies of entries that have left the cache
        // disappear. An empty copy list removes them all.
        std::erase_if(entries, [&](const PendingEntry &e) { return e.Owner == store.Owner; });
        entries.insert(entries.end(), copies.begin(), copies.end());
        // Returning false when the file text is unchanged skips the write.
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

std::vector<StoreDelta> UncopiedDeltas(const CommonState &common, const TDocAndUsers &entry) {
    std::vector<StoreDelta> deltas = EntryDeltas(entry, common.CurrentUser);
    // Example: a delta of 40 edit seconds with a copy of 30 leaves 10. Deltas that HoldsTime
    // rejects are then removed.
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

DropResult WriteAndDropEntry(TimerState &s, int index) {
    if (!ValidDocIndex(s.cache, index))
        return DropResult::Kept;
    // Copied because RemoveDocEntry later takes the entry away.
    const TDocData doc = DocEntry(s.cache, index).Doc;
    const std::string key = EntryKey(doc);
    DropResult result;
    if (doc.FileName == kUnnamedDocument) {
        Log(s, "  >>> Remove Unnamed Doc <<<");
        result = DropResult::Unnamed;
    } else if (WriteDocumentProps(s.cache, s.common, s.services.store, index)) {
        Log(s, ">>> Props Written");
        result = DropResult::Written;
    } else if (int tries = MayNeverBeWritten(doc.FullPath) ? kWriteAttempts
                                                           : CountWriteFailure(s.store, key, s.tick.TickTime);
               tries < kWriteAttempts) {
        if (tries == 1)
            Report(s.common,
                   "Could not write the time store of " + doc.FullPath + ": trying again at the next ticks");
        return DropResult::Kept;
    } else if (KeepEntryPending(s.cache, s.common, TickTimeOrNow(s.tick, *s.clock), index)) {
        result = DropResult::Pending;
    } else {
        s.store.WriteFailures.erase(key); // tried again for another round of ticks
        return DropResult::Kept;
    }
    // A written or pending entry starts any later failure count afresh.
    s.store.WriteFailures.erase(key);
    RemoveDocEntry(s.cache, index);
    // The cache's remembered indices are reset because after the removal they may no longer name
    // the same entry.
    s.cache.PreviousDocIndex = -1;
    s.cache.CurrentUserIndex = -1;
    return result;
}

} // namespace wd
