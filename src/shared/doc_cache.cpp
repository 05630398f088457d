/*
 * Keeps the document cache consistent. Entries of AllDocsArray are found by path through
 * PathIndex, and each call here that adds, replaces, moves or drops an entry tells the index in
 * the same step. The lookups also set the current entry and user (indices and copied data) that
 * later calls read, while FindDocIndex leaves them alone. Per-user seconds are parsed from totals
 * lines and summed into clamped 32-bit totals.
 */
#include "shared/doc_cache.h"

#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace wd {

void SetDocPathFields(std::string_view path, TDocData &doc) {
    doc.Folder = ExtractFilePath(path);
    doc.FileName = ExtractFileName(path);
    doc.FullPath = std::string(path);
}

// Each search starts where the previous mark was found, and a missing mark makes every later one
// npos. For example, "p02?ann=120|300***" gives Name "ann", 120 and 300. The name is set once "="
// is found, even when the numbers then fail.
bool ReadUserTotals(std::string_view line, TUserData &user) {
    size_t key = line.find("02?");
    size_t eq = key == std::string_view::npos ? key : line.find('=', key);
    size_t bar = eq == std::string_view::npos ? eq : line.find('|', eq);
    size_t stars = bar == std::string_view::npos ? bar : line.find("***", bar);
    if (eq != std::string_view::npos)
        user.Name = std::string(line.substr(key + 3, eq - key - 3));
    bool ok = stars != std::string_view::npos &&
              TryStrToInt32(line.substr(eq + 1, bar - eq - 1), user.EditSeconds) &&
              TryStrToInt32(line.substr(bar + 1, stars - bar - 1), user.ElapsedSeconds);
    if (!ok) {
        user.EditSeconds = 0;
        user.ElapsedSeconds = 0;
    }
    return ok;
}

bool ParseUserTotalsLine(std::string_view line, TUserData &user, DocCache &cache,
                         std::string_view currentUser) {
    bool ok = ReadUserTotals(line, user);
    // The match is exact-case, and a line whose numbers failed still passes its zeroed totals to
    // the cache.
    if (user.Name == currentUser) {
        cache.CurrentUserEditSeconds = user.EditSeconds;
        cache.CurrentUserElapsedSeconds = user.ElapsedSeconds;
    }
    return ok;
}

int FindDocNameInArray(DocCache &cache, std::string_view path) {
    // This is reset first, so a miss or an empty path leaves no current entry.
    cache.CurrentDocIndex = -1;
    if (path.empty())
        return -1;
    int i = cache.PathIndex.Find(cache.AllDocsArray, path);
    if (i >= 0) {
        cache.CurrentDoc = cache.AllDocsArray[static_cast<size_t>(i)].Doc;
        cache.DocXData.Doc = cache.CurrentDoc;
        cache.CurrentDocIndex = i;
    }
    return i;
}

int FindDocIndex(const DocCache &cache, std::string_view path) {
    return path.empty() ? -1 : cache.PathIndex.Find(cache.AllDocsArray, path);
}

bool SetEntryDoc(DocCache &cache, int index, const TDocData &doc) {
    if (index < 0 || static_cast<size_t>(index) >= cache.AllDocsArray.size())
        return false;
    cache.AllDocsArray[static_cast<size_t>(index)].Doc = doc;
    // Changed runs after the assignment, so the index reads the new FullPath at that position.
    cache.PathIndex.Changed(cache.AllDocsArray, static_cast<size_t>(index));
    return true;
}

void ClearDocCache(DocCache &cache) {
    cache.AllDocsArray.clear();
    cache.PathIndex = DocPathIndex();
    cache.CurrentDocIndex = -1;
    cache.CurrentUserIndex = -1;
    cache.DocXData.Users.clear();
}

