/*
 * Wraps another Desktop and adds made-up windows for processes whose reports name a document.
 * Report files in the watched folder are read into reports_ and documents_ by pid. Window queries
 * then answer for ids at or above kAddonViewIdBase from views_ and pass every other id to the
 * wrapped desktop. Children adds one MDI-client view under a qualifying main window, and that
 * view's single child is a document view titled with the path. BeginSnapshot rechecks the
 * reporting processes and drops the reports and views of ended ones. Rearm does nothing until
 * Follow has set watch_.
 */
#include "timer/documents/addon_views.h"

#include "platform/files/file_utils.h"
#include "platform/files/folder_watch.h"
#include "platform/files/paths.h"

#include <unistd.h>

namespace wd {

namespace {

bool IsViewId(WindowId w) {
    // ViewId hands out ids from kAddonViewIdBase upward and never goes back, so any id from the
    // base up is taken as a view, whether known or forgotten.
    return w >= kAddonViewIdBase;
}

constexpr const char *kMdiClientClass = "MDIClient";
constexpr const char *kDocumentClass = "FreeCAD document view";

} // namespace

AddonDocumentViews::AddonDocumentViews(Desktop &desktop, ProcessSource &processes,
                                       const StringList &extensions, std::string folder,
                                       std::function<void(const std::string &)> log)
    : desktop_(&desktop), processes_(&processes), extensions_(&extensions), folder_(std::move(folder)),
      log_(std::move(log)) {}

void AddonDocumentViews::Follow(FolderWatch &watch) {
    watch_ = &watch;
    // The callback captures this, so this object must outlive the watch's use of it.
    watch.changed = [this](const std::string &, const std::string &name) { Changed(name); };
    // Watching before listing means a report written in between is seen by the listing, by the
    // watch, or by both.
    WatchAndRead();
}

void AddonDocumentViews::Rearm() {
    if (watch_ && !watch_->Watching(folder_))
        WatchAndRead();
}

void AddonDocumentViews::WatchAndRead() {
    // A failed watch is logged, but the folder is still read once.
    if (!watch_->Watch(folder_))
        Say("FreeCAD's add-on: the runtime folder " + folder_ +
            " cannot be watched; its reports are not read");
    for (const std::string &path : FindFilesByMask(folder_, std::string(kAddonReportPrefix)))
        Changed(ExtractFileName(path));
}

void AddonDocumentViews::Say(const std::string &text) const {
    if (log_)
        log_(text);
}

void AddonDocumentViews::Changed(const std::string &name) {
    const uint32_t pid = AddonReportPid(name);
    if (pid == 0)
        return;
    const std::string path = JoinPath(folder_, name);
    // Only files owned by the user this program runs as are read.
    const std::optional<std::string> text = ReadAddonReportFile(path, getuid());
    if (!text) {
        // Logged only when a known report vanished or a regular file could not be taken; a removed
        // file of an unknown pid passes silently.
        if (reports_.erase(pid) > 0 || IsRegularFile(path))
            Say("FreeCAD's add-on: no report of process " + std::to_string(pid) +
                " (gone, or not a regular file of this user's)");
        documents_.erase(pid);
        return;
    }
    const std::optional<AddonReport> report = ParseAddonReport(*text);
    // The pid inside the report must match the pid in the file name, so one process's report
    // cannot stand for another's.
    if (!report || report->ProcessId != pid) {
        Say("FreeCAD's add-on: " + path + " is not a report of process " + std::to_string(pid) + "; refused");
        reports_.erase(pid);
        documents_.erase(pid);
        return;
    }
    Take(pid, *report);
}

void AddonDocumentViews::Take(uint32_t pid, const AddonReport &report) {
    const std::string stale =
        StaleAddonReport(report, processes_->StartTimeOf(pid), processes_->ProcessOf(pid));
    if (!stale.empty()) {
        Say("FreeCAD's add-on: the report of process " + std::to_string(pid) + " is stale: " + stale);
        reports_.erase(pid);
        documents_.erase(pid);
        return;
    }
    // A live report may name no chargeable document. It is still kept, with an empty document, so
    // ReportingMainWindow gives that process's windows no view.
    const std::string document = ChargeableAddonDocument(report.Document, *extensions_);
    auto before = reports_.find(pid);
    // Logged only on change: a new pid, another reported path, or the same path turning chargeable
    // or not. Repeated checks on each snapshot therefore stay quiet.
    if (before == reports_.end() || before->second.Document != report.Document || DocumentOf(pid) != document)
        Say("FreeCAD's add-on: process " + std::to_string(pid) + " shows " +
            (!document.empty()         ? document
             : report.Document.empty() ? std::string("no document")
                                       : "a document that is not charged (" + report.Document + ")"));
    reports_[pid] = report;
    documents_[pid] = document;
}

void AddonDocumentViews::CheckProcesses() {
    // Iterates over a copy because Take erases from reports_ during the loop.
    const std::map<uint32_t, AddonReport> reports = reports_;
    for (const auto &[pid, report] : reports)
        Take(pid, report);
    // The windows shown for processes that no longer report are forgotten.
    std::erase_if(views_, [&](const auto &v) { return !reports_.contains(v.second.ProcessId); });
    // Once a view is gone its id pair is dropped too, so a later ViewId for the same parent and
    // document gets a fresh id.
    std::erase_if(ids_, [&](const auto &id) { return !views_.contains(id.second); });
}

void AddonDocumentViews::BeginSnapshot() {
    desktop_->BeginSnapshot();
    // Nested snapshots check the processes only when the outermost one begins.
    if (snapshots_++ == 0 && !reports_.empty())
        CheckProcesses();
}

void AddonDocumentViews::EndSnapshot() {
    // An unmatched EndSnapshot cannot drive the count below zero.
    if (snapshots_ > 0)
        --snapshots_;
    desktop_->EndSnapshot();
}

std::string AddonDocumentViews::DocumentOf(uint32_t pid) const {
    auto it = documents_.find(pid);
    return it == documents_.end() ? std::string() : it->second;
}

WindowId AddonDocumentViews::ViewId(WindowId parent, uint32_t pid, const std::string &document) {
    // One id per (parent, document): the MDI client is keyed with an empty document, and a
    // document view is keyed by its path under the client's id. The same pair always returns the
    // id it was first given.
    auto [it, added] = ids_.try_emplace({parent, document}, next_);
    if (added) {
        views_[next_] = View{parent, pid, document};
        ++next_;
    }
    return it->second;
}

const AddonDocumentViews::View *AddonDocumentViews::ViewOf(WindowId w) const {
    auto it = views_.find(w);
    return it == views_.end() ? nullptr : &it->second;
}

uint32_t AddonDocumentViews::ReportingMainWindow(WindowId w) {
    // A view is never a main window, and with no chargeable document in any report, no window
    // qualifies.
    if (documents_.empty() || IsViewId(w))
        return 0;
    const uint32_t pid = desktop_->WindowProcessId(w);
    if (pid == 0 || DocumentOf(pid).empty())
        return 0;
    // Only a top-level window that has no owner and is of normal kind counts as the main window.
    if (desktop_->Parent(w) != 0 || desktop_->Owner(w) != 0 || desktop_->Kind(w) != WindowKind::Normal)
        return 0;
    return pid;
}

std::vector<WindowId> AddonDocumentViews::Children(WindowId w) {
    if (IsViewId(w)) {
        const View *view = ViewOf(w);
        // Under a view, only the MDI client has a child: the view of its process's current
        // document. When the reported path changes, the client's child gets a new id.
        if (!view || !view->Document.empty())
            return {};
        const std::string document = DocumentOf(view->ProcessId);
        if (document.empty())
            return {};
        return {ViewId(w, view->ProcessId, document)};
    }
    std::vector<WindowId> children = desktop_->Children(w);
    if (const uint32_t pid = ReportingMainWindow(w)) {
        // The real children come first and the MDI-client view is appended last.
        children.push_back(ViewId(w, pid, {}));
    } else if (const WindowId owner = IsViewId(w) ? 0 : desktop_->Owner(w); owner != 0) {
        // A dialog of such a window (FreeCAD's Open dialog) shows what its main window shows, as
        // the dialog of a program whose title names the drawing counts for that drawing.
        if (const uint32_t ownerPid = ReportingMainWindow(owner);
            ownerPid != 0 && desktop_->WindowProcessId(w) == ownerPid)
            children.push_back(ViewId(owner, ownerPid, {}));
    }
    return children;
}

WindowId AddonDocumentViews::Parent(WindowId w) {
    if (!IsViewId(w))
        return desktop_->Parent(w);
    const View *view = ViewOf(w);
    return view ? view->Parent : 0;
}

WindowId AddonDocumentViews::Owner(WindowId w) {
    return IsViewId(w) ? 0 : desktop_->Owner(w);
}

std::string AddonDocumentViews::WindowText(WindowId w) {
    if (!IsViewId(w))
        return desktop_->WindowText(w);
    const View *view = ViewOf(w);
    return view ? view->Document : std::string();
}

std::string AddonDocumentViews::ClassName(WindowId w) {
    if (!IsViewId(w))
        return desktop_->ClassName(w);
    const View *view = ViewOf(w);
    // Class names imitate an MDI layout: the client with no document, and the document view inside
    // it.
    return !view ? "" : view->Document.empty() ? kMdiClientClass : kDocumentClass;
}

uint32_t AddonDocumentViews::WindowProcessId(WindowId w) {
    if (!IsViewId(w))
        return desktop_->WindowProcessId(w);
    const View *view = ViewOf(w);
    return view ? view->ProcessId : 0;
}

WindowKind AddonDocumentViews::Kind(WindowId w) {
    return IsViewId(w) ? WindowKind::Normal : desktop_->Kind(w);
}

bool AddonDocumentViews::IsVisible(WindowId w) {
    // A view counts as visible and enabled only while it remains in views_.
    return IsViewId(w) ? ViewOf(w) != nullptr : desktop_->IsVisible(w);
}

bool AddonDocumentViews::IsEnabled(WindowId w) {
    return IsViewId(w) ? ViewOf(w) != nullptr : desktop_->IsEnabled(w);
}

WindowRect AddonDocumentViews::Rect(WindowId w) {
    if (!IsViewId(w))
        return desktop_->Rect(w);
    // A view takes the rectangle of the real window it hangs under. From a document view, two
    // Parent steps lead through the MDI client to the main window. An unknown view gives parent 0
    // and an empty rectangle.
    WindowId at = w;
    for (int depth = 0; depth < 3 && IsViewId(at); ++depth)
        at = Parent(at);
    return at != 0 && !IsViewId(at) ? desktop_->Rect(at) : WindowRect{};
}

} // namespace wd
