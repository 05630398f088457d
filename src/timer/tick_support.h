// Small pieces the tick and the document identification share: the log, index checks, the
// current user's values and spans, the reads and writes of a document's store, new entries.
#pragma once

#include "platform/desktop.h"
#include "shared/doc_cache.h"
#include "timer/running_apps.h"

#include <string>
#include <string_view>

namespace wd {

struct TimerState;

void Log(TimerState &state, std::string_view text);

// The needle occurs in the text, ignoring ASCII case; an empty needle never does.
bool ContainsText(std::string_view hay, std::string_view needle);

// The desktop, processes and application counters for the running-application routines.
RunningAppsEnv RunningAppsEnvironment(TimerState &state);

// An entry's window: its path and both titles.
std::string EntryKey(const TDocData &doc);

// The index points at an entry of AllDocsArray.
bool ValidDocIndex(const TimerState &state, int index);
TDocAndUsers &DocEntry(TimerState &state, int index);

// Time of day of the tick as ".0000" (never "1.0000").
std::string TickFractionText(const TimerState &state);

// The entry of the document at path shown in this window: same path and titles, else the same
// path in the same windows (a title that changed). Becomes current; -1 when none.
int FindWindowDocEntry(TimerState &state, const std::string &path, WindowId parentWnd, WindowId childWnd,
                       const std::string &parentTitle, const std::string &childTitle);

// The current user's entry (CurrentUserData) gives the working totals and today's spans.
void TakeCurrentUserValues(TimerState &state);
// Appends an open span from now to now to the current user's today text (a new day line when it
// has none, or when the one it has is of another day) and stores it back.
void AppendOpenSpan(TimerState &state);
// A user's today text of an earlier day becomes a stored day line of the entry, and a day the
// user counted (CountedDays) until it is written.
void RetireStaleTodaySpans(TimerState &state, TDocAndUsers &entry);

// The window values of the tick go into doc.
void SetWindowValues(const TimerState &state, TDocData &doc, WindowId parentWnd, WindowId childWnd,
                     const std::string &parentTitle, const std::string &childTitle);
// A new entry for a document file with the current user at 0 seconds and an open span.
void StoreNewDocEntry(TimerState &state, const std::string &path, WindowId parentWnd, WindowId childWnd,
                      const std::string &parentTitle, const std::string &childTitle);
// A new "Unnamed Document" entry for a window without a document file.
void StoreUnnamedEntry(TimerState &state, WindowId parentWnd, WindowId childWnd,
                       const std::string &parentTitle, const std::string &childTitle);
// Adds the current user (0 seconds, an open span) to an entry that lacks it; the user becomes current.
void AddCurrentUserToEntry(TimerState &state, int index);

} // namespace wd
