#include "timer/doc_entries.h"

#include "platform/file_utils.h"
#include "platform/format.h"
#include "platform/fs_check.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/day_spans.h"
#include "timer/timer_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wd {

namespace {

std::string TodaySerialText(const TimerState &s) {
    return DaySerialText(DaySerial(s.tick.TickTime));
}

void MakeCurrent(DocCache &c, int index) {
    c.CurrentDocIndex = index;
    c.CurrentDoc = c.AllDocsArray[static_cast<size_t>(index)].Doc;
    c.DocXData.Doc = c.CurrentDoc;
}

} // namespace

std::string EntryKey(const TDocData &doc) {
    return doc.FullPath + '\n' + doc.ParentTitle + '\n' + doc.ChildTitle;
}

bool IsUnnamedEntryName(std::string_view fileName) {
    return SameText(fileName, kUnnamedDocument);
}

bool ValidDocIndex(const TimerState &s, int index) {
    return index >= 0 && index < static_cast<int>(s.cache.AllDocsArray.size());
}

TDocAndUsers &DocEntry(TimerState &s, int index) {
    return s.cache.AllDocsArray.at(static_cast<size_t>(index));
}

std::string TickFractionText(const TimerState &s) {
    return DayFractionText(Frac(s.tick.TickTime));
}

int FindWindowDocEntry(TimerState &s, const std::string &path, WindowId parentWnd, WindowId childWnd,
                       const std::string &parentTitle, const std::string &childTitle) {
    DocCache &c = s.cache;
    c.CurrentDocIndex = -1;
    if (path.empty())
        return -1;
    const int count = static_cast<int>(c.AllDocsArray.size());
    for (int i = 0; i < count; ++i) {
        const TDocData &d = c.AllDocsArray[static_cast<size_t>(i)].Doc;
        if (SameText(d.FullPath, path) && d.ParentTitle == parentTitle && d.ChildTitle == childTitle) {
            MakeCurrent(c, i);
            return i;
        }
    }
    for (int i = 0; i < count; ++i) {
        TDocData &d = c.AllDocsArray[static_cast<size_t>(i)].Doc;
        if (SameText(d.FullPath, path) && parentWnd != 0 && d.ParentWnd == parentWnd &&
            d.ChildWnd == childWnd) {
            // The same window shows the file under a changed title: the entry follows it.
            d.ParentTitle = parentTitle;
            d.ChildTitle = childTitle;
            MakeCurrent(c, i);
            return i;
        }
    }
    return -1;
}

void TakeCurrentUserValues(TimerState &s) {
    DocCache &c = s.cache;
    c.CurrentUserEditSeconds = c.CurrentUserData.EditSeconds;
    c.CurrentUserElapsedSeconds = c.CurrentUserData.ElapsedSeconds;
    c.CurrentTodaySpans = c.CurrentUserData.TodaySpans;
}

void RetireStaleTodaySpans(TimerState &s, TDocAndUsers &entry) {
    const std::string today = TodaySerialText(s);
    for (TUserData &u : entry.Users) {
        if (u.Name.empty() || u.TodaySpans.empty() || StartsWithText(u.TodaySpans, today))
            continue;
        std::string line = NormalizeDayLine(u.TodaySpans, s.common.settings.Latency);
        if (line.size() > 5) {
            u.CountedDays.push_back(line);
            entry.DayLines.push_back(s.common.settings.LinePrefix + "03?" + u.Name + line.substr(0, 5) + "=" +
                                     line.substr(5));
        }
        u.TodaySpans.clear();
    }
}

void AppendOpenSpan(TimerState &s) {
    DocCache &c = s.cache;
    if (!ValidDocIndex(s, c.CurrentDocIndex))
        return;
    TDocAndUsers &entry = DocEntry(s, c.CurrentDocIndex);
    if (c.CurrentUserIndex < 0 || c.CurrentUserIndex >= static_cast<int>(entry.Users.size()))
        return;
    RetireStaleTodaySpans(s, entry);
    TUserData &user = entry.Users[static_cast<size_t>(c.CurrentUserIndex)];
    std::string text = user.TodaySpans;
    if (text.empty()) {
        text = NewIntervalText(s.tick.TickTime);
    } else {
        std::string now = TickFractionText(s);
        const std::string open = "(" + now + "-" + now + ")|";
        // A span from now to now that is already there (the store reader opens one) is enough.
        if (!EndsWithText(text, open))
            text += open;
        text = ReplaceAll("1.0000", ".9999", text);
        text = NormalizeDayLine(text, s.common.settings.Latency);
    }
    user.TodaySpans = text;
    c.CurrentUserData.TodaySpans = text;
    c.CurrentTodaySpans = text;
}

void SetWindowValues(const TimerState &s, TDocData &doc, WindowId parentWnd, WindowId childWnd,
                     const std::string &parentTitle, const std::string &childTitle) {
    doc.ParentWnd = parentWnd;
    doc.ChildWnd = childWnd;
    doc.ParentTitle = parentTitle;
    doc.ChildTitle = childTitle;
    doc.ProcessId = s.apps.ThisProcessId;
    doc.ThreadId = s.apps.ThisThreadId;
}

namespace {

int StoreWithCurrentUser(TimerState &s, const TDocData &doc) {
    DocCache &c = s.cache;
    TUserData user;
    user.Name = s.common.CurrentUser;
    user.TodaySpans = NewIntervalText(s.tick.TickTime);
    c.CurrentDoc = doc;
    c.CurrentUserData = user;
    FindOrAddUser(c, user, s.common.CurrentUser);
    // An entry of this window that already holds stored days keeps them.
    std::vector<std::string> dayLines;
    for (const TDocAndUsers &e : c.AllDocsArray)
        if (EntryKey(e.Doc) == EntryKey(doc))
            dayLines = e.DayLines;
    int index = StoreDocEntry(c, doc, c.DocXData.Users, dayLines);
    c.CurrentDocIndex = index;
    if (index >= 0) {
        c.CurrentDoc = DocEntry(s, index).Doc;
        FindUserInDoc(c, index, s.common.CurrentUser);
    }
    return index;
}

} // namespace

void StoreNewDocEntry(TimerState &s, const std::string &path, WindowId parentWnd, WindowId childWnd,
                      const std::string &parentTitle, const std::string &childTitle) {
    TDocData doc;
    SetWindowValues(s, doc, parentWnd, childWnd, parentTitle, childTitle);
    SetDocPathFields(path, doc);
    StoreWithCurrentUser(s, doc);
}

void StoreUnnamedEntry(TimerState &s, WindowId parentWnd, WindowId childWnd, const std::string &parentTitle,
                       const std::string &childTitle) {
    s.cache.DocXData.Users.clear();
    TDocData doc;
    SetWindowValues(s, doc, parentWnd, childWnd, parentTitle, childTitle);
    doc.Folder = std::string(kUnnamedDocument);
    doc.FileName = std::string(kUnnamedDocument);
    doc.FullPath = std::string(kNoDocNamePrefix) + childTitle;
    StoreWithCurrentUser(s, doc);
}

void AddCurrentUserToEntry(TimerState &s, int index) {
    if (!ValidDocIndex(s, index))
        return;
    TUserData user;
    user.Name = s.common.CurrentUser;
    user.TodaySpans = NewIntervalText(s.tick.TickTime);
    DocEntry(s, index).Users.push_back(user);
    FindUserInDoc(s.cache, index, s.common.CurrentUser);
}

} // namespace wd
