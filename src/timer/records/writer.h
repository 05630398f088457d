// The timer's writers of Tasks.dat, Activity.dat, Sessions.dat and RecentDocs.txt. Every write goes
// through the locked update with a bounded wait; a record that cannot be written now stays in
// the records part (Pending) and goes out with the next write of its file (or FlushPendingRecords).
#pragma once

#include "platform/time/datetime.h"

#include <string>

namespace wd {

class Clock;
struct CommonState;
struct RecordsState;
struct SessionState;
struct TimerState;

// CurrentUser + day serial of now + "=(" + start fraction + "-" + end fraction + ")|".
std::string BuildSessionRecord(const Clock &clock, const CommonState &common, const SessionState &session);
// Adds the running task to Tasks.dat and ends the task (nothing is written without a task name).
void WriteTaskRecord(TimerState &state);
// Adds the pending activity to Activity.dat; ActivityText and ActivityInfo are emptied.
void WriteActivityRecord(TimerState &state);
// Merges the record into Sessions.dat, makes the next tick look for the document in front anew,
// then keeps RecentDocs.txt.
void WriteSessionRecord(TimerState &state, const std::string &record);
// RecentDocs.txt (when it is there) into RecentDocsList, at start.
void LoadRecentDocs(RecordsState &records, const CommonState &common);
// Drops the entries of RecentDocsList whose file is gone, from the last to the first.
void DropMissingRecentDocs(RecordsState &records);
// Writes what is still pending for the three record files and the analytics files (the running
// applications count on from the written counters), those of the kept-records file first; true
// when nothing is left.
bool FlushPendingRecords(TimerState &state);

// Task, activity and session records and analytics values that could not be written to the
// common folder by the end of a save wait in PendingRecords.dat in the user's data folder (0600,
// under its own lock; the timers of the user share it), one line per record: its file's letter
// (T, A, S), a tab and the record escaped; analytics values as U (usage) and P (a program's
// pair) lines. A later run (or this one, later) writes them; writing a record twice adds it
// once, so a crash between the write and the file's update costs nothing.
std::string KeptRecordsPath(const CommonState &common);
// Moves the records still pending in memory into that file, saying so on standard error; false
// (they stay in memory) when the file cannot be written.
bool KeepPendingRecords(TimerState &state);
// Writes the file's records to their files; those written leave it. True when none waits.
bool WriteKeptRecords(TimerState &state);
// WriteKeptRecords from the tick, at most every kKeptRecordsRetrySeconds.
void RetryKeptRecords(TimerState &state, DateTime now);
inline constexpr double kKeptRecordsRetrySeconds = 60;

// The records only memory holds (those pending, and the running session's record as the tick
// gives it, empty while none would be written) are copied to that file in lines naming this
// process, at most every kRecordCopySeconds and when they changed; each copy replaces the last.
// A start after the process ended without writing them (a kill, a power cut) writes them; a
// record written twice is added once, so a crash after a write costs nothing.
void CopyRecordsInMemory(TimerState &state, std::string runningSession, DateTime now);
inline constexpr double kRecordCopySeconds = 5;

} // namespace wd
