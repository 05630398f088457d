/*
 * Finds and creates the document cache entries for the window the tick sees, and keeps the current
 * entry, user and today's spans in step. FindWindowDocEntry matches an entry by path and titles,
 * falling back to the same window handles when a title changed. The Store functions build a
 * TDocData from the window and pass it to StoreDocEntry with a new user whose today text is an
 * open span. AppendOpenSpan first retires other days' spans, then extends the current user's text
 * and writes it to the entry and both current copies.
 */
#include "timer/store/entries.h"

#include "platform/files/file_utils.h"
#include "platform/files/fs_check.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/day_spans.h"
#include "shared/settings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wd {

namespace {

// The index is not checked here; callers pass one they just found in AllDocsArray.
void MakeCurrent(DocCache &c, int index) {
    c.CurrentDocIndex = index;
    c.CurrentDoc = c.AllDocsArray[static_cast<size_t>(index)].Doc;
    c.DocXData.Doc = c.CurrentDoc;
}

} // namespace

std::string EntryKey(const TDocData &doc) {
    // StoreWithUser compares these keys to find an earlier entry of the same window.
    return doc.FullPath + '\n' + doc.ParentTitle + '\n' + doc.ChildTitle;
}

bool IsUnnamedEntryName(std::string_view fileName) {
    return SameText(fileName, kUnnamedDocument);
}

bool ValidDocIndex(const DocCache &cache, int index) {
    // Negative indexes, such as the -1 meaning no current entry, fail here.
    return index >= 0 && index < static_cast<int>(cache.AllDocsArray.size());
}

TDocAndUsers &DocEntry(DocCache &cache, int index) {
    // at() throws std::out_of_range for a bad index.
    return cache.AllDocsArray.at(static_cast<size_t>(index));
}

const TDocAndUsers &DocEntry(const DocCache &cache, int index) {
    return cache.AllDocsArray.at(static_cast<size_t>(index));
}

int FindWindowDocEntry(DocCache &c, const std::string &path, const EntryWindow &window) {
    const WindowId parentWnd = window.ParentWnd;
    const std::string &parentTitle = window.ParentTitle;
    const std::string &childTitle = window.ChildTitle;
    // Reset first, so a miss leaves no current entry.
    c.CurrentDocIndex = -1;
    if (path.empty())
        return -1;
    const int count = static_cast<int>(c.AllDocsArray.size());
    // First pass: the path by SameText, both titles exactly.
    for (int i = 0; i < count; ++i) {
        const TDocData &d = c.AllDocsArray[static_cast<size_t>(i)].Doc;
        if (SameText(d.FullPath, path) && d.ParentTitle == parentTitle && d.ChildTitle == childTitle) {
            MakeCurrent(c, i);
            return i;
        }
    }
    for (int i = 0; i < count; ++i) {
        TDocData &d = c.AllDocsArray[static_cast<size_t>(i)].Doc;
        // Needs a nonzero parent handle, since a zero one would match every entry stored without a
        // window.
        if (SameText(d.FullPath, path) && parentWnd != 0 && d.ParentWnd == parentWnd &&
            d.ChildWnd == window.ChildWnd) {
            // The same window shows the file under a changed title: the entry follows it.
            d.ParentTitle = parentTitle;
            d.ChildTitle = childTitle;
            MakeCurrent(c, i);
            return i;
        }
    }
    return -1;
}

void TakeCurrentUserValues(DocCache &c) {
    c.CurrentUserEditSeconds = c.CurrentUserData.EditSeconds;
    c.CurrentUserElapsedSeconds = c.CurrentUserData.ElapsedSeconds;
    c.CurrentTodaySpans = c.CurrentUserData.TodaySpans;
}

void RetireStaleTodaySpans(TDocAndUsers &entry, DateTime now, const Settings &settings) {
    const std::string today = DaySerialText(DaySerial(now));
    for (TUserData &u : entry.Users) {
        // Skipped: users without a name, without spans, or whose text already starts with today's
        // day serial.
        if (u.Name.empty() || u.TodaySpans.empty() || StartsWithText(u.TodaySpans, today))
            continue;
        std::string line = NormalizeDayLine(u.TodaySpans, settings.Latency);
        // The line is split after its first five characters, giving prefix + "03?" + user + those
        // five + "=" + the rest; a line of five characters or fewer is not stored.
        if (line.size() > 5) {
            u.CountedDays.push_back(line);
            entry.DayLines.push_back(settings.LinePrefix + "03?" + u.Name + line.substr(0, 5) + "=" +
                                     line.substr(5));
        }
        // Cleared even when nothing was stored, so a short line is dropped.
        u.TodaySpans.clear();
    }
}

