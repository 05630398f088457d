// DetectActiveDocument and GetActiveMdiChild: from the window in front to the current document.
#include "timer/counting/tick.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/session/working_set.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "shared/enum_stuff.h"
#include "timer/counting/accounting.h"
#include "timer/counting/outages.h"
#include "timer/counting/session.h"
#include "timer/documents/identification.h"
#include "timer/front/neighbours.h"
#include "timer/front/running_apps.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"
#include "timer/store/sync.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace wd {

namespace {

TWindowList ChildrenOf(Desktop &desktop, WindowId w) {
    TWindowList list;
    if (w != 0)
        GetChildWindowList(desktop, w, list);
    return list;
}

bool HasWatchedExtension(const StringList &extensions, std::string_view text) {
    return FindWatchedExtension(extensions, text) >= 0;
}

// The window in front's document child for this tick.
WindowId ActiveMdiChild(Desktop &desktop, const TickFront &tick, const StringList &extensions) {
    return GetActiveMdiChild(desktop, tick, extensions, tick.ThisParentWnd);
}

// The tick takes what an assignment found: the current document and a file added.
void TakeAssignment(TickFront &tick, const DocAssignment &assignment) {
    if (assignment.CurrentDocument)
        tick.CurrentDocument = *assignment.CurrentDocument;
    if (assignment.FileAdded)
        tick.FileAdded = true;
}

// One log entry: the heading, then the values of the assignment, each on its own line.
void LogAssignment(DiagnosticLog &log, const DocCache &cache, const TickFront &tick,
                   const std::string &heading, bool withDocument) {
    std::string text = heading;
    text += "\r\n    Document Index in Array = " + std::to_string(cache.CurrentDocIndex);
    if (withDocument)
        text += "\r\n    CurrentDocument = " + tick.CurrentDocument;
    text += "\r\n    FileNameUnderCur = " + tick.FileNameUnderCur;
    text += "\r\n    FileNameInChild = " + tick.FileNameInChild;
    text += "\r\n    FileNameInParent = " + tick.FileNameInParent;
    text += "\r\n    ThisParentTitle = " + tick.ThisParentTitle;
    text += "\r\n    ThisChildTitle = " + tick.ThisChildTitle + "\r\n";
    log.AppendLogLine(text);
}

// The last steps of an assignment: file date, previous index, current user and checksum, then
// memory given back. True when a document is current.
bool CompleteAssignment(DocCache &c, const TickFront &tick, const std::string &currentUser,
                        DiagnosticLog &log, const char *checksumTag) {
    const bool current = ValidDocIndex(c, c.CurrentDocIndex);
    if (current) {
        TDocData &doc = DocEntry(c, c.CurrentDocIndex).Doc;
        c.PreviousDocIndex = c.CurrentDocIndex;
        FindUserInDoc(c, c.CurrentDocIndex, currentUser);
        // Within the time limit of a served mount: one that does not answer leaves both as they were.
        const std::string path = tick.CurrentDocument;
        auto asked = std::make_shared<std::pair<DateTime, uint32_t>>(doc.ModifiedDate, 0);
        if (CallOnPathWithin(path, [asked, path] {
                if (asked->first == 0)
                    asked->first = GetFileModifiedDate(path);
                asked->second = GetCheckSum(path);
            })) {
            doc.ModifiedDate = asked->first;
            const uint32_t old = std::exchange(doc.DocLastChecksum, asked->second);
            if (old != 0 && old != asked->second)
                log.AppendLogLine(std::string(">>> Checksum ") + checksumTag + " - Updated");
        }
    }
    TrimWorkingSet();
    return current;
}

// The previous document becomes current again (its windows came back to the front).
void Reassign(DocCache &cache, TickFront &tick, DiagnosticLog &log, const char *tag) {
    log.AppendLogLine(tag);
    const TDocAndUsers &prev = DocEntry(cache, cache.PreviousDocIndex);
    tick.FileNameUnderCur = prev.Doc.FullPath;
    tick.CurrentDocument = prev.Doc.FullPath;
    cache.CurrentDocIndex = cache.PreviousDocIndex;
}

void SetChildFromList(TickFront &tick, const TWindowEntry &child) {
    tick.ThisChildWnd = child.Wnd;
    tick.ThisChildTitleShown = child.Text;
    tick.ThisChildTitle = LowerCase(child.Text);
}

// The skims of the two titles, from a clean slate of FileAdded and SkimmedPath.
void SkimRecentSources(RecentSources &recent, TickFront &tick, const RunningAppsState &apps,
                       CommonState &common, StringList &recentDocs, const char *parentTag,
                       const char *childTag) {
    const RecentView view{tick, apps, common.ExtensionList, common.log};
    tick.SkimmedPath.clear();
    tick.FileAdded = false;
    RecentSkim parent = recent.GetRecentDocsList(view, recentDocs, tick.ThisParentTitle, parentTag);
    ApplyRecentReport(tick, parent.Report);
    tick.FileNameUnderCur = parent.Path;
    // The child title's skim tells only through FileAdded and SkimmedPath.
    if (!tick.FileAdded)
        ApplyRecentReport(tick,
                          recent.GetRecentDocsList(view, recentDocs, tick.ThisChildTitle, childTag).Report);
}

// Between ticks the recent-document watch found the file of the window in front (a file opened
// through the program's dialog, or an "Unnamed Document" whose file a list now names). While
// that window stays in front with another document, it is identified again with that file;
// otherwise it would keep its first document as long as its title stays the same.
void TakeWatchedFile(TickFront &tick, DocCache &c, DiagnosticLog &log) {
    const WindowId found = std::exchange(tick.RecentWatchWnd, 0);
    if (found == 0 || found != tick.ThisParentWnd || !tick.FileAdded || tick.SkimmedPath.empty() ||
        c.CurrentDocIndex < 0 || c.CurrentDocIndex != c.PreviousDocIndex ||
        !ValidDocIndex(c, c.CurrentDocIndex))
        return;
    if (SameText(DocEntry(c, c.CurrentDocIndex).Doc.FullPath, tick.SkimmedPath))
        return;
    log.AppendLogLine("Recent-document watch >>>> " + tick.SkimmedPath + " in " + tick.ThisParentTitle);
    c.CurrentDocIndex = -1;
    tick.CurrentDocument = tick.SkimmedPath;
    tick.FileNameUnderCur = tick.SkimmedPath;
}

// What the check of the window in front tells the tick: whether it goes on, and whether the
// current document is no longer the one in front (the caller clears CurrentDocIndex).
struct ForegroundCheck {
    bool Continue = true;
    bool CurrentDocLeft = false;
};

// The window in front and its document child, with their titles.
ForegroundCheck CheckForegroundAndChild(TickFront &tick, const DocCache &c, const RunningAppsState &apps,
                                        Desktop &desktop, const StringList &extensions, DiagnosticLog &log) {
    ForegroundCheck check;
    WindowId foreground = desktop.ForegroundWindow();
    if (c.AllDocsArray.empty() || !desktop.TopLevelWindowWithTitleExists(tick.ThisParentTitle) ||
        foreground != tick.ThisParentWnd) {
        check.CurrentDocLeft = true;
        if (tick.ThisParentWnd != 0 && desktop.Parent(foreground) == tick.ThisParentWnd) {
            tick.ThisParentWnd = foreground; // a window of the document window: titles stay
        } else {
            tick.ThisParentWnd = foreground;
            if (ValidDocIndex(c, c.PreviousDocIndex)) {
                const TDocData &prev = DocEntry(c, c.PreviousDocIndex).Doc;
                if (prev.ProcessId == apps.ThisProcessId && prev.ParentWnd != 0 &&
                    desktop.Parent(tick.ThisParentWnd) == prev.ParentWnd) {
                    check.Continue = false; // a dialog of the previous document's window
                    return check;
                }
            }
            tick.ThisParentTitle.clear();
            tick.ThisParentTitleShown.clear();
            // The child title was the old window's: kept, it would hide the new window's child.
            tick.ThisChildTitle.clear();
            tick.ThisChildTitleShown.clear();
            tick.FileNameInParent.clear();
            tick.FileNameUnderCur.clear();
            TWindowList windows;
            GetWindowList(desktop, apps.ThisProcessId, apps.ThisThreadId, false, windows);
            for (const TWindowEntry &w : windows) {
                if (w.Wnd == tick.ThisParentWnd) {
                    tick.ThisParentTitleShown = w.Text;
                    tick.ThisParentTitle = LowerCase(w.Text);
                    break;
                }
            }
            log.AppendLogLine("");
            log.AppendLogLine(">>> Foreground Window Changed - Title = " + tick.ThisParentTitle);
        }
    }
    if (ActiveMdiChild(desktop, tick, extensions) == tick.ThisChildWnd)
        return check;
    tick.ThisChildTitle.clear();
    tick.ThisChildTitleShown.clear();
    tick.FileNameInChild.clear();
    tick.FileNameUnderCur.clear();
    // Asked again without the old child title, which may have hidden the new top window.
    tick.ThisChildWnd = ActiveMdiChild(desktop, tick, extensions);
    TWindowList children = ChildrenOf(desktop, tick.ThisParentWnd);
    bool taken = false;
    for (const TWindowEntry &child : children) {
        std::string text = Trim(child.Text);
        if (text.empty() || !ContainsText(tick.ThisParentTitle, LowerCase(text)))
            continue;
        if (!desktop.TopLevelWindowWithTitleExists(tick.ThisParentTitle)) {
            check.Continue = false;
            return check;
        }
        if (!tick.FileNameInParent.empty()) {
            log.AppendLogLine("  >>> Focused Child Window Changed AAA");
            SetChildFromList(tick, child);
            taken = true;
        }
        break;
    }
    if (!taken) {
        for (const TWindowEntry &child : children) {
            if (child.Wnd == tick.ThisChildWnd) {
                log.AppendLogLine("  >>> Focused Child Window Changed BBB");
                SetChildFromList(tick, child);
                break;
            }
        }
    }
    if (!tick.ThisChildTitle.empty()) {
        check.CurrentDocLeft = true;
        log.AppendLogLine(">>> Focused Child Window Changed - Title = " + tick.ThisChildTitle);
    }
    return check;
}

// The first search: the recent-document store and list know the document. True ends the tick.
bool FirstSearch(TimerState &s) {
    RecentSources &recent = *s.services.recent;
    s.tick.CurrentDocument.clear();
    RecentFind found =
        recent.Find(RecentViewOf(s), s.records.RecentDocsList, s.tick.FileNameUnderCur, "Main Assignment");
    ApplyRecentReport(s.tick, found.Report);
    s.tick.CurrentDocument = found.Path;
    if (!found.Found) {
        s.tick.CurrentDocument.clear();
        found = recent.FindInRecentDocsList(
            RecentViewOf(s), s.records.RecentDocsList, s.tick.FileNameUnderCur, "Loc A",
            [&s] { return TakeFileNameInTitle(s, s.tick.FileNameUnderCur, "FindInRecentDocsList"); });
        ApplyRecentReport(s.tick, found.Report);
        s.tick.CurrentDocument = found.Path;
    }
    if (!found.Found)
        return false;
    std::string base = DocBaseName(s.common.ExtensionList, s.tick.FileNameUnderCur);
    if (ContainsText(s.tick.ThisParentTitle, base) || ContainsText(s.tick.ThisChildTitle, base)) {
        TakeAssignment(s.tick, AssignDoc(s, FrontWindow(s.tick, s.apps), s.tick.CurrentDocument));
        LogAssignment(s.common.log, s.cache, s.tick, "<<< Assigning Doc Main Loc - AAA", true);
    }
    return CompleteAssignment(s.cache, s.tick, s.common.CurrentUser, s.common.log, "A");
}

// The second search: the titles, the previous document, the recent sources, else a file-less entry.
void SecondSearch(TimerState &s) {
    DocCache &c = s.cache;
    Desktop &desktop = *s.services.desktop;
    RecentSources &recent = *s.services.recent;
    const StringList &exts = s.common.ExtensionList;
    auto previous = [&]() -> const TDocData * {
        return ValidDocIndex(s.cache, s.cache.PreviousDocIndex)
                   ? &DocEntry(s.cache, s.cache.PreviousDocIndex).Doc
                   : nullptr;
    };

    // A file-less window whose title changed may name a file now (a drawing opened in it).
    if (const TDocData *prev = previous();
        prev && prev->ParentWnd == s.tick.ThisParentWnd && prev->ChildWnd == s.tick.ThisChildWnd &&
        !(IsUnnamedEntryName(prev->FileName) && prev->ParentTitle != s.tick.ThisParentTitle)) {
        Reassign(s.cache, s.tick, s.common.log, "Reassign Window - A");
        return;
    }
    if (!s.tick.FileNameUnderCur.empty()) {
        const RecentSkim skim = recent.GetRecentDocsList(RecentViewOf(s), s.records.RecentDocsList,
                                                         s.tick.FileNameUnderCur, "FileNameUnderCur - C");
        ApplyRecentReport(s.tick, skim.Report);
    }
    s.tick.FileNameUnderCur =
        !s.tick.FileNameInChild.empty() ? s.tick.FileNameInChild : s.tick.FileNameInParent;
    if (s.tick.FileNameUnderCur.empty()) {
        s.tick.FileNameUnderCur =
            TakeFileNameInTitle(s, s.tick.ThisChildTitleShown, "In Monitor - Child - BBB");
        if (s.tick.FileNameUnderCur.empty())
            s.tick.FileNameUnderCur =
                TakeFileNameInTitle(s, s.tick.ThisParentTitleShown, "In Monitor - Parent - BBB");
    }
    if (const TDocData *prev = previous(); s.tick.FileNameUnderCur.empty() && prev &&
                                           desktop.Parent(s.tick.ThisParentWnd) == prev->ParentWnd &&
                                           prev->ParentTitle == s.tick.ThisParentTitle) {
        Reassign(s.cache, s.tick, s.common.log, "Reassign Window - B");
        return;
    }
    Log(s, "TestMyFileExists M  " + s.tick.FileNameUnderCur);
    if (MayBeReadableFile(s.tick.FileNameUnderCur)) {
        // Without a recent source that named it, the file found in the title is the document.
        if (s.tick.CurrentDocument.empty())
            s.tick.CurrentDocument = s.tick.FileNameUnderCur;
        if (s.tick.ThisChildTitle.empty()) {
            std::string base = DocBaseName(exts, s.tick.CurrentDocument);
            for (const TWindowEntry &child : ChildrenOf(*s.services.desktop, s.tick.ThisParentWnd)) {
                if (ContainsText(LowerCase(child.Text), base)) {
                    SetChildFromList(s.tick, child);
                    break;
                }
            }
        } else if (ContainsText(s.tick.ThisParentTitle, s.tick.ThisChildTitle)) {
            s.tick.FileNameInChild = s.tick.FileNameInParent;
        }
        std::string base = DocBaseName(exts, s.tick.FileNameUnderCur);
        if (ContainsText(s.tick.ThisParentTitle, base))
            s.tick.FileNameInParent = s.tick.FileNameUnderCur;
        if (ContainsText(s.tick.ThisChildTitle, base))
            s.tick.FileNameInChild = s.tick.FileNameUnderCur;
        TakeAssignment(s.tick, AssignDoc(s, FrontWindow(s.tick, s.apps), s.tick.CurrentDocument));
        LogAssignment(s.common.log, s.cache, s.tick, "<<< Assigning Doc Main Loc - BBB", true);
        if (CompleteAssignment(s.cache, s.tick, s.common.CurrentUser, s.common.log, "B"))
            return;
    }
    if (const TDocData *prev = previous();
        s.tick.ThisChildWnd == 0 && prev && desktop.Parent(s.tick.ThisParentWnd) == prev->ParentWnd) {
        const WindowId prevChild = prev->ChildWnd;
        const std::string base = DocBaseName(exts, s.tick.CurrentDocument);
        TWindowList children = ChildrenOf(*s.services.desktop, prev->ParentWnd);
        for (const TWindowEntry &child : children) {
            if (child.Wnd == prevChild) {
                c.CurrentDocIndex = s.cache.PreviousDocIndex;
                return;
            }
        }
        for (const TWindowEntry &child : children) {
            if (ContainsText(LowerCase(child.Text), base)) {
                SetChildFromList(s.tick, child);
                break;
            }
        }
    }
    if (s.tick.ThisParentTitle.empty() && s.tick.ThisChildTitle.empty() && previous()) {
        c.CurrentDocIndex = s.cache.PreviousDocIndex;
        return;
    }
    SkimRecentSources(recent, s.tick, s.apps, s.common, s.records.RecentDocsList, "<DD - A>", "<DD - B>");
    ApplyRecentReport(s.tick, recent.GetRegMru(RecentViewOf(s), s.records.RecentDocsList));
    if (s.tick.FileAdded) {
        if (!s.tick.SkimmedPath.empty())
            s.tick.FileNameUnderCur = s.tick.SkimmedPath;
        return; // the file is in the recent store now; the next tick finds it
    }
    s.tick.FileNameUnderCur.clear();
    s.tick.FileNameInChild.clear();
    s.tick.FileNameInParent.clear();
    TakeAssignment(s.tick, AssignNoDoc(s, FrontWindow(s.tick, s.apps)));
    LogAssignment(s.common.log, s.cache, s.tick, "<<< Loc A - NoDoc Found - Assigning NoDoc", false);
    if (c.CurrentDocIndex > -1) {
        FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
        s.cache.PreviousDocIndex = c.CurrentDocIndex;
    }
}

} // namespace

