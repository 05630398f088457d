// SessionTick: the session's start and end, the split at midnight, documents whose windows have
// closed written and dropped, and applications that have ended removed.
#include "timer/counting/session.h"
#include "platform/files/file_reach.h"
#include "platform/files/paths.h"
#include "platform/log/journal.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "shared/day_spans.h"
#include "shared/enum_stuff.h"
#include "shared/records.h"
#include "shared/stream_store.h"
#include "timer/counting/state_changes.h"
#include "timer/documents/identification.h"
#include "timer/front/neighbours.h"
#include "timer/front/running_apps.h"
#include "timer/records/analytics.h"
#include "timer/records/writer.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"
#include "timer/store/sync.h"

#include <exception>
#include <map>
#include <memory>
#include <utility>

namespace wd {

namespace {

// Window lists asked for more than once in one tick are taken once.
class TickWindows {
public:
    explicit TickWindows(Desktop &desktop) : desktop_(&desktop) {}
    // On the first request for a (pid, tid) pair, try_emplace adds an empty list and fills it.
    // Later requests in the same tick return the stored list, even when it is empty.
    const TWindowList &Of(uint32_t pid, uint32_t tid) {
        auto [it, added] = windows_.try_emplace({pid, tid});
        if (added)
            GetWindowList(*desktop_, pid, tid, false, it->second);
        return it->second;
    }
    const TWindowList &ChildrenOf(WindowId w) {
        // Window 0 gets an empty list that is stored without asking the desktop, so a document
        // with no parent handle finds no children.
        auto [it, added] = children_.try_emplace(w);
        if (added && w != 0)
            GetChildWindowList(*desktop_, w, it->second);
        return it->second;
    }

private:
    // The desktop must outlive this object; SessionTick builds one per tick on the stack.
    Desktop *desktop_;
    std::map<std::pair<uint32_t, uint32_t>, TWindowList> windows_;
    std::map<WindowId, TWindowList> children_;
};

// A session record of the old day: its day is that of the session's end, not of now.
void WriteSessionOfDay(TimerState &s, DateTime end) {
    // The end time is passed both as the record's day and as the session's end, so a record
    // written at midnight belongs to the old day.
    WriteSessionRecord(s, SessionRecordText(s.common.CurrentUser, end, s.session.SessionStart, end));
}

// The first tick of a new day: everything of the old day is written and the session restarts.
void MidnightSplit(TimerState &s) {
    Log(s, ">>> New day - writing documents, task and session");
    DocCache &c = s.cache;
    // Walks from the last entry down, so removing entry i does not move the entries still to be
    // visited.
    for (int i = static_cast<int>(c.AllDocsArray.size()) - 1; i >= 0; --i) {
        // Named entries whose store is written off the tick are queued with the Midnight origin
        // and dropped at once. The others are written here and dropped only if that succeeds.
        const bool offTick = DocEntry(s.cache, i).Doc.FileName != kUnnamedDocument &&
                             StoreWriteOffTick(s, DocEntry(s.cache, i).Doc.FullPath);
        if (offTick)
            QueueEntryWrite(s, i, WriteOrigin::Midnight);
        if (offTick || WriteDocumentProps(s.cache, s.common, s.services.store, i)) {
            RemoveDocEntry(c, i);
            // Indices change after a removal, so the previous index and the remembered file name
            // under the cursor are cleared.
            s.cache.PreviousDocIndex = -1;
            s.tick.FileNameUnderCur.clear();
        } else {
            // Kept for a later write; its old day is stored as a day line, never extended, and
            // what it counted waits in the pending file.
            RetireStaleTodaySpans(DocEntry(s.cache, i), s.tick.TickTime, s.common.settings);
            KeepEntryPending(s.cache, s.common, TickTimeOrNow(s.tick, *s.clock), i);
        }
    }
    if (!s.session.TaskName.empty()) {
        WriteTaskRecord(s);
        s.services.prompts->DisableTaskFinish();
    }
    // Times are fractions of a day: 0.0002 × 86400 = 17.28, so sessions of about 17 seconds or
    // less leave no record.
    if (s.session.SessionLength > 0.0002)
        WriteSessionOfDay(s, s.session.SessionEnd);
    WriteUsageAnalytics(s);
    // The old day's entries are gone or kept pending, so no entry is current; the new session
    // starts at this tick with zero length.
    c.CurrentDocIndex = -1;
    c.CurrentUserIndex = -1;
    s.session.SessionStart = s.tick.TickTime;
    s.session.SessionEnd = s.tick.TickTime;
    s.session.SessionLength = 0;
}

// Whether the windows of each tracked document are still open; a document whose window closed is
// written and dropped.
void CheckOpenDocuments(TimerState &s, TickWindows &windows) {
    DocCache &c = s.cache;
    Desktop &desktop = *s.services.desktop;
    for (int i = static_cast<int>(c.AllDocsArray.size()) - 1; i >= 0; --i) {
        if (!ValidDocIndex(s.cache, i))
            continue; // an earlier removal moved the last entry here
        TDocData &d = DocEntry(s.cache, i).Doc;
        const bool unnamed = IsUnnamedEntryName(d.FileName);
        bool parentOpen = false;
        bool childOpen = false;
        // The parent counts as open when a window of the document's process and thread has the
        // stored parent handle and its lower-cased title equals ParentTitle.
        for (const TWindowEntry &w : windows.Of(d.ProcessId, d.ThreadId))
            if (w.Wnd == d.ParentWnd && LowerCase(w.Text) == d.ParentTitle)
                parentOpen = true;
        const TWindowList &children = windows.ChildrenOf(d.ParentWnd);
        const TWindowEntry *mdiClient = nullptr;
        // An MDI client among the parent's children holds the documents as child windows, so the
        // child is looked for inside it.
        for (const TWindowEntry &w : children)
            if (LowerCase(w.ClassName) == "mdiclient") {
                mdiClient = &w;
                break;
            }
        if (mdiClient) {
            for (const TWindowEntry &w : windows.ChildrenOf(mdiClient->Wnd))
                if (LowerCase(w.Text) == d.ChildTitle || (w.Wnd == d.ChildWnd && unnamed))
                    parentOpen = childOpen = true;
        } else {
            // Without an MDI client, any child of the parent whose text contains the file name
            // proves that both are open.
            for (const TWindowEntry &w : children)
                if (ContainsText(LowerCase(w.Text), d.FileName))
                    parentOpen = childOpen = true;
            // When the parent is open but no child names the file, the stored child handle, or no
            // child handle at all, is enough.
            if (!childOpen && parentOpen)
                for (const TWindowEntry &w : children)
                    if (w.Wnd == d.ChildWnd || d.ChildWnd == 0)
                        childOpen = true;
        }
        if (!childOpen) {
            // In the timer's own process, when the front window shows no file name in its parent
            // and another child is in front, the parent counts as closed.
            if (s.tick.FileNameInParent.empty() &&
                (!s.tick.FileNameInChild.empty() || s.tick.ThisChildTitle != d.ChildTitle) &&
                d.ProcessId == s.apps.ThisProcessId)
                parentOpen = false;
            // The front window's parent title still names this file, so the child is taken as
            // open.
            if (parentOpen && s.tick.FileNameInChild.empty() && !d.ParentTitle.empty() &&
                ContainsText(d.ParentTitle, s.tick.FileNameInParent))
                childOpen = true;
            if (d.ChildWnd == 0 && unnamed)
                childOpen = true;
        }
        // When a closed parent's title contained the child title, the child closed with it.
        if (!parentOpen && childOpen && !d.ChildTitle.empty() && ContainsText(d.ParentTitle, d.ChildTitle)) {
            Log(s, " Marking Child Closed - E");
            childOpen = false;
        }
        // An unnamed entry whose parent window is in front stays open.
        if (!parentOpen && desktop.ForegroundWindow() == d.ParentWnd && unnamed) {
            Log(s, " Marking Parent Open - F");
            parentOpen = true;
        }
        // An entry with neither a child title nor a child handle has no child to lose, so an open
        // parent is enough.
        if (!childOpen && d.ChildTitle.empty() && d.ChildWnd == 0 && parentOpen)
            childOpen = true;
        // The flags are stored before any write, so the write and drop see this tick's verdict.
        d.ParentIsOpen = parentOpen;
        d.ChildIsOpen = childOpen;
        if (parentOpen && childOpen)
            continue;
        if (!parentOpen)
            Log(s, "ParentIsOpen = false");
        if (!childOpen)
            Log(s, "ChildIsOpen = false");
        Log(s, ">>> Attempting WriteProps - A " + d.FileName);
        // The name under the cursor is cleared only when the entry really left the cache; an entry
        // that could not be written stays for a later tick.
        if (DroppedEntry(WriteAndDropEntry(s, i)))
            s.tick.FileNameUnderCur.clear();
    }
}

bool HasWindows(TickWindows &windows, const TAppData &app) {
    // Any window of the app's process and thread counts, using the list cached for this tick.
    return !windows.Of(app.ProcessId, app.ThreadId).empty();
}

bool HasTreeView(TickWindows &windows, const TAppData &app) {
    // The check depends on a child window with the exact text "Tree View".
    for (const TWindowEntry &w : windows.ChildrenOf(app.Wnd))
        if (w.Text == "Tree View")
            return true;
    return false;
}

// Applications whose windows are gone leave the arrays, monitored ones first.
void RemoveEndedApps(RunningAppsState &running, RunningAppsEnv &env, DiagnosticLog &log, TickWindows &windows,
                     bool noDocuments) {
    auto sweep = [&](AppArray which) {
        auto &apps = running.RunningApps.Apps(which);
        for (int i = static_cast<int>(apps.size()) - 1; i >= 0; --i) {
            // A removal can shrink the array by more than one entry, so an index past the end is
            // skipped.
            if (i >= static_cast<int>(apps.size()))
                continue;
            // The entry is copied because RemoveRunningApp changes the array it came from.
            const TAppData app = apps[static_cast<size_t>(i)];
            // Only entries whose executable name equals ThisAppName are candidates; the timer's
            // own entries are never removed.
            if (IsTimerEntry(running, app) || LowerCase(app.ExeName) == kTimerProgramId ||
                app.ExeName != running.ThisAppName)
                continue;
            const bool explorer = LowerCase(app.ExeName) == "explorer.exe";
            // A windowless app is removed from the monitored array in every case, but from the
            // ignored array only when it is not explorer.exe.
            if (!HasWindows(windows, app) && (which == AppArray::Monitor || !explorer)) {
                log.AppendLogLine("  >>> Removing App - A " + app.ExeName);
                RemoveRunningApp(running, env, app.ProcessId);
            } else if (explorer && !HasTreeView(windows, app)) {
                log.AppendLogLine("  >>> Removing App - B " + app.ExeName);
                RemoveRunningApp(running, env, app.ProcessId);
            }
        }
    };
    sweep(AppArray::Monitor);
    sweep(AppArray::Ignore);
    auto &monitored = running.RunningApps.MonitorApps;
    // With no documents tracked and more than one monitored app, any windowless monitored app
    // goes, whatever its name.
    if (noDocuments && monitored.size() > 1) {
        for (int i = static_cast<int>(monitored.size()) - 1; i >= 0; --i) {
            if (i >= static_cast<int>(monitored.size()))
                continue;
            const TAppData app = monitored[static_cast<size_t>(i)];
            if (IsTimerEntry(running, app) || LowerCase(app.ExeName) == kTimerProgramId ||
                HasWindows(windows, app))
                continue;
            log.AppendLogLine("  >>> Removing App - C " + app.ExeName);
            RemoveRunningApp(running, env, app.ProcessId);
        }
    }
}

// Session end: every entry is written before the cache empties; one that cannot be written yet
// stays for the following ticks (a bounded number of tries).
void EndSessionDocuments(TimerState &s) {
    // Entries that cannot be dropped yet stay in the cache for the next ticks; the validity check
    // skips a slot emptied by an earlier removal.
    for (int i = static_cast<int>(s.cache.AllDocsArray.size()) - 1; i >= 0; --i)
        if (ValidDocIndex(s.cache, i) && DroppedEntry(WriteAndDropEntry(s, i)))
            s.tick.FileNameUnderCur.clear();
}

// A store this user can never write (the rights of its folder refuse it) is said on the screen
// once per folder, and on standard error; its time waits in the pending file meanwhile.
void SayRefusedStores(TimerState &s) {
    // A folder is asked about only once it is in RightsChecked; unnamed entries and entries
    // without a path are never asked.
    for (const TDocAndUsers &entry : s.cache.AllDocsArray) {
        const std::string &doc = entry.Doc.FullPath;
        if (doc.empty() || entry.Doc.FileName == kUnnamedDocument ||
            s.store.RightsChecked.count(ExtractFileDir(doc)))
            continue;
        // A folder whose server does not answer is checked once it does.
        auto refusal = std::make_shared<std::optional<std::string>>();
        // When the call does not finish within its limit, the folder is not marked and is asked
        // again on a later tick. The result is held in shared storage that the callback keeps its
        // own reference to.
        if (!CallOnPathWithin(doc, [refusal, doc] { *refusal = LastingStoreRefusal(doc); }))
            continue;
        s.store.RightsChecked.insert(ExtractFileDir(doc));
        // An empty optional means the folder lets this user write, and nothing is said.
        if (const std::optional<std::string> &why = *refusal) {
            const std::string text = "The time of " + doc + " cannot be written to its store: " + *why +
                                     ". It waits in " + PendingFilePath(s.common) +
                                     " and goes to the store once the folder lets you write there.";
            ReportPostponed(s.common.log, text);
            s.services.prompts->ShowNotice(text);
        }
    }
}

} // namespace

void SessionTick(TimerState &s) {
    // Nothing of the session moves while an update is in progress.
    if (s.UpdateInProgress)
        return;
    const DateTime now = s.tick.TickTime;
    const bool dayChanged = s.tick.LastTickTime > 0 && DaySerial(now) != DaySerial(s.tick.LastTickTime);
    if (s.session.SessionActive) {
        // At the first tick of a new day the old day's session ends with its last tick.
        s.session.SessionEnd = dayChanged ? s.tick.LastTickTime : now;
        // A length of zero marks the first active tick since the session started or restarted.
        if (s.session.SessionLength == 0)
            Log(s, "Session started <<<<<<<<");
        s.session.SessionLength = s.session.SessionEnd - s.session.SessionStart;
        const Settings &set = s.common.settings;
        if (set.TaskPromptOnSessionStart && set.TaskPrompt && !s.session.TaskPromptSuppressed &&
            !s.services.prompts->TaskWindowVisible() && !s.cache.AllDocsArray.empty())
            s.services.prompts->ShowTaskWindow();
        // One tick adds one second, expressed in hours.
        s.records.UsageAnalytics.Mq1a += 1.0 / 3600.0;
    } else {
        s.session.SessionLength = 0;
    }
    // MidnightSplit runs after SessionEnd was set to the last tick, so the old day's record ends
    // there and the session then restarts at this tick.
    if (dayChanged)
        MidnightSplit(s);

    // A single window cache serves both the document check and the app sweep, so each list is
    // fetched at most once per tick.
    TickWindows windows(*s.services.desktop);
    try {
        CheckOpenDocuments(s, windows);
    } catch (const std::exception &) {
        // This part of the tick ends; the next tick starts afresh.
    }
    try {
        RunningAppsEnv env = RunningAppsEnvironment(s.services);
        RemoveEndedApps(s.apps, env, s.common.log, windows, s.cache.AllDocsArray.empty());
    } catch (const std::exception &) {
    }
    // The mark follows the running app count only downward, and each fall writes the usage
    // analytics.
    if (s.apps.RunningAppCount < s.apps.RunningAppCountMark) {
        s.apps.RunningAppCountMark = s.apps.RunningAppCount;
        WriteUsageAnalytics(s);
    }
    // When only the timer is left, every entry is written, the session ends now, and the current
    // app is forgotten.
    if (s.session.SessionActive && OnlyTimerRunning(s.apps)) {
        EndSessionDocuments(s);
        s.session.SessionEnd = now;
        s.session.SessionActive = false;
        if (s.session.SessionLength > 0.0002)
            WriteSessionOfDay(s, s.session.SessionEnd);
        s.apps.RunningApps.Current.ExeName.clear();
        s.apps.RunningApps.Current.ProcessId = 0;
        s.apps.RunningApps.Current.ThreadId = 0;
    }
    // With an empty cache, no index may still point at an entry.
    if (s.cache.AllDocsArray.empty()) {
        s.cache.CurrentDocIndex = -1;
        s.cache.PreviousDocIndex = -1;
        s.cache.CurrentUserIndex = -1;
    }
    SayRefusedStores(s);
    MergePendingStores(s.store, s.cache, s.common, s.services.store, TickTimeOrNow(s.tick, *s.clock), false);
    CheckpointCountedTime(s.store, s.cache, s.common, TickTimeOrNow(s.tick, *s.clock));
    RetryKeptRecords(s, TickTimeOrNow(s.tick, *s.clock));
    const SessionState &session = s.session;
    // The session text is passed only for an active session longer than kMinSessionLength;
    // otherwise an empty string is passed.
    CopyRecordsInMemory(s,
                        session.SessionActive && session.SessionLength > kMinSessionLength
                            ? SessionRecordText(s.common.CurrentUser, session.SessionEnd,
                                                session.SessionStart, session.SessionEnd)
                            : std::string(),
                        TickTimeOrNow(s.tick, *s.clock));
}

} // namespace wd
