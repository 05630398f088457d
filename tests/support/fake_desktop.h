// Scripted desktop and process list for tests: a forest of windows with handles, pids, titles,
// classes, owners, children and kinds, the window in front, idle time and mouse buttons.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/desktop/input_changes.h"
#include "platform/programs/process_source.h"

#include <map>
#include <optional>
#include <set>

namespace wd {

struct FakeWindow {
    WindowId Wnd = 0;
    WindowId ParentWnd = 0; // 0 for a top-level window
    WindowId OwnerWnd = 0;
    uint32_t Pid = 0;
    std::string Title;
    std::string Class;
    WindowKind Kind = WindowKind::Normal;
    bool Visible = true;
    bool Enabled = true;
    WindowRect Rect;
};

class FakeDesktop final : public Desktop {
public:
    // Adds a top-level window of process pid and returns its handle (handles count up from 0x100).
    WindowId AddWindow(uint32_t pid, std::string title, std::string cls = "",
                       WindowKind kind = WindowKind::Normal);
    // Adds a child window of parent (same process) and returns its handle.
    WindowId AddChild(WindowId parent, std::string title, std::string cls = "");
    // Adds a top-level window owned by owner (a dialog), same process.
    WindowId AddOwned(WindowId owner, std::string title, std::string cls = "");
    // Removes the window and its descendants.
    void RemoveWindow(WindowId w);
    // Removes every window of the process.
    void RemoveProcessWindows(uint32_t pid);
    FakeWindow &Window(WindowId w) { return windows_.at(w); }
    void SetTitle(WindowId w, std::string title) { windows_.at(w).Title = std::move(title); }

    void SetForeground(WindowId w) { foreground_ = w; }
    // Nothing: the desktop cannot tell the idle time.
    void SetIdleMilliseconds(std::optional<uint64_t> ms) { idleMs_ = ms; }
    void SetSight(DesktopSight sight) { sight_ = sight; }
    void SetFrontAdvice(std::string advice) { frontAdvice_ = std::move(advice); }
    void SetButtons(MouseButtons b) { buttons_ = b; }
    // Input told by events: each take hands over these changes once; nothing: only asked.
    void SetInputChanges(std::optional<InputChanges> changes) { inputChanges_ = std::move(changes); }

    WindowId ForegroundWindow() override { return foreground_; }
    std::vector<WindowId> TopLevelWindows() override;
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
    bool TopLevelWindowWithTitleExists(std::string_view title) override;
    std::optional<uint64_t> IdleMilliseconds() override { return idleMs_; }
    DesktopSight Sight() override { return sight_; }
    std::string FrontAdvice() override { return frontAdvice_; }
    MouseButtons ButtonsDown() override { return buttons_; }
    bool TakeInputChanges(InputChanges &changes) override;
    // The script is always current; snapshots are only counted.
    void BeginSnapshot() override { ++snapshots_; }
    void EndSnapshot() override {}
    int Snapshots() const { return snapshots_; }

private:
    const FakeWindow *Find(WindowId w) const;
    WindowId Add(FakeWindow w);
    WindowId AddRelative(WindowId parent, WindowId owner, std::string title, std::string cls);

    std::map<WindowId, FakeWindow> windows_; // handles grow, so map order is creation order
    WindowId next_ = 0x100;
    WindowId foreground_ = 0;
    std::optional<uint64_t> idleMs_ = 0;
    DesktopSight sight_;
    std::string frontAdvice_;
    MouseButtons buttons_;
    std::optional<InputChanges> inputChanges_;
    int snapshots_ = 0;
};

class FakeProcessSource final : public ProcessSource {
public:
    explicit FakeProcessSource(uint32_t ownPid = 1) : ownPid_(ownPid) {}
    // A process whose executable has another name than its program id gives that name too.
    void Add(uint32_t pid, std::string programId, std::string executableName = "") {
        if (executableName.empty())
            executableName = programId;
        processes_[pid] = {pid, std::move(programId), std::move(executableName)};
    }
    void Remove(uint32_t pid) { processes_.erase(pid); }
    // A process's start time; 1 unless set.
    void SetStartTime(uint32_t pid, uint64_t ticks) { starts_[pid] = ticks; }
    // A process of another user.
    void AddOtherUsers(uint32_t pid, std::string programId) {
        Add(pid, std::move(programId));
        otherUsers_.insert(pid);
    }

    std::vector<ProcessInfo> Processes() override;
    ProcessInfo ProcessOf(uint32_t pid) override;
    uint32_t OwnProcessId() override { return ownPid_; }
    uint64_t StartTimeOf(uint32_t pid) override;
    bool RunsAsThisUser(uint32_t pid) override { return otherUsers_.count(pid) == 0; }

private:
    std::map<uint32_t, ProcessInfo> processes_;
    std::map<uint32_t, uint64_t> starts_;
    std::set<uint32_t> otherUsers_;
    uint32_t ownPid_;
};

} // namespace wd
