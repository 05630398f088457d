// The store part of the timer's state: the store thread and what the writes of the document
// stores and the pending file keep between ticks.
#pragma once

#include "platform/time/datetime.h"
#include "shared/doc_cache.h"
#include "timer/state/store_worker.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace wd {

// Stores of at least this many bytes are read and written on the store thread: reading or
// writing one costs more than a small part of a tick.
inline constexpr uint64_t kOffTickStoreBytes = 1 << 20;
// A store job not finished after this long is given up: its folder cannot be reached. The tick
// never waits for a job, so the limit costs no second; it is well above what the largest stores
// take (1 to 2 s for 31 MB).
inline constexpr double kStoreJobLimitSeconds = 5;

struct StoreSyncState {
    uint64_t OffTickFromBytes = kOffTickStoreBytes;
    // Every store is written (and pending time merged) on the store thread, with its time limit;
    // reads of small stores stay with the identification, on the tick.
    bool WritesOffTick = false;
    StoreWorker Worker;
    double JobLimitSeconds = kStoreJobLimitSeconds;
    // Document folders whose store job was given up and may still be stuck: their time goes to the
    // pending file at once, until every stuck job has come back.
    std::set<std::string> Hung;
    // Folders the user was told cannot be reached, until their kept time is written.
    std::set<std::string> Unreachable;
    // Entries whose write the store thread has, by job: copied by the checkpoint, and back in the
    // cache when the write fails.
    std::map<uint64_t, TDocAndUsers> WritesInFlight;
    uint64_t LastJob = 0;
    std::set<std::string> MergesInFlight; // documents whose pending time the store thread merges
    std::map<std::string, std::pair<int, DateTime>> WriteFailures; // per entry: failed writes, last tick
    DateTime NextPendingMerge = 0;          // the pending file's deltas are tried again from here on
    std::set<std::string> PendingReported;  // documents whose pending time was said to wait
    std::set<std::string> PendingKeptAside; // pending lines (document and user) said to stay unmerged
    std::set<std::string> RightsChecked;    // document folders whose rights were checked for their stores
    // What this process counted and has not written is copied to the pending file every
    // kCheckpointSeconds, in lines that name this process: a crash loses at most that much.
    std::string Owner; // the tag of this process (OwnProcessTag); set at the first copy
    DateTime NextCheckpoint = 0;
    std::string LastCheckpoint; // the copy last written (without times), to write only changes
    bool CheckpointFailed = false;
};

} // namespace wd
