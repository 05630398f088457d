// Making and finding the cache entries of the tick: index checks, the entry of a window, the
// current user's values and open span, new entries for a document or a file-less window.
#pragma once

#include "platform/desktop.h"
#include "shared/doc_cache.h"

#include <string>
#include <string_view>

namespace wd {

struct TimerState;

inline constexpr std::string_view kNoDocNamePrefix = "NoDocName - in Title ";

// The entry is a window without a document file.
bool IsUnnamedEntryName(std::string_view fileName);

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
