// The document cache both programs keep (AllDocsArray and its current entry and user).
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/time/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wd {

inline constexpr std::string_view kUnnamedDocument = "Unnamed Document";

// One tracked document or window. Paths and titles keep their case; they compare ignoring case.
struct TDocData {
    WindowId ParentWnd = 0;
    WindowId ChildWnd = 0;
    uint32_t DocLastChecksum = 0;
    DateTime ModifiedDate = 0;
    bool ParentIsOpen = false;
    bool ChildIsOpen = false;
    uint32_t ProcessId = 0;
    uint32_t ThreadId = 0;
    std::string FullPath;
    std::string Folder; // with trailing '/'
    std::string FileName;
    std::string ParentTitle;
    std::string ChildTitle;
};

// One user's time in one document.
struct TUserData {
    std::string Name;
    std::string TodaySpans; // timer only: today's day line text, its last span open at now
    int32_t EditSeconds = 0;
    int32_t ElapsedSeconds = 0;
    // Timer only: the two totals as read from the store, so the time counted since is known when
    // two windows of one file are written one after the other.
    int32_t ReadEditSeconds = 0;
    int32_t ReadElapsedSeconds = 0;
    // Timer only: spans of earlier days this process counted and has not written yet.
    std::vector<std::string> CountedDays;
};

// Element of AllDocsArray. Entries built by the store reader hold an empty user and an empty
// day line at index 0; readers skip them.
struct TDocAndUsers {
    std::string LastUser;
    std::string DwgVersion;
    int32_t EditSeconds = 0; // sums over the users
    int32_t ElapsedSeconds = 0;
    TDocData Doc;
    std::vector<TUserData> Users;
    std::vector<std::string> DayLines; // the stored "03?" lines
    // The stored pending marks ("98?"): a store written anew from the entry keeps the record of the
    // kept copies already added, so they are not added again.
    std::vector<std::string> MarkLines;
    // The timer's: ids of the pending file's lines that hold what this entry counted while the
    // timer runs start with this (a crash then loses little); empty while there are none.
    std::string CheckpointId;
    // The timer's: the store is being read on the store thread; until it comes the entry counts
    // from zero (what it counts is the difference to add whatever the store holds).
    bool AwaitingStore = false;
};

// The working copy of the document whose store is being read.
struct TDocXData {
    TDocData Doc;
    std::vector<TUserData> Users;
};

// Positions of the cache's entries by their path folded to lower case, so a lookup costs no scan
// of the cache; it answers what the scan answers (the first entry in array order). Kept current by
// StoreDocEntry, RemoveDocEntry, SetEntryDoc and ClearDocCache; a cache whose length changed behind
// its back, or a position whose path no longer matches, makes it rebuild itself.
class DocPathIndex {
public:
    // First position whose FullPath equals path ignoring case, or -1.
    int Find(const std::vector<TDocAndUsers> &docs, std::string_view path) const;
    // Every such position, in array order.
    std::vector<int> FindAll(const std::vector<TDocAndUsers> &docs, std::string_view path) const;
    // After docs grew by one entry at the end.
    void Appended(const std::vector<TDocAndUsers> &docs);
    // After the entry at index got another FullPath.
    void Changed(const std::vector<TDocAndUsers> &docs, size_t index);
    // Before the entry at index is dropped and the last entry moved into its place.
    void RemovingMovesLast(const std::vector<TDocAndUsers> &docs, size_t index);

private:
    bool Fresh(const std::vector<TDocAndUsers> &docs) const { return valid_ && keys_.size() == docs.size(); }
    void Rebuild(const std::vector<TDocAndUsers> &docs) const;
    void Link(const std::string &key, int index) const;
    void Unlink(const std::string &key, int index) const;
    // The positions stored under path's key; valid until the index changes.
    const std::vector<int> &Candidates(const std::vector<TDocAndUsers> &docs, std::string_view path) const;

    // A number no other state of any index had: changes with every link, unlink and rebuild.
    static uint64_t NewVersion();
    mutable uint64_t version_ = NewVersion();
    mutable bool valid_ = false;
    mutable std::vector<std::string> keys_;                           // folded path of each position
    mutable std::unordered_map<std::string, std::vector<int>> byKey_; // ascending positions
};

// The cache and its current entry and user; one per program state object.
struct DocCache {
    // An entry's FullPath changes only through StoreDocEntry and SetEntryDoc, so PathIndex follows.
    std::vector<TDocAndUsers> AllDocsArray;
    DocPathIndex PathIndex;
    int CurrentDocIndex = -1;
    int CurrentUserIndex = -1;
    // Timer only: the entry found at an earlier tick, kept through dialogs and tool windows.
    int PreviousDocIndex = -1;
    TDocData CurrentDoc;
    TUserData CurrentUserData;
    TDocXData DocXData;
    // The timer's working totals of the current user and document, and today's spans.
    int32_t CurrentUserEditSeconds = 0;
    int32_t CurrentUserElapsedSeconds = 0;
    int32_t CurrentDocEditSeconds = 0;
    int32_t CurrentDocElapsedSeconds = 0;
    std::string CurrentTodaySpans;
    // Set by the viewer's own purge commands; makes every purge switch true.
    bool ForcePurge = false;
    // The last ReadProps found data to purge.
    bool PurgeApplied = false;
};

// Folder (with '/'), file name and full path of path, case kept.
void SetDocPathFields(std::string_view path, TDocData &doc);
// Name and the two numbers of a totals line; both numbers 0 (and false) when either is not an
// integer.
bool ReadUserTotals(std::string_view line, TUserData &user);
// Name and the two numbers of prefix + "02?" + name + "=" + edit + "|" + elapsed + "***"; both
// numbers 0 when either is not an integer. The current user's numbers also go to the cache's
// working totals. False when the numbers could not be read.
bool ParseUserTotalsLine(std::string_view line, TUserData &user, DocCache &cache,
                         std::string_view currentUser);
// Stores doc with its users and day lines: into the entry with the same path and titles, else a
// new one. Index of the entry, or -1 when doc has no folder or file name.
int StoreDocEntry(DocCache &cache, const TDocData &doc, std::vector<TUserData> users,
                  std::vector<std::string> dayLines);
// Index of the user in DocXData.Users by name (ignoring case); appended when missing.
int FindOrAddUser(DocCache &cache, const TUserData &user, std::string_view currentUser);
// Seconds as a total holds them: never below 0, never past the largest 32-bit number.
int32_t ClampSeconds(int64_t seconds);
// total + more, clamped as a total.
int32_t AddSeconds(int32_t total, int64_t more);
// The entry's totals set to the sum of its users' (clamped).
void SumUserTotals(TDocAndUsers &entry);
// Drops an entry; the last entry takes its place.
void RemoveDocEntry(DocCache &cache, int index);
// First entry whose FullPath equals path ignoring case (becomes current), or -1.
int FindDocNameInArray(DocCache &cache, std::string_view path);
// The same lookup without side effects (filters, cells and sorting use it).
int FindDocIndex(const DocCache &cache, std::string_view path);
// The entry at index takes doc (its path may change); false for an invalid index.
bool SetEntryDoc(DocCache &cache, int index, const TDocData &doc);
// Empties the cache (the viewer's F5): no entry, no current entry or user.
void ClearDocCache(DocCache &cache);
// First user of the entry with the name (ignoring case; becomes current), or -1.
int FindUserInDoc(DocCache &cache, int entryIndex, std::string_view name);
} // namespace wd
