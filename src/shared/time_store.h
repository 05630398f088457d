// A document's time store: reading it into the document cache (ReadProps) and writing a cache
// entry back (WriteProps). The lines are enciphered; after deciphering they read
//   P00=<path>  P01?OrigName=<path>  P02?<user>=<edit>|<elapsed>***  P03?<user><day>=<spans>
//   P98?<user>=<id>  P99
// with P = LinePrefix. A P98 line records that a pending delta of the user was added (see
// AddToStore); other readers drop it as a line of no known kind.
#pragma once

#include "platform/files/file_utils.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "shared/line_cipher.h"
#include "shared/stream_store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wd {

// Reads the store of the document at path into the cache (through StoreDocEntry). False when the
// document is missing, has no readable store, or the store belongs to another file under
// Log_PurgePrevious. In the timer, today's spans of the current user get a new open span.
bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path);
// ReadProps with the document's stamp taken by the caller (ReadFileStamp of path), so one opening of
// the document serves both.
bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path,
               const std::optional<FileStamp> &stamp);
// ReadProps without opening the document for its modification date and checksum (the timer takes
// those on its tick; a read on another thread must not look like a program opening the file).
bool ReadStoredProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path);

// Writes the cache entry at index into its document's store. True when written, and for an
// "Unnamed Document" entry (nothing is written); false for an invalid index or a failed write.
// The timer adds what it counted (AddToStore without pending deltas); the viewer purges the store
// as it holds it at the time of writing, and its entry takes the store's users and day lines.
bool WriteProps(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache, int index);

// What a timer counted for one user in one document and has not written yet: the differences of
// the two totals and its own spans, per day ("ddddd(.ssss-.eeee)|..."). A delta kept in the
// pending file has an id.
struct StoreDelta {
    std::string Id;
    std::string User;
    int64_t EditSeconds = 0;
    int64_t ElapsedSeconds = 0;
    std::vector<std::string> DaySpans;
};

// The pending deltas of one document and every id the user's pending file holds, as that file is
// while the store's lock is held.
struct PendingDeltas {
    std::vector<StoreDelta> Deltas;
    std::set<std::string> LiveIds;
    // Kept copies of time that the entry's own deltas hold: recorded as added, not added again.
    std::vector<StoreDelta> Included;
    // The write was given up meanwhile (its copies in the pending file went over to a later
    // merge): nothing is written.
    bool Abandoned = false;
};
using PendingSource = std::function<PendingDeltas()>;

struct StoreMerge {
    bool written = false;
    std::vector<std::string> storedIds; // pending ids the store now records (added now or before)
    std::vector<TUserData> totals;      // the totals written for each user with deltas
};

// The entry's deltas for the current user (any case of the name), and for a name the timer counted
// under before, what each counted since it last read or wrote the store; and the entry counting on
// from zero differences once they are taken.
std::vector<StoreDelta> EntryDeltas(const TDocAndUsers &entry, const std::string &currentUser);
void TakeEntryDeltas(TDocAndUsers &entry, const std::string &currentUser);
// A delta that holds seconds to add (spans come with seconds).
bool HoldsTime(const StoreDelta &delta);

// The timer's write of a document's store, under its lock: the store is read again, what the
// entry at index (none when -1) counted since it last read or wrote the store and the pending
// deltas are added to the stored totals, and their spans are united with the stored day lines.
// Other users' lines stay as the store holds them. A pending delta is added once: its id is
// recorded in the store, and a recorded id is dropped once the pending file no longer holds it.
// When written, the entry's users take the written totals as their new base.
StoreMerge AddToStore(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache,
                      const std::string &docPath, int index, const PendingSource &pending);

// Two day lines of one user and day collapse into the longer: each day line takes the first line
// of the list (other than itself, else after it) that holds its key (its text up to and including
// the first "=") and is at least as long.
void KeepLongerDayLines(const std::string &prefix, std::vector<std::string> &lines);

} // namespace wd