int StoreDocEntry(DocCache &cache, const TDocData &doc, std::vector<TUserData> users,
                  std::vector<std::string> dayLines) {
    if (doc.Folder.empty() || doc.FileName.empty()) {
        cache.CurrentDocIndex = -1;
        return -1;
    }
    auto sameTitles = [&doc](const TDocAndUsers &e) {
        return e.Doc.ChildTitle == doc.ChildTitle && e.Doc.ParentTitle == doc.ParentTitle;
    };
    // FindDocNameInArray makes the first path match current; the lines below may move current to a
    // title match or to a new entry.
    int index = FindDocNameInArray(cache, doc.FullPath);
    if (index >= 0 && !sameTitles(cache.AllDocsArray[static_cast<size_t>(index)])) {
        // The first entry of the path shows it in other windows; a later one may be this one.
        index = -1;
        for (int i : cache.PathIndex.FindAll(cache.AllDocsArray, doc.FullPath))
            if (index < 0 && sameTitles(cache.AllDocsArray[static_cast<size_t>(i)]))
                index = cache.CurrentDocIndex = i;
    }
    if (index < 0) {
        cache.AllDocsArray.emplace_back();
        cache.AllDocsArray.back().Doc = doc;
        cache.PathIndex.Appended(cache.AllDocsArray);
        index = static_cast<int>(cache.AllDocsArray.size()) - 1;
        cache.CurrentDocIndex = index;
    }
    TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    entry.Doc = doc; // same path ignoring case: the index stays as it is
    entry.Users = std::move(users);
    // Totals are summed from the users only when both are zero, as in a new entry; otherwise the
    // entry keeps its totals.
    if (entry.EditSeconds == 0 && entry.ElapsedSeconds == 0)
        SumUserTotals(entry);
    entry.DayLines = std::move(dayLines);
    return index;
}

// For example, -5 gives 0 and 3000000000 gives 2147483647.
int32_t ClampSeconds(int64_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, INT32_MAX));
}

int32_t AddSeconds(int32_t total, int64_t more) {
    // The sum is made in 64 bits, so INT32_MAX + 10 clamps to INT32_MAX instead of wrapping.
    return ClampSeconds(int64_t{total} + more);
}

void SumUserTotals(TDocAndUsers &entry) {
    int64_t edit = 0, elapsed = 0;
    for (const TUserData &u : entry.Users) {
        edit += u.EditSeconds;
        elapsed += u.ElapsedSeconds;
    }
    entry.EditSeconds = ClampSeconds(edit);
    entry.ElapsedSeconds = ClampSeconds(elapsed);
}

int FindOrAddUser(DocCache &cache, const TUserData &user, std::string_view currentUser) {
    std::vector<TUserData> &users = cache.DocXData.Users;
    for (size_t i = 0; i < users.size(); ++i) {
        // A found user becomes current whatever its name. An appended one becomes current only
        // when it equals currentUser in exact case; otherwise CurrentUserIndex keeps its value.
        if (SameText(users[i].Name, user.Name)) {
            cache.CurrentUserIndex = static_cast<int>(i);
            return cache.CurrentUserIndex;
        }
    }
    users.push_back(user);
    int index = static_cast<int>(users.size()) - 1;
    if (user.Name == currentUser)
        cache.CurrentUserIndex = index;
    return index;
}

void RemoveDocEntry(DocCache &cache, int index) {
    // The current entry and user are cleared even when index is out of range.
    cache.DocXData.Users.clear();
    cache.CurrentDocIndex = -1;
    cache.CurrentUserIndex = -1;
    auto &docs = cache.AllDocsArray;
    if (!docs.empty() && index >= 0 && static_cast<size_t>(index) < docs.size()) {
        // This runs before the move, so the index sees both entries at their old positions.
        // Afterwards the former last entry lives at index, so any index kept elsewhere for it is
        // stale.
        cache.PathIndex.RemovingMovesLast(docs, static_cast<size_t>(index));
        if (static_cast<size_t>(index) != docs.size() - 1)
            docs[static_cast<size_t>(index)] = std::move(docs.back());
        docs.pop_back();
    }
    cache.CurrentTodaySpans.clear();
    cache.CurrentUserData.TodaySpans.clear();
}

int FindUserInDoc(DocCache &cache, int entryIndex, std::string_view name) {
    cache.CurrentUserIndex = -1;
    if (entryIndex < 0 || static_cast<size_t>(entryIndex) >= cache.AllDocsArray.size())
        return -1;
    const auto &users = cache.AllDocsArray[static_cast<size_t>(entryIndex)].Users;
    for (size_t i = 0; i < users.size(); ++i) {
        if (SameText(users[i].Name, name)) {
            // The user is copied, so later changes to CurrentUserData do not reach the entry.
            cache.CurrentUserData = users[i];
            cache.CurrentUserIndex = static_cast<int>(i);
            return cache.CurrentUserIndex;
        }
    }
    return -1;
}

} // namespace wd
