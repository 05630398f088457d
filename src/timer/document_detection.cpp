// DetectActiveDocument and GetActiveMdiChild: from the window in front to the current document.
#include "timer/document_detection.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/text.h"
#include "shared/enum_stuff.h"
#include "timer/doc_entries.h"
#include "timer/doc_identification.h"
#include "timer/running_apps.h"
#include "timer/session_tick.h"
#include "timer/time_accounting.h"
#include "timer/timer_services.h"
#include "timer/timer_state.h"

#include <exception>
#include <malloc.h>

namespace wd {

namespace {

TWindowList ChildrenOf(TimerState &s, WindowId w) {
    TWindowList list;
    if (w != 0)
        GetChildWindowList(*s.services.desktop, w, list);
    return list;
}

bool HasWatchedExtension(const TimerState &s, std::string_view text) {
    return FindWatchedExtension(s.common.ExtensionList, text) >= 0;
}

// Gives memory back after an assignment, as the design trims its working set.
void TrimWorkingSet() {
    malloc_trim(0);
}

// One log entry: the heading, then the values of the assignment, each on its own line.
void LogAssignment(TimerState &s, const std::string &heading, bool withDocument) {
    std::string text = heading;
    text += "\r\n    Document Index in Array = " + std::to_string(s.cache.CurrentDocIndex);
    if (withDocument)
        text += "\r\n    CurrentDocument = " + s.CurrentDocument;
    text += "\r\n    FileNameUnderCur = " + s.FileNameUnderCur;
    text += "\r\n    FileNameInChild = " + s.FileNameInChild;
    text += "\r\n    FileNameInParent = " + s.FileNameInParent;
    text += "\r\n    ThisParentTitle = " + s.ThisParentTitle;
    text += "\r\n    ThisChildTitle = " + s.ThisChildTitle + "\r\n";
    Log(s, text);
}

// The last steps of an assignment: file date, previous index, current user and checksum, then
// memory given back. True when a document is current.
bool CompleteAssignment(TimerState &s, const char *checksumTag) {
    DocCache &c = s.cache;
    const bool current = ValidDocIndex(s, c.CurrentDocIndex);
    if (current) {
        TDocData &doc = DocEntry(s, c.CurrentDocIndex).Doc;
        if (doc.ModifiedDate == 0)
            doc.ModifiedDate = GetFileModifiedDate(s.CurrentDocument);
        s.PreviousDocIndex = c.CurrentDocIndex;
        FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
        uint32_t checksum = GetCheckSum(s.CurrentDocument);
        uint32_t old = doc.DocLastChecksum;
        doc.DocLastChecksum = checksum;
        if (old != 0 && old != checksum)
            Log(s, std::string(">>> Checksum ") + checksumTag + " - Updated");
    }
    TrimWorkingSet();
    return current;
}

// The previous document becomes current again (its windows came back to the front).
void Reassign(TimerState &s, const char *tag) {
    Log(s, tag);
    const TDocAndUsers &prev = DocEntry(s, s.PreviousDocIndex);
    s.FileNameUnderCur = prev.Doc.FullPath;
    s.CurrentDocument = prev.Doc.FullPath;
    s.cache.CurrentDocIndex = s.PreviousDocIndex;
}

void SetChildFromList(TimerState &s, const TWindowEntry &child) {
    s.ThisChildWnd = child.Wnd;
    s.ThisChildTitleShown = child.Text;
    s.ThisChildTitle = LowerCase(child.Text);
}

void SkimRecentSources(TimerState &s, const char *parentTag, const char *childTag) {
    RecentSources &recent = *s.services.recent;
    s.SkimmedPath.clear();
    s.FileAdded = false;
    s.FileNameUnderCur = recent.GetRecentDocsList(s, s.ThisParentTitle, parentTag);
    // The child title's skim tells only through FileAdded and SkimmedPath.
    if (!s.FileAdded)
        recent.GetRecentDocsList(s, s.ThisChildTitle, childTag);
}

// The window in front and its document child, with their titles. False ends the tick.
bool CheckForegroundAndChild(TimerState &s) {
    DocCache &c = s.cache;
    Desktop &desktop = *s.services.desktop;
    WindowId foreground = desktop.ForegroundWindow();
    if (c.AllDocsArray.empty() || !desktop.TopLevelWindowWithTitleExists(s.ThisParentTitle) ||
        foreground != s.ThisParentWnd) {
        c.CurrentDocIndex = -1;
        if (s.ThisParentWnd != 0 && desktop.Parent(foreground) == s.ThisParentWnd) {
            s.ThisParentWnd = foreground; // a window of the document window: titles stay
        } else {
            s.ThisParentWnd = foreground;
            if (ValidDocIndex(s, s.PreviousDocIndex)) {
                const TDocData &prev = DocEntry(s, s.PreviousDocIndex).Doc;
                if (prev.ProcessId == s.ThisProcessId && prev.ParentWnd != 0 &&
                    desktop.Parent(s.ThisParentWnd) == prev.ParentWnd)
                    return false; // a dialog of the previous document's window
            }
            s.ThisParentTitle.clear();
            s.ThisParentTitleShown.clear();
            // The child title was the old window's: kept, it would hide the new window's child.
            s.ThisChildTitle.clear();
            s.ThisChildTitleShown.clear();
            s.FileNameInParent.clear();
            s.FileNameUnderCur.clear();
            TWindowList windows;
            GetWindowList(desktop, s.ThisProcessId, s.ThisThreadId, false, windows);
            for (const TWindowEntry &w : windows) {
                if (w.Wnd == s.ThisParentWnd) {
                    s.ThisParentTitleShown = w.Text;
                    s.ThisParentTitle = LowerCase(w.Text);
                    break;
                }
            }
            Log(s, "");
            Log(s, ">>> Foreground Window Changed - Title = " + s.ThisParentTitle);
        }
    }
    if (GetActiveMdiChild(s, s.ThisParentWnd) == s.ThisChildWnd)
        return true;
    s.ThisChildTitle.clear();
    s.ThisChildTitleShown.clear();
    s.FileNameInChild.clear();
    s.FileNameUnderCur.clear();
    // Asked again without the old child title, which may have hidden the new top window.
    s.ThisChildWnd = GetActiveMdiChild(s, s.ThisParentWnd);
    TWindowList children = ChildrenOf(s, s.ThisParentWnd);
    bool taken = false;
    for (const TWindowEntry &child : children) {
        std::string text = Trim(child.Text);
        if (text.empty() || !ContainsText(s.ThisParentTitle, LowerCase(text)))
            continue;
        if (!desktop.TopLevelWindowWithTitleExists(s.ThisParentTitle))
            return false;
        if (!s.FileNameInParent.empty()) {
            Log(s, "  >>> Focused Child Window Changed AAA");
            SetChildFromList(s, child);
            taken = true;
        }
        break;
    }
    if (!taken) {
        for (const TWindowEntry &child : children) {
            if (child.Wnd == s.ThisChildWnd) {
                Log(s, "  >>> Focused Child Window Changed BBB");
                SetChildFromList(s, child);
                break;
            }
        }
    }
    if (!s.ThisChildTitle.empty()) {
        c.CurrentDocIndex = -1;
        Log(s, ">>> Focused Child Window Changed - Title = " + s.ThisChildTitle);
    }
    return true;
}

// The first search: the recent-document store and list know the document. True ends the tick.
bool FirstSearch(TimerState &s) {
    RecentSources &recent = *s.services.recent;
    s.CurrentDocument.clear();
    bool found = recent.Find(s, s.FileNameUnderCur, "Main Assignment", s.CurrentDocument);
    if (!found) {
        s.CurrentDocument.clear();
        found = recent.FindInRecentDocsList(s, s.FileNameUnderCur, "Loc A", s.CurrentDocument);
    }
    if (!found)
        return false;
    std::string base = DocBaseName(s.common.ExtensionList, s.FileNameUnderCur);
    if (ContainsText(s.ThisParentTitle, base) || ContainsText(s.ThisChildTitle, base)) {
        AssignDoc(s, s.ThisParentWnd, s.ThisChildWnd, s.CurrentDocument, s.ThisParentTitle, s.ThisChildTitle);
        LogAssignment(s, "<<< Assigning Doc Main Loc - AAA", true);
    }
    return CompleteAssignment(s, "A");
}

// The second search: the titles, the previous document, the recent sources, else a file-less entry.
void SecondSearch(TimerState &s) {
    DocCache &c = s.cache;
    Desktop &desktop = *s.services.desktop;
    RecentSources &recent = *s.services.recent;
    const StringList &exts = s.common.ExtensionList;
    auto previous = [&]() -> const TDocData * {
        return ValidDocIndex(s, s.PreviousDocIndex) ? &DocEntry(s, s.PreviousDocIndex).Doc : nullptr;
    };

    if (const TDocData *prev = previous();
        prev && prev->ParentWnd == s.ThisParentWnd && prev->ChildWnd == s.ThisChildWnd) {
        Reassign(s, "Reassign Window - A");
        return;
    }
    if (!s.FileNameUnderCur.empty())
        recent.GetRecentDocsList(s, s.FileNameUnderCur, "FileNameUnderCur - C");
    s.FileNameUnderCur = !s.FileNameInChild.empty() ? s.FileNameInChild : s.FileNameInParent;
    if (s.FileNameUnderCur.empty()) {
        s.FileNameUnderCur = FileNameInTitle(s, s.ThisChildTitleShown, "In Monitor - Child - BBB");
        if (s.FileNameUnderCur.empty())
            s.FileNameUnderCur = FileNameInTitle(s, s.ThisParentTitleShown, "In Monitor - Parent - BBB");
    }
    if (const TDocData *prev = previous(); s.FileNameUnderCur.empty() && prev &&
                                           desktop.Parent(s.ThisParentWnd) == prev->ParentWnd &&
                                           prev->ParentTitle == s.ThisParentTitle) {
        Reassign(s, "Reassign Window - B");
        return;
    }
    Log(s, "TestMyFileExists M  " + s.FileNameUnderCur);
    if (TestMyFileExists(s.FileNameUnderCur)) {
        // Without a recent source that named it, the file found in the title is the document.
        if (s.CurrentDocument.empty())
            s.CurrentDocument = s.FileNameUnderCur;
        if (s.ThisChildTitle.empty()) {
            std::string base = DocBaseName(exts, s.CurrentDocument);
            for (const TWindowEntry &child : ChildrenOf(s, s.ThisParentWnd)) {
                if (ContainsText(LowerCase(child.Text), base)) {
                    SetChildFromList(s, child);
                    break;
                }
            }
        } else if (ContainsText(s.ThisParentTitle, s.ThisChildTitle)) {
            s.FileNameInChild = s.FileNameInParent;
        }
        std::string base = DocBaseName(exts, s.FileNameUnderCur);
        if (ContainsText(s.ThisParentTitle, base))
            s.FileNameInParent = s.FileNameUnderCur;
        if (ContainsText(s.ThisChildTitle, base))
            s.FileNameInChild = s.FileNameUnderCur;
        AssignDoc(s, s.ThisParentWnd, s.ThisChildWnd, s.CurrentDocument, s.ThisParentTitle, s.ThisChildTitle);
        LogAssignment(s, "<<< Assigning Doc Main Loc - BBB", true);
        if (CompleteAssignment(s, "B"))
            return;
    }
    if (const TDocData *prev = previous();
        s.ThisChildWnd == 0 && prev && desktop.Parent(s.ThisParentWnd) == prev->ParentWnd) {
        const WindowId prevChild = prev->ChildWnd;
        const std::string base = DocBaseName(exts, s.CurrentDocument);
        TWindowList children = ChildrenOf(s, prev->ParentWnd);
        for (const TWindowEntry &child : children) {
            if (child.Wnd == prevChild) {
                c.CurrentDocIndex = s.PreviousDocIndex;
                return;
            }
        }
        for (const TWindowEntry &child : children) {
            if (ContainsText(LowerCase(child.Text), base)) {
                SetChildFromList(s, child);
                break;
            }
        }
    }
    if (s.ThisParentTitle.empty() && s.ThisChildTitle.empty() && previous()) {
        c.CurrentDocIndex = s.PreviousDocIndex;
        return;
    }
    SkimRecentSources(s, "<DD - A>", "<DD - B>");
    recent.GetRegMru(s);
    if (s.FileAdded) {
        if (!s.SkimmedPath.empty())
            s.FileNameUnderCur = s.SkimmedPath;
        return; // the file is in the recent store now; the next tick finds it
    }
    s.FileNameUnderCur.clear();
    s.FileNameInChild.clear();
    s.FileNameInParent.clear();
    AssignNoDoc(s, s.ThisParentWnd, s.ThisChildWnd, s.FileNameUnderCur, s.ThisParentTitle, s.ThisChildTitle);
    LogAssignment(s, "<<< Loc A - NoDoc Found - Assigning NoDoc", false);
    if (c.CurrentDocIndex > -1) {
        FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
        s.PreviousDocIndex = c.CurrentDocIndex;
    }
}

} // namespace

WindowId GetActiveMdiChild(TimerState &s, WindowId w) {
    TWindowList children = ChildrenOf(s, w);
    for (size_t i = 0; i < children.size(); ++i) {
        if (LowerCase(children[i].ClassName) != "mdiclient")
            continue;
        if (i + 1 >= children.size())
            return 0;
        const TWindowEntry &top = children[i + 1];
        std::string text = LowerCase(top.Text);
        if (!HasWatchedExtension(s, text))
            return 0;
        if (!s.ThisChildTitle.empty() && s.ThisChildTitle != text)
            return 0; // the top MDI window has changed
        return top.Wnd;
    }
    const bool parentHasExtension = HasWatchedExtension(s, s.ThisParentTitle);
    for (const TWindowEntry &child : children) {
        if (Trim(child.Text).empty())
            continue;
        std::string text = LowerCase(child.Text);
        if (!HasWatchedExtension(s, text))
            continue;
        if (parentHasExtension) {
            if (ContainsText(s.ThisParentTitle, text))
                return child.Wnd;
        } else {
            return !s.ThisChildTitle.empty() && s.ThisChildTitle != text ? 0 : child.Wnd;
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

} // namespace

void DetectActiveDocument(TimerState &s) {
    if (s.UpdateInProgress)
        return;
    TickClockScope tickClock(s);
    s.TickTime = tickClock.Now();
    try {
        DetectInFront(s);
    } catch (const std::exception &e) {
        // The rest of this tick is skipped; the next one starts afresh with the cache intact.
        Log(s, std::string("Tick ended early: ") + e.what());
    }
    // Also after a failure: the next tick must not see this day change or pause again.
    s.LastTickTime = s.TickTime;
    s.TimeChangeAdjusted = false;
}

namespace {

void DetectInFront(TimerState &s) {
    if (s.DisplayTimerRequested)
        s.services.prompts->ShowTimerDisplay();
    DocCache &c = s.cache;
    AccumulateDocumentTime(s, c.CurrentDocIndex, c.CurrentUserIndex);
    SessionTick(s);

    RunningAppsEnv env = RunningAppsEnvironment(s);
    if (!IdentifyForegroundApp(s, env, s.TickTime)) {
        s.ThisParentWnd = s.services.desktop->ForegroundWindow();
        c.CurrentDocIndex = -1;
        FindRunningApp(s, AppArray::Ignore, s.ThisProcessId);
        return;
    }
    FindRunningApp(s, AppArray::Monitor, s.ThisProcessId);
    if (IsUntrackedApplication(s.common.ApplicationList, s.ThisAppName, s.ThisExecutableName)) {
        c.CurrentDocIndex = -1; // counts for the session; its documents are not tracked
        return;
    }
    if (IsOwnToolApp(s, *s.services.desktop))
        return;
    if (c.CurrentDocIndex > -1 && (!ValidDocIndex(s, c.CurrentDocIndex) ||
                                   DocEntry(s, c.CurrentDocIndex).Doc.ProcessId != s.ThisProcessId))
        c.CurrentDocIndex = -1;
    if (!CheckForegroundAndChild(s))
        return;
    if (IsAuxiliaryCadWindow(s) >= 0)
        return;
    if (s.PreviousDocIndex > -1 && c.CurrentDocIndex == s.PreviousDocIndex)
        return;
    if (ValidDocIndex(s, s.PreviousDocIndex)) {
        const TDocData &prev = DocEntry(s, s.PreviousDocIndex).Doc;
        if (prev.ParentTitle == s.ThisParentTitle && prev.ChildTitle == s.ThisChildTitle) {
            std::string path = s.CurrentDocument.empty() ? prev.FullPath : s.CurrentDocument;
            AssignDoc(s, s.ThisParentWnd, s.ThisChildWnd, path, s.ThisParentTitle, s.ThisChildTitle);
            return;
        }
    }
    s.FileNameInParent = FileNameInTitle(s, s.ThisParentTitleShown, "GetParentWindow - A");
    if (!s.FileNameInParent.empty())
        s.FileNameUnderCur = s.FileNameInParent;
    s.FileNameInChild = FileNameInTitle(s, s.ThisChildTitleShown, "GetChildWindow - B");
    if (!s.FileNameInChild.empty())
        s.FileNameUnderCur = s.FileNameInChild;
    if (s.FileNameUnderCur.empty()) {
        SkimRecentSources(s, "<CC - A>", "<CC - B>");
        if (s.FileAdded && !s.SkimmedPath.empty())
            s.FileNameUnderCur = s.SkimmedPath;
    }
    if (!s.FileNameUnderCur.empty() && c.CurrentDocIndex > -1 &&
        !SameText(s.FileNameUnderCur, s.CurrentDocument)) {
        c.CurrentDocIndex = -1;
        s.CurrentDocument = s.FileNameUnderCur;
    }
    if (c.CurrentDocIndex == -1 && FirstSearch(s))
        return;
    if (c.CurrentDocIndex == -1)
        SecondSearch(s);
}

} // namespace

} // namespace wd
