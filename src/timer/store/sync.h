// The timer's side of the document stores, in one place: reading a store into the cache, writes
// that add what this process counted since it last read or wrote the store (two timers of one
// user, two windows of one file), and the pending file that keeps what could not be written.
//
// Pending file: PendingTime.dat in the user's data folder, mode 0600, written under its own lock
// (the timers of the user share it). One line per kept delta: id, document path, user, the two
// seconds' differences, the day it was kept and the counted spans, tab-separated and escaped.
#pragma once

#include "platform/files/folder_files.h"
#include "platform/time/datetime.h"
#include "shared/time_store.h"
#include "timer/state/store_state.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wd {

class StreamStore;
struct CommonState;
struct DocCache;
struct TDocAndUsers;
struct TimerState;

// A delta of the pending file with the document it belongs to.
struct PendingEntry {
    StoreDelta Delta;
    std::string DocPath;
    DateTime Kept = 0; // when it was first kept
    // A copy of what a running timer counted: that timer's tag. Only once it no longer runs is the
    // time merged like any other; empty for time kept after a failed write.
    std::string Owner;
};

std::string PendingFilePath(const CommonState &common);
// The entries of the file; malformed lines are skipped.
std::vector<PendingEntry> ParsePendingFile(const std::string &text);
std::string PendingFileText(const std::vector<PendingEntry> &entries);

// Reading, writing and merging take the store as a pointer: without one nothing is read or
// written (false, or no change).
// Adds what the entry counted, and the pending deltas of its document, to the store; true when
// written (or nothing to write for a file-less entry). The entry's other windows on the same file
// then count on from the written totals.
bool WriteDocumentProps(DocCache &cache, CommonState &common, StreamStore *store, int index);
// The entry's unwritten time goes into the pending file, kept as of now; the entry counts on from
// zero differences. False (the time stays in the entry) when the pending file cannot be written.
bool KeepEntryPending(DocCache &cache, CommonState &common, DateTime now, int index);
// Tries to write the pending deltas into their stores (the cache's entries of a written document
// count on from its totals): at once when atOnce is true, else at most every kPendingRetrySeconds
// of ticks. Deltas of a document that no longer exists, or whose folder can keep no store, are
// dropped after kPendingKeepDays, with a line on standard error.
void MergePendingStores(StoreSyncState &store, DocCache &cache, CommonState &common, StreamStore *streams,
                        DateTime now, bool atOnce);
inline constexpr double kPendingRetrySeconds = 10;

// Copies what the cache's entries counted and have not written into the pending file (lines of
// this process, replaced at each copy), at most every kCheckpointSeconds and only when it changed.
// The entries keep their time; their next write records the copy's ids in the store, so a later
// run never adds it again.
void CheckpointCountedTime(StoreSyncState &store, DocCache &cache, CommonState &common, DateTime now);
inline constexpr double kCheckpointSeconds = 5;
// How a copy is written: a copy of the same lines as the last one written (lastCopy, its text)
// only brings numbers up, and after a power loss the one before is as good, so the folder need
// not be synced (Contents); one that drops a line or brings a new id is made to last at once.
Durability CopyDurability(const std::string &lastCopy, const std::vector<PendingEntry> &copies);
// The entry's unwritten deltas less what its copies in the pending file hold: what ending the
// process now would lose.
std::vector<StoreDelta> UncopiedDeltas(const CommonState &common, const TDocAndUsers &entry);
inline constexpr double kPendingKeepDays = 30;

// The document's store is large enough to be read and written on the store thread.
bool StoreOffTick(TimerState &state, const std::string &docPath);
// How the tick's read of a document's store went: read into the cache (ReadProps; an entry
// stored), nothing stored, left to the store thread (StoreOffTick), or not read because its
// folder's store job is stuck or its mount does not answer within the mount's time limit (the
// entry then counts from zero; its write adds what it counted).
enum class TickRead { Read, NotRead, OffTick, Unreachable };
TickRead ReadStoreOnTick(TimerState &state, const std::string &docPath);
// The document's store is written on the store thread: a large one, and every one where the
// timer writes all stores there (WritesOffTick), without asking its size.
bool StoreWriteOffTick(TimerState &state, const std::string &docPath);
// Hands the read of the entry's store to the store thread. Until its result is applied the entry
// counts from zero; then it takes the store's users and totals, with what it counted added.
void QueueStoreRead(TimerState &state, int index);
// How the write of an entry handed to the store thread came about: a failed one goes the way the
// same write on the tick would have gone.
// A save's failed write comes back into the cache for the save to deal with.
enum class WriteOrigin { Drop, Midnight, Save };
// Hands the write of the entry to the store thread; the caller drops the entry from the cache.
void QueueEntryWrite(TimerState &state, int index, WriteOrigin origin);
// Applies the results the store thread has finished; the tick does this first.
void CollectStoreResults(TimerState &state);
// Waits for every job of the store thread and applies the results: before a save writes the
// stores itself, and before the process ends. A job over the time limit is given up.
void FinishStoreJobs(TimerState &state);
// A save's writes: every entry's store written on the store thread, waited for with the time
// limit; the entries written leave the cache, those whose write failed stay (their folder's
// stuck job had their time kept in the pending file). True when the store thread took them
// (the timer's way); false leaves the save to write the stores itself.
bool SaveOnStoreThread(TimerState &state);
// The document's folder has a store job stuck, or its mount a question: its stores are not touched
// until it comes back.
bool FolderHung(const StoreSyncState &store, const std::string &docPath);

// A folder that does not answer (a job given up) or is gone (an unmounted share): said once per
// outage, on the screen, in the log and on standard error.
void SayUnreachable(TimerState &state, const std::string &folder);
// What was kept while the folder could not be reached has been written: said when it was said
// to be unreachable.
void SayWrittenAgain(StoreSyncState &store, CommonState &common, const std::string &folder);

// How a write-and-drop ended.
enum class DropResult { Written, Queued, Pending, Unnamed, Kept };
// Writes the entry's store and drops it from the cache (a large store is written on the store
// thread: Queued). A failing write is tried again at later ticks, up to kWriteAttempts ticks;
// after that, and at once for a document that is gone or whose folder cannot keep a store, its
// time goes to the pending file and the entry is dropped. When even the pending file cannot be
// written, the entry stays. The caller forgets the file in front when the entry went
// (DroppedEntry).
DropResult WriteAndDropEntry(TimerState &state, int index);
inline constexpr int kWriteAttempts = 30;
inline bool DroppedEntry(DropResult result) {
    return result != DropResult::Kept;
}

} // namespace wd
