#include "timer/documents/identification.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "timer/front/title_paths.h"
#include "timer/recent/matched_files.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"
#include "timer/store/sync.h"

#include <exception>

namespace wd {

namespace {

std::string NoDocName(const std::string &childTitle) {
    return std::string(kNoDocNamePrefix) + childTitle;
}

std::string FileNameOf(std::string_view path) {
    return ExtractFileName(path);
}

// A file-less entry that just got its file takes over the entry its store was read into (the
// other users' time and the stored days), which then leaves the cache: two entries of one file in
// one window would each write the store without the other's user. The new index of the entry.
int TakeOverReadEntry(DocCache &c, int index, int readIndex, std::string_view user) {
    if (readIndex == index || !ValidDocIndex(c, readIndex) ||
        !SameText(DocEntry(c, readIndex).Doc.FullPath, DocEntry(c, index).Doc.FullPath))
        return index;
    TDocAndUsers read = DocEntry(c, readIndex);
    TDocAndUsers &entry = DocEntry(c, index);
    for (const TUserData &u : read.Users)
        if (!u.Name.empty() && !SameText(u.Name, user))
            entry.Users.push_back(u);
    for (const std::string &line : read.DayLines)
        if (!line.empty())
            entry.DayLines.push_back(line);
    entry.EditSeconds = AddSeconds(entry.EditSeconds, read.EditSeconds);
    entry.ElapsedSeconds = AddSeconds(entry.ElapsedSeconds, read.ElapsedSeconds);
    entry.Doc.ModifiedDate = read.Doc.ModifiedDate;
    entry.Doc.DocLastChecksum = read.Doc.DocLastChecksum;
    const int last = static_cast<int>(c.AllDocsArray.size()) - 1;
    RemoveDocEntry(c, readIndex);
    return index == last ? readIndex : index; // the last entry moves into the freed place
}

// The file of that name the window shows, as the evidence points at it; the window's own entry of
// a file of that name (unless a source just named this file for it) ranks after what the program
// read or noted since. Empty, with the reason logged, when it points at none or at several.
std::string EvidentFile(TimerState &s, const EntryWindow &window, const std::string &path) {
    const std::string name = FileNameOf(path);
    const bool named = s.tick.FileAdded && SameText(path, s.tick.SkimmedPath);
    std::string own;
    for (const TDocAndUsers &e : s.cache.AllDocsArray)
        if (!named && own.empty() && e.Doc.ParentWnd == window.ParentWnd &&
            e.Doc.ChildWnd == window.ChildWnd && e.Doc.ParentTitle == window.ParentTitle &&
            e.Doc.ChildTitle == window.ChildTitle && SameText(e.Doc.FileName, name))
            own = e.Doc.FullPath;
    SameNameChoice choice =
        s.services.recent->ChooseSameName(RecentViewOf(s), s.records.RecentDocsList, path, own);
    if (choice.Path.empty())
        Log(s, "Unnamed Document: " + choice.Why);
    return choice.Path;
}

} // namespace

std::string TakeFileNameInTitle(TimerState &s, const std::string &title, const std::string &tag) {
    TitleFile file = FileNameInTitle(s, title, tag);
    if (file.TakeAsUnderCur)
        s.tick.FileNameUnderCur = file.Path;
    return file.Path;
}

EntryWindow FrontWindow(const TickFront &tick, const RunningAppsState &apps) {
    return EntryWindow{tick.ThisParentWnd,  tick.ThisChildWnd,  tick.ThisParentTitle,
                       tick.ThisChildTitle, apps.ThisProcessId, apps.ThisThreadId};
}

TitleFile FileNameInTitle(TimerState &s, const std::string &title, const std::string &tag) {
    if (title.empty())
        return {};
    bool takeAsUnderCur = false;
    const std::string t = LowerCase(title);
    const StringList &exts = s.common.ExtensionList;
    const std::vector<std::string> &entries = s.records.RecentDocsList.Lines();
    std::string result;
    std::string label;
    try {
        auto hit = FindExtensionHit(exts, t);
        // A path spelled out in the title names the file itself: it comes before any entry whose
        // path or name merely occurs in the title (another folder's file of the same name).
        if (hit) {
            if (auto path = DrivePathInTitle(title, *hit)) {
                result = *path;
                label = "A***";
            } else if (auto unc = NetworkPathInTitle(title, *hit)) {
                result = *unc;
                label = "B***";
            }
        }
        for (size_t i = 0; result.empty() && i < entries.size(); ++i) { // New A***
            if (!entries[i].empty() && ContainsText(t, entries[i])) {
                result = entries[i];
                label = "New A***";
            }
        }
        if (result.empty()) { // New B***: the longest file name that the title holds
            size_t best = 0;
            for (const std::string &entry : entries) {
                std::string name = FileNameOf(entry);
                if (!name.empty() && name.size() > best && ContainsText(t, name)) {
                    best = name.size();
                    result = entry;
                    label = "New B***";
                }
            }
            // A name alone: the file of that name the program in front names itself wins.
            if (!result.empty())
                result = PreferSameName(result, s.services.recent->PreferredFiles(RecentViewOf(s)));
        }
        if (result.empty() && !hit) {
            for (const std::string &entry : entries) { // E***
                std::string stem = ChangeFileExt(entry, "");
                if (!stem.empty() && ContainsText(t, stem)) {
                    result = entry;
                    label = "E***";
                    break;
                }
            }
            if (result.empty() && (!s.tick.ExtensionsShownInTitles || s.apps.ThisAppName == "123D.exe")) {
                for (const std::string &entry : entries) { // F***
                    std::string base = DocBaseName(exts, entry);
                    if (base.size() > 3 && ContainsText(t, base)) {
                        result = entry;
                        label = "F***";
                        break;
                    }
                }
            }
        }
        // An entry whose lower-case form is in the title needs no search of its own: the first
        // search above already compares ignoring case.
        if (result.empty()) {
            StringList candidates(true);
            for (const std::string &entry : entries) {
                std::string base = DocBaseName(exts, entry);
                bool take = (!hit && ContainsText(entry, t)) ||
                            (!hit && !base.empty() && ContainsText(t, base)) ||
                            (s.tick.ExtensionsShownInTitles && ContainsText(t, FileNameOf(entry)));
                if (take)
                    candidates.Add(entry);
            }
            std::string best;
            size_t bestLen = 0;
            for (const std::string &c : candidates.Lines()) {
                size_t len = hit ? FileNameOf(c).size() : DocBaseName(exts, c).size();
                if (best.empty() || len > bestLen) {
                    best = c;
                    bestLen = len;
                }
            }
            // The skim's report reaches the tick before its FileAdded is read below.
            RecentSkim skim = s.services.recent->GetRecentDocsList(
                RecentViewOf(s), s.records.RecentDocsList, !best.empty() ? best : t,
                !best.empty() ? "FileNameInTitle - A" : "FileNameInTitle - B");
            ApplyRecentReport(s.tick, skim.Report);
            result = skim.Path;
            label = !best.empty() ? "G***" : "H***";
            takeAsUnderCur = s.tick.FileAdded && !result.empty();
        }
        if (result.empty() && !s.tick.SkimmedPath.empty() &&
            ContainsText(t, DocBaseName(exts, s.tick.SkimmedPath))) {
            result = s.tick.SkimmedPath;
            takeAsUnderCur = true;
            label = "I***";
        }
        DocCache &c = s.cache;
        // The entry of this file in this window: one file in two windows has two entries.
        int found = FindWindowDocEntry(c, result, FrontWindow(s.tick, s.apps));
        if (found >= 0) {
            result = c.AllDocsArray[static_cast<size_t>(found)].Doc.FullPath;
            label = "Loc " + label + "_2";
        } else if (ValidDocIndex(s.cache, s.cache.PreviousDocIndex)) {
            const TDocData &prev = c.AllDocsArray[static_cast<size_t>(s.cache.PreviousDocIndex)].Doc;
            if (prev.ParentTitle == t && prev.FullPath == NoDocName(s.tick.ThisChildTitle) &&
                s.services.desktop->TopLevelWindowWithTitleExists(t)) {
                c.CurrentDocIndex = s.cache.PreviousDocIndex;
                FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
            }
        }
    } catch (const std::exception &) {
        // The search ends with what it found.
    }
    Log(s, "<<< Find FileNameInTitle <" + t + "> " + tag + " " + label + " - " + result + " >>>> ");
    return {result, takeAsUnderCur};
}

int IsAuxiliaryCadWindow(DocCache &c, const EntryWindow &front, const std::string &currentUser) {
    const std::string &child = front.ChildTitle;
    const std::string &parent = front.ParentTitle;
    bool auxiliary = child == "mounttam" || child == "headlands" || child == "marin" ||
                     child == "command line" || parent == "autocad text window" || parent == "aerial view" ||
                     (ContainsText(parent, "dwg trueview") && ContainsText(parent, "text window"));
    if (!auxiliary || !ValidDocIndex(c, c.PreviousDocIndex))
        return -1;
    if (c.AllDocsArray[static_cast<size_t>(c.PreviousDocIndex)].Doc.ProcessId != front.ProcessId)
        return -1;
    c.CurrentDocIndex = c.PreviousDocIndex;
    FindUserInDoc(c, c.CurrentDocIndex, currentUser);
    return c.PreviousDocIndex;
}

int FindInArray(DocCache &c, const FrontLookup &lookup, WindowId parentWnd, WindowId childWnd,
                const std::string &fileName, const std::string &parentTitle, const std::string &childTitle,
                const std::string &tag) {
    const EntryWindow &front = lookup.front;
    try {
        auto &docs = c.AllDocsArray;
        const int count = static_cast<int>(docs.size());
        auto doc = [&](int i) -> const TDocData & { return docs[static_cast<size_t>(i)].Doc; };
        auto sameProcess = [&](int i) { return doc(i).ProcessId == front.ProcessId; };
        auto scan = [&](auto pred) {
            for (int i = count - 1; i >= 0; --i)
                if (pred(i))
                    return i;
            return -1;
        };
        const std::string lowerName = LowerCase(fileName);
        auto keepsFile = [&](int i) {
            return ValidDocIndex(c, i) && sameProcess(i) && ContainsText(lowerName, doc(i).FileName);
        };
        int hit = -1;
        std::string rule;
        if (!childTitle.empty())
            hit = scan([&](int i) { return sameProcess(i) && doc(i).ChildWnd == childWnd; }), rule = "1";
        if (hit < 0 && !parentTitle.empty())
            hit = scan([&](int i) {
                return sameProcess(i) && doc(i).ParentTitle == parentTitle && doc(i).ParentWnd == parentWnd &&
                       doc(i).ChildWnd == front.ChildWnd;
            }),
            rule = "2";
        if (hit < 0 && keepsFile(c.CurrentDocIndex))
            hit = c.CurrentDocIndex, rule = "3";
        if (hit < 0 && keepsFile(c.PreviousDocIndex))
            hit = c.PreviousDocIndex, rule = "4";
        if (hit < 0 && !childTitle.empty())
            hit = scan([&](int i) {
                return ContainsText(doc(i).ChildTitle, childTitle) && doc(i).ChildWnd == front.ChildWnd;
            }),
            rule = "5";
        if (hit < 0)
            hit = scan([&](int i) {
                return !doc(i).ChildTitle.empty() && doc(i).ParentTitle == parentTitle &&
                       doc(i).ChildTitle == childTitle;
            }),
            rule = "6";
        if (hit < 0 && childWnd != 0) {
            WindowId parentOfChild = lookup.desktop.Parent(childWnd);
            hit = scan([&](int i) { return doc(i).ChildWnd == parentOfChild; }), rule = "7";
        }
        if (hit >= 0) {
            c.CurrentDocIndex = hit;
            lookup.log.AppendLogLine("FindInArray " + tag + " rule " + rule +
                                     " - Index = " + std::to_string(hit));
        }
        if (!ValidDocIndex(c, c.CurrentDocIndex))
            return -1;
        const TDocAndUsers &entry = docs[static_cast<size_t>(c.CurrentDocIndex)];
        c.CurrentDocEditSeconds = entry.EditSeconds;
        c.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
        if (FindUserInDoc(c, c.CurrentDocIndex, lookup.currentUser) >= 0) {
            c.CurrentUserEditSeconds = c.CurrentUserData.EditSeconds;
            c.CurrentUserElapsedSeconds = c.CurrentUserData.ElapsedSeconds;
        }
        c.PreviousDocIndex = c.CurrentDocIndex;
        return c.CurrentDocIndex;
    } catch (const std::exception &) {
        return -1;
    }
}

DocAssignment AssignDoc(TimerState &s, const EntryWindow &window, const std::string &found) {
    // A file found by its name alone is charged only when the evidence points at one of that name.
    const std::string path = found.empty() ? found : EvidentFile(s, window, found);
    if (path.empty() && !found.empty())
        return AssignNoDoc(s, window);
    DocCache &c = s.cache;
    const std::string &user = s.common.CurrentUser;
    const DateTime now = s.tick.TickTime;
    const Settings &settings = s.common.settings;
    const std::string &parentTitle = window.ParentTitle;
    DocAssignment result;
    try {
        c.CurrentUserEditSeconds = 0;
        c.CurrentUserElapsedSeconds = 0;
        c.CurrentTodaySpans.clear();
        c.CurrentUserData.TodaySpans.clear();
        // The entry of this file in this window (one file in two windows gives two entries).
        const bool ownEntry = FindWindowDocEntry(c, path, window) >= 0;
        if (ownEntry && FindUserInDoc(c, c.CurrentDocIndex, user) >= 0) {
            TakeCurrentUserValues(c);
            AppendOpenSpan(c, now, settings);
        } else if (ownEntry) {
            // The timer counts under another name since ("Perform Task As"): the entry keeps what
            // the name before counted (made again from the store, it lost it), and this name
            // counts beside it; its write adds both to the stored totals.
            AddCurrentUserToEntry(c, c.CurrentDocIndex, user, now);
            TakeCurrentUserValues(c);
        }
        int readIndex = -1; // the entry the store was read into
        bool readOffTick = false;
        bool added = false;
        if (c.CurrentDocIndex < 0 || c.CurrentUserIndex < 0) {
            c.CurrentDocEditSeconds = 0;
            c.CurrentDocElapsedSeconds = 0;
            // A large store is read on the store thread; the entry counts from zero until it comes.
            // One that cannot be reached is not read: the entry counts from zero all along.
            const TickRead read = ReadStoreOnTick(s, path);
            readOffTick = read == TickRead::OffTick;
            // The new entry is built from the users of the store read last: unread, it has none
            // but this user (another drawing's users would bring their totals and spans along).
            if (readOffTick || read == TickRead::Unreachable)
                c.DocXData.Users.clear();
            if (read == TickRead::Read && ValidDocIndex(s.cache, c.CurrentDocIndex)) {
                readIndex = c.CurrentDocIndex;
                SetWindowValues(c.CurrentDoc, window);
                SetEntryDoc(c, c.CurrentDocIndex, c.CurrentDoc);
                if (FindUserInDoc(c, c.CurrentDocIndex, user) >= 0) {
                    TakeCurrentUserValues(c);
                    AppendOpenSpan(c, now, settings);
                }
            }
        }
        if (c.CurrentDocIndex < 0 || c.CurrentUserIndex < 0) {
            Log(s, "TestMyFileExists J");
            // A title is taken as a path only when it is an absolute one.
            const bool titleIsFile = StartsWithText(parentTitle, "/") && MayBeReadableFile(parentTitle);
            std::string file = MayBeReadableFile(path) ? path : titleIsFile ? parentTitle : "";
            if (!file.empty()) {
                // Only this window's own file-less entry gets its file: another window's seconds
                // are not this document's, nor those of another document child of the window
                // (FreeCAD's start page before a document view).
                if (ValidDocIndex(s.cache, s.cache.PreviousDocIndex) &&
                    IsUnnamedEntryName(DocEntry(s.cache, s.cache.PreviousDocIndex).Doc.FileName) &&
                    DocEntry(s.cache, s.cache.PreviousDocIndex).Doc.ParentWnd == window.ParentWnd &&
                    DocEntry(s.cache, s.cache.PreviousDocIndex).Doc.ChildWnd == window.ChildWnd) {
                    TDocAndUsers &entry = c.AllDocsArray[static_cast<size_t>(s.cache.PreviousDocIndex)];
                    entry.Doc.ParentTitle = window.ParentTitle;
                    entry.Doc.ChildTitle = window.ChildTitle;
                    SetDocPathFields(file, entry.Doc);
                    const int index = TakeOverReadEntry(c, s.cache.PreviousDocIndex, readIndex, user);
                    s.cache.PreviousDocIndex = index;
                    c.CurrentDocIndex = index;
                    c.CurrentDoc = DocEntry(s.cache, index).Doc;
                    FindUserInDoc(c, c.CurrentDocIndex, user);
                } else {
                    StoreNewDocEntry(c, file, window, user, now);
                    result.FileAdded = true;
                }
                added = true;
            }
        }
        if (added && readOffTick)
            QueueStoreRead(s, c.CurrentDocIndex);
    } catch (const std::exception &) {
        // The remaining steps are skipped; the entry found so far stays current.
    }
    try {
        if (ValidDocIndex(s.cache, c.CurrentDocIndex)) {
            TDocAndUsers &entry = c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)];
            entry.LastUser = user;
            c.CurrentDocEditSeconds = entry.EditSeconds;
            c.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
            result.CurrentDocument = entry.Doc.FullPath;
            s.cache.PreviousDocIndex = c.CurrentDocIndex;
        }
    } catch (const std::exception &) {
        c.CurrentDocIndex = -1;
    }
    return result;
}