WindowId GetActiveMdiChild(Desktop &desktop, const TickFront &tick, const StringList &extensions,
                           WindowId w) {
    TWindowList children = ChildrenOf(desktop, w);
    for (size_t i = 0; i < children.size(); ++i) {
        if (LowerCase(children[i].ClassName) != "mdiclient")
            continue;
        if (i + 1 >= children.size())
            return 0;
        const TWindowEntry &top = children[i + 1];
        std::string text = LowerCase(top.Text);
        if (!HasWatchedExtension(extensions, text))
            return 0;
        if (!tick.ThisChildTitle.empty() && tick.ThisChildTitle != text)
            return 0; // the top MDI window has changed
        return top.Wnd;
    }
    const bool parentHasExtension = HasWatchedExtension(extensions, tick.ThisParentTitle);
    for (const TWindowEntry &child : children) {
        if (Trim(child.Text).empty())
            continue;
        std::string text = LowerCase(child.Text);
        if (!HasWatchedExtension(extensions, text))
            continue;
        if (parentHasExtension) {
            if (ContainsText(tick.ThisParentTitle, text))
                return child.Wnd;
        } else {
            return !tick.ThisChildTitle.empty() && tick.ThisChildTitle != text ? 0 : child.Wnd;
        }
    }
    return 0;
}

