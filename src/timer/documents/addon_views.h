// FreeCAD's documents, as its add-on reports them, shown as the document window of FreeCAD's main
// window: FreeCAD's document views are Qt sub-windows, not X windows, and its title never changes.
// While a running FreeCAD's report names a document, its main window has an MDI client whose one
// child is titled with the document's path, so the tick finds and charges it as any document
// child; a dialog of that window shows the same. The reports are read when the folder watch says
// they changed; at each snapshot (once a tick) the processes they name are checked to be the ones
// that wrote them.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/settings/string_list.h"
#include "timer/documents/addon_report.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wd {

class FolderWatch;

// Ids of the windows shown for the reports: far above X11 ids and native Wayland ids.
inline constexpr WindowId kAddonViewIdBase = WindowId{1} << 48;

class AddonDocumentViews final : public Desktop {
public:
    // Shows the reports in folder (the runtime folder) over the desktop; extensions are the
    // monitored ones as the settings hold them now. log, when given, hears what is refused.
    AddonDocumentViews(Desktop &desktop, ProcessSource &processes, const StringList &extensions,
                       std::string folder, std::function<void(const std::string &)> log = {});
    // Reads the reports already there and follows the folder through watch.
    void Follow(FolderWatch &watch);
    // Follows the folder again when its watch ended (events lost), reading the reports anew.
    void Rearm();
    // A file of the folder changed: read again when it is a report.
    void Changed(const std::string &name);
    // The document the report of pid names, when it is live and may be charged; else empty.
    std::string DocumentOf(uint32_t pid) const;

    WindowId ForegroundWindow() override { return desktop_->ForegroundWindow(); }
    std::vector<WindowId> TopLevelWindows() override { return desktop_->TopLevelWindows(); }
    std::vector<WindowId> Children(WindowId w) override;
    WindowId Parent(WindowId w) override;
    WindowId Owner(WindowId w) override;
    std::string WindowText(WindowId w) override;
    std::string ClassName(WindowId w) override;
    uint32_t WindowProcessId(WindowId w) override;
    WindowKind Kind(WindowId w) override;
    bool IsVisible(WindowId w) override;
    bool IsEnabled(WindowId w) override;
    WindowRect Rect(WindowId w) override;
    bool TopLevelWindowWithTitleExists(std::string_view title) override {
        return desktop_->TopLevelWindowWithTitleExists(title);
    }
    std::optional<uint64_t> IdleMilliseconds() override { return desktop_->IdleMilliseconds(); }
    MouseButtons ButtonsDown() override { return desktop_->ButtonsDown(); }
    InputSample SampleInput() override { return desktop_->SampleInput(); }
    bool TakeInputChanges(InputChanges &changes) override { return desktop_->TakeInputChanges(changes); }
    DesktopSight Sight() override { return desktop_->Sight(); }
    std::string FrontAdvice() override { return desktop_->FrontAdvice(); }
    void BeginSnapshot() override;
    void EndSnapshot() override;

private:
    // A window shown for a report: the MDI client in a main window, or the document in it.
    struct View {
        WindowId Parent = 0;
        uint32_t ProcessId = 0;
        std::string Document; // empty for the MDI client
    };
    // The views' ids, one per main window and one per document in it, kept while the process runs.
    WindowId ViewId(WindowId parent, uint32_t pid, const std::string &document);
    const View *ViewOf(WindowId w) const;
    // Takes the report as it is now, or drops it (ended, another process's, refused).
    void Take(uint32_t pid, const AddonReport &report);
    // Drops the reports whose process ended or is another one now.
    void CheckProcesses();
    // A main window of a process whose report names a document: the pid, else 0.
    uint32_t ReportingMainWindow(WindowId w);
    void Say(const std::string &text) const;

    // Watches the folder and reads the reports in it.
    void WatchAndRead();

    Desktop *desktop_;
    FolderWatch *watch_ = nullptr;
    ProcessSource *processes_;
    const StringList *extensions_;
    std::string folder_;
    std::function<void(const std::string &)> log_;
    std::map<uint32_t, AddonReport> reports_;   // by pid, live when last checked
    std::map<uint32_t, std::string> documents_; // by pid: the document that may be charged, or empty
    std::map<WindowId, View> views_;
    std::map<std::pair<WindowId, std::string>, WindowId> ids_; // (parent, document) -> view id
    WindowId next_ = kAddonViewIdBase;
    int snapshots_ = 0;
};

} // namespace wd