bool DropEntryMixedWithSameName(TimerState &s) {
    DocCache &c = s.cache;
    if (!ValidDocIndex(c, c.CurrentDocIndex))
        return false;
    const std::string path = DocEntry(c, c.CurrentDocIndex).Doc.FullPath;
    const std::string why = s.services.recent->MixedWithSameName(RecentViewOf(s), path);
    if (why.empty())
        return false;
    Log(s, "Unnamed Document: " + why);
    if (!DroppedEntry(WriteAndDropEntry(s, c.CurrentDocIndex)))
        return false;
    c.CurrentDocIndex = -1;
    c.PreviousDocIndex = -1;
    c.CurrentUserIndex = -1;
    s.tick.CurrentDocument.clear();
    s.tick.FileNameUnderCur.clear();
    s.tick.FileAdded = false;
    s.tick.SkimmedPath.clear();
    return true;
}

DocAssignment AssignNoDoc(TimerState &s, const EntryWindow &window) {
    DocCache &c = s.cache;
    const std::string &user = s.common.CurrentUser;
    const DateTime now = s.tick.TickTime;
    DocAssignment result;
    try {
        c.CurrentTodaySpans.clear();
        c.CurrentUserData.TodaySpans.clear();
        c.CurrentDocEditSeconds = c.CurrentDocElapsedSeconds = 0;
        c.CurrentUserEditSeconds = c.CurrentUserElapsedSeconds = 0;
        const FrontLookup lookup{FrontWindow(s.tick, s.apps), user, *s.services.desktop, s.common.log};
        if (FindInArray(c, lookup, s.tick.ThisParentWnd, s.tick.ThisChildWnd, "", window.ParentTitle,
                        window.ChildTitle, "<In AssignNoDoc>") >= 0 &&
            FindUserInDoc(c, c.CurrentDocIndex, user) >= 0) {
            TakeCurrentUserValues(c);
            AppendOpenSpan(c, now, s.common.settings);
        }
        if (c.CurrentDocIndex < 0 || c.CurrentUserIndex < 0)
            StoreUnnamedEntry(c, window, user, now);
        if (ValidDocIndex(s.cache, c.CurrentDocIndex) && c.CurrentUserIndex < 0)
            AddCurrentUserToEntry(c, c.CurrentDocIndex, user, now);
        if (ValidDocIndex(s.cache, c.CurrentDocIndex)) {
            TDocAndUsers &entry = c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)];
            c.CurrentDocEditSeconds = entry.EditSeconds;
            c.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
            if (c.CurrentUserIndex >= 0)
                TakeCurrentUserValues(c);
            result.CurrentDocument = entry.Doc.FullPath;
            s.cache.PreviousDocIndex = c.CurrentDocIndex;
        }
    } catch (const std::exception &) {
        // Silent, as every identification step.
    }
    return result;
}

} // namespace wd