namespace {

// Everything the tick calls sees the one time the tick read: the clock stands still until the
// tick ends.
class TickClockScope {
public:
    explicit TickClockScope(TimerState &s)
        : s_(&s), clock_(s.clock), commonClock_(s.common.clock), frozen_(s.clock->Now()) {
        s.clock = &frozen_;
        s.common.clock = &frozen_;
    }
    ~TickClockScope() {
        s_->clock = clock_;
        s_->common.clock = commonClock_;
    }
    TickClockScope(const TickClockScope &) = delete;
    TickClockScope &operator=(const TickClockScope &) = delete;
    DateTime Now() const { return frozen_.Now(); }

private:
    TimerState *s_;
    const Clock *clock_;
    const Clock *commonClock_;
    FrozenClock frozen_;
};

void DetectInFront(TimerState &s);

// The clock went back since the last tick and no notice has said so yet (it may come later): the
// session and the task keep what ran before, as if this tick came a second after the last.
void FollowClockSetBack(TimerState &s) {
    const TickFront &t = s.tick;
    if (t.LastTickTime <= 0 || t.TickTime >= t.LastTickTime ||
        DaySerial(t.TickTime) != DaySerial(t.LastTickTime))
        return; // a set back into the day before is the midnight split's
    ShiftStartTimes(s.session, t.TickTime - t.LastTickTime - 1.0 / 86400.0);
}

} // namespace

