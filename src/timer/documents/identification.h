// Turning the titles of the window in front into a document: extensions and base names, the path
// in a title, tool windows of CAD programs, the cache entry of a window, and making a document or
// a file-less window the current document.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/log/diagnostic_log.h"
#include "platform/settings/string_list.h"
#include "shared/doc_cache.h"
#include "timer/front/title_paths.h"
#include "timer/store/entries.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

struct RunningAppsState;
struct TickFront;
struct TimerState;

// The document a title names, and whether the tick takes it as the file in front.
struct TitleFile {
    std::string Path;            // empty when the title names none
    bool TakeAsUnderCur = false; // a recent source added it, or it is the path they skimmed
};
// The document path a title names, or empty. The title is given as shown; paths are cut from it
// with their case kept. Looks the result up in the cache (a found entry becomes current).
TitleFile FileNameInTitle(TimerState &state, const std::string &title, const std::string &tag);
// The path FileNameInTitle finds, with the file in front taken from it when the search says so.
std::string TakeFileNameInTitle(TimerState &state, const std::string &title, const std::string &tag);

// A tool window of a CAD program keeps the previous document of the same process current: its
// index, or -1.
int IsAuxiliaryCadWindow(DocCache &cache, const EntryWindow &front, const std::string &currentUser);

// What a look-up of the window in front reads besides the cache.
struct FrontLookup {
    EntryWindow front;
    const std::string &currentUser;
    Desktop &desktop; // asked for the parent of a child window
    DiagnosticLog &log;
};
// The cache entry of the window in front, or -1; a found entry and its user become current.
int FindInArray(DocCache &cache, const FrontLookup &lookup, WindowId parentWnd, WindowId childWnd,
                const std::string &fileName, const std::string &parentTitle, const std::string &childTitle,
                const std::string &tag);

// The window in front as this tick sees it: its handles, titles and process.
EntryWindow FrontWindow(const TickFront &tick, const RunningAppsState &apps);

// What an assignment means for the tick: the path of the entry that became current, and whether
// a new entry was made for a file.
struct DocAssignment {
    std::optional<std::string> CurrentDocument; // none when no entry became current
    bool FileAdded = false;
};
// Makes the document file at path the current document of the window.
DocAssignment AssignDoc(TimerState &state, const EntryWindow &window, const std::string &path);
// The current drawing, found by its name alone, now shares its window with another drawing of
// that name: its entry is written and dropped (true), and the window is to be searched again.
bool DropEntryMixedWithSameName(TimerState &state);
// Keeps a window without a document file as an "Unnamed Document" entry.
DocAssignment AssignNoDoc(TimerState &state, const EntryWindow &window);

} // namespace wd