void AppendOpenSpan(DocCache &c, DateTime now, const Settings &settings) {
    if (!ValidDocIndex(c, c.CurrentDocIndex))
        return;
    TDocAndUsers &entry = DocEntry(c, c.CurrentDocIndex);
    if (c.CurrentUserIndex < 0 || c.CurrentUserIndex >= static_cast<int>(entry.Users.size()))
        return;
    // Retiring first empties a current user's text that belongs to an earlier day, so the check
    // below starts a fresh line for today.
    RetireStaleTodaySpans(entry, now, settings);
    TUserData &user = entry.Users[static_cast<size_t>(c.CurrentUserIndex)];
    std::string text = user.TodaySpans;
    if (text.empty()) {
        text = NewIntervalText(now);
    } else {
        const std::string fraction = DayFractionText(Frac(now));
        // The open span starts and ends at now's time of day, written as "(f-f)|".
        const std::string open = "(" + fraction + "-" + fraction + ")|";
        // A span from now to now that is already there (the store reader opens one) is enough.
        if (!EndsWithText(text, open))
            text += open;
        // A fraction written as 1.0000 becomes .9999, keeping every span inside its own day.
        text = ReplaceAll("1.0000", ".9999", text);
        text = NormalizeDayLine(text, settings.Latency);
    }
    // Written to the entry, CurrentUserData and CurrentTodaySpans so all three agree.
    user.TodaySpans = text;
    c.CurrentUserData.TodaySpans = text;
    c.CurrentTodaySpans = text;
}

void SetWindowValues(TDocData &doc, const EntryWindow &window) {
    doc.ParentWnd = window.ParentWnd;
    doc.ChildWnd = window.ChildWnd;
    doc.ParentTitle = window.ParentTitle;
    doc.ChildTitle = window.ChildTitle;
    doc.ProcessId = window.ProcessId;
    doc.ThreadId = window.ThreadId;
}

namespace {

TUserData NewUser(std::string_view name, DateTime now) {
    TUserData user;
    user.Name = std::string(name);
    // A new user starts with an open span at now; its totals keep the TUserData defaults.
    user.TodaySpans = NewIntervalText(now);
    return user;
}

int StoreWithUser(DocCache &c, const TDocData &doc, std::string_view userName, DateTime now) {
    TUserData user = NewUser(userName, now);
    c.CurrentDoc = doc;
    c.CurrentUserData = user;
    FindOrAddUser(c, user, userName);
    // An entry of this window that already holds stored days keeps them.
    std::vector<std::string> dayLines;
    // If several entries share the key, the last one's day lines are kept and passed to
    // StoreDocEntry with DocXData's users.
    for (const TDocAndUsers &e : c.AllDocsArray)
        if (EntryKey(e.Doc) == EntryKey(doc))
            dayLines = e.DayLines;
    int index = StoreDocEntry(c, doc, c.DocXData.Users, dayLines);
    // A negative index is kept as CurrentDocIndex, and the current doc and user stay as set above.
    c.CurrentDocIndex = index;
    if (index >= 0) {
        c.CurrentDoc = DocEntry(c, index).Doc;
        FindUserInDoc(c, index, userName);
    }
    return index;
}

} // namespace

void StoreNewDocEntry(DocCache &cache, const std::string &path, const EntryWindow &window,
                      std::string_view user, DateTime now) {
    TDocData doc;
    SetWindowValues(doc, window);
    SetDocPathFields(path, doc);
    StoreWithUser(cache, doc, user, now);
}

void StoreUnnamedEntry(DocCache &cache, const EntryWindow &window, std::string_view user, DateTime now) {
    // Users left in DocXData from an earlier entry are cleared, since StoreWithUser passes
    // DocXData's users to StoreDocEntry.
    cache.DocXData.Users.clear();
    TDocData doc;
    SetWindowValues(doc, window);
    doc.Folder = std::string(kUnnamedDocument);
    doc.FileName = std::string(kUnnamedDocument);
    // The no-name prefix followed by the child title, so each differently titled window gets its
    // own key.
    doc.FullPath = std::string(kNoDocNamePrefix) + window.ChildTitle;
    StoreWithUser(cache, doc, user, now);
}

void AddCurrentUserToEntry(DocCache &cache, int index, std::string_view user, DateTime now) {
    if (!ValidDocIndex(cache, index))
        return;
    // Appends without looking for the name first, so it suits only an entry that lacks the user.
    DocEntry(cache, index).Users.push_back(NewUser(user, now));
    FindUserInDoc(cache, index, user);
}

} // namespace wd