void DetectActiveDocument(TimerState &s) {
    if (s.UpdateInProgress)
        return;
    TickClockScope tickClock(s);
    s.tick.TickTime = tickClock.Now();
    FollowClockSetBack(s);
    try {
        CollectStoreResults(s);
        FollowFolderOutages(s);
    } catch (const std::exception &e) {
        Log(s, std::string("Store results: ") + e.what());
    }
    // Likewise the desktop: one round trip brings what is cached up to date.
    std::optional<DesktopSnapshot> desktopView;
    if (s.services.desktop)
        desktopView.emplace(*s.services.desktop);
    if (s.services.recent)
        s.services.recent->TickBegins();
    try {
        DetectInFront(s);
    } catch (const std::exception &e) {
        // The rest of this tick is skipped; the next one starts afresh with the cache intact.
        Log(s, std::string("Tick ended early: ") + e.what());
    }
    if (s.services.recent)
        s.services.recent->TickEnds();
    // Also after a failure: the next tick must not see this day change or pause again.
    s.tick.LastTickTime = s.tick.TickTime;
    s.TimeChangeAdjusted = false;
}

namespace {

void DetectInFront(TimerState &s) {
    if (s.session.DisplayTimerRequested)
        s.services.prompts->ShowTimerDisplay();
    DocCache &c = s.cache;
    AccumulateDocumentTime(s, c.CurrentDocIndex, c.CurrentUserIndex);
    SessionTick(s);

    RunningAppsEnv env = RunningAppsEnvironment(s.services);
    const ForegroundApp front = IdentifyForegroundApp(s.apps, env, s.common.ApplicationList);
    FollowRunningApps(s.session, front.OnlyTimer, s.tick.TickTime);
    if (!front.Monitored) {
        s.tick.ThisParentWnd = s.services.desktop->ForegroundWindow();
        c.CurrentDocIndex = -1;
        FindRunningApp(s.apps, AppArray::Ignore, s.apps.ThisProcessId);
        return;
    }
    FindRunningApp(s.apps, AppArray::Monitor, s.apps.ThisProcessId);
    // The timer's own windows and tools come before the "=0" lines that also name them: a prompt
    // or the timer display in front leaves the drawing current.
    if (std::optional<WindowId> own = OwnToolWindow(s.apps, *s.services.desktop)) {
        s.tick.ThisParentWnd = *own;
        return;
    }
    if (IsUntrackedApplication(s.common.ApplicationList, s.apps.ThisAppName, s.apps.ThisExecutableName)) {
        c.CurrentDocIndex = -1; // counts for the session; its documents are not tracked
        return;
    }
    if (c.CurrentDocIndex > -1 &&
        (!ValidDocIndex(s.cache, c.CurrentDocIndex) ||
         DocEntry(s.cache, c.CurrentDocIndex).Doc.ProcessId != s.apps.ThisProcessId))
        c.CurrentDocIndex = -1;
    const ForegroundCheck windows = CheckForegroundAndChild(s.tick, s.cache, s.apps, *s.services.desktop,
                                                            s.common.ExtensionList, s.common.log);
    if (windows.CurrentDocLeft)
        c.CurrentDocIndex = -1;
    if (!windows.Continue)
        return;
    if (IsAuxiliaryCadWindow(s.cache, FrontWindow(s.tick, s.apps), s.common.CurrentUser) >= 0)
        return;
    TakeWatchedFile(s.tick, s.cache, s.common.log);
    if (s.cache.PreviousDocIndex > -1 && c.CurrentDocIndex == s.cache.PreviousDocIndex &&
        !DropEntryMixedWithSameName(s)) {
        // Nothing was searched: the last search's find is used up, and the watch may offer the next.
        s.tick.FileAdded = false;
        s.tick.SkimmedPath.clear();
        return;
    }
    if (ValidDocIndex(s.cache, s.cache.PreviousDocIndex)) {
        const TDocData &prev = DocEntry(s.cache, s.cache.PreviousDocIndex).Doc;
        // Another process's window of the same title (a second instance) names its own file.
        if (prev.ParentTitle == s.tick.ThisParentTitle && prev.ChildTitle == s.tick.ThisChildTitle &&
            prev.ProcessId == s.apps.ThisProcessId) {
            std::string path = s.tick.CurrentDocument.empty() ? prev.FullPath : s.tick.CurrentDocument;
            TakeAssignment(s.tick, AssignDoc(s, FrontWindow(s.tick, s.apps), path));
            return;
        }
    }
    s.tick.FileNameInParent = TakeFileNameInTitle(s, s.tick.ThisParentTitleShown, "GetParentWindow - A");
    if (!s.tick.FileNameInParent.empty())
        s.tick.FileNameUnderCur = s.tick.FileNameInParent;
    s.tick.FileNameInChild = TakeFileNameInTitle(s, s.tick.ThisChildTitleShown, "GetChildWindow - B");
    if (!s.tick.FileNameInChild.empty())
        s.tick.FileNameUnderCur = s.tick.FileNameInChild;
    if (s.tick.FileNameUnderCur.empty()) {
        SkimRecentSources(*s.services.recent, s.tick, s.apps, s.common, s.records.RecentDocsList, "<CC - A>",
                          "<CC - B>");
        if (s.tick.FileAdded && !s.tick.SkimmedPath.empty())
            s.tick.FileNameUnderCur = s.tick.SkimmedPath;
    }
    if (!s.tick.FileNameUnderCur.empty() && c.CurrentDocIndex > -1 &&
        !SameText(s.tick.FileNameUnderCur, s.tick.CurrentDocument)) {
        c.CurrentDocIndex = -1;
        s.tick.CurrentDocument = s.tick.FileNameUnderCur;
    }
    if (c.CurrentDocIndex == -1 && FirstSearch(s))
        return;
    if (c.CurrentDocIndex == -1)
        SecondSearch(s);
}

} // namespace

} // namespace wd
