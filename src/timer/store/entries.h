// Making and finding the cache entries of the tick: index checks, the entry of a window, the
// current user's values and open span, new entries for a document or a file-less window. Every
// routine here changes the document cache alone.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/time/datetime.h"
#include "shared/doc_cache.h"
#include "timer/front/title_paths.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

struct Settings;

// The entry is a window without a document file.
bool IsUnnamedEntryName(std::string_view fileName);

// An entry's window: its path and both titles.
std::string EntryKey(const TDocData &doc);

// The index points at an entry of AllDocsArray.
bool ValidDocIndex(const DocCache &cache, int index);
TDocAndUsers &DocEntry(DocCache &cache, int index);
const TDocAndUsers &DocEntry(const DocCache &cache, int index);

// The window an entry is made for or found by: handles, titles (lower case) and its process.
struct EntryWindow {
    WindowId ParentWnd = 0;
    WindowId ChildWnd = 0;
    std::string ParentTitle;
    std::string ChildTitle;
    uint32_t ProcessId = 0;
    uint32_t ThreadId = 0;
};

// The entry of the document at path shown in this window: same path and titles, else the same
// path in the same windows (a title that changed). Becomes current; -1 when none.
int FindWindowDocEntry(DocCache &cache, const std::string &path, const EntryWindow &window);

// The current user's entry (CurrentUserData) gives the working totals and today's spans.
void TakeCurrentUserValues(DocCache &cache);
// Appends an open span from now to now to the current user's today text (a new day line when it
// has none, or when the one it has is of another day) and stores it back.
void AppendOpenSpan(DocCache &cache, DateTime now, const Settings &settings);
// A user's today text of an earlier day becomes a stored day line of the entry, and a day the
// user counted (CountedDays) until it is written.
void RetireStaleTodaySpans(TDocAndUsers &entry, DateTime now, const Settings &settings);

// The window values go into doc.
void SetWindowValues(TDocData &doc, const EntryWindow &window);
// A new entry for a document file with the user at 0 seconds and an open span.
void StoreNewDocEntry(DocCache &cache, const std::string &path, const EntryWindow &window,
                      std::string_view user, DateTime now);
// A new "Unnamed Document" entry for a window without a document file.
void StoreUnnamedEntry(DocCache &cache, const EntryWindow &window, std::string_view user, DateTime now);
// Adds the user (0 seconds, an open span) to an entry that lacks it; the user becomes current.
void AddCurrentUserToEntry(DocCache &cache, int index, std::string_view user, DateTime now);

} // namespace wd
