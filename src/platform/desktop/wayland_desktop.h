// The desktop of a Wayland session: the window in front and idle time from the desktop's own
// sources, the X11 windows from Xwayland. Native Wayland windows get ids from kNativeWindowIdBase
// up and answer their title, app id and process; they have no children, owner or rectangle.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/desktop/front_source.h"
#include "platform/programs/process_source.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace wd {

// Where the desktop says what it could not learn (the timer's log).
using DesktopNote = std::function<void(const std::string &)>;

class WaylandDesktop final : public Desktop {
public:
    // Any part may be missing: no X display, no source for the window in front, no idle source.
    // With processes, a native window of a source that tells no processes is given the one
    // process of this user its app id names (AppIdNamesProgram); none or several: no process,
    // said once per app id to note.
    WaylandDesktop(std::unique_ptr<Desktop> x11, std::unique_ptr<FrontSource> front,
                   std::unique_ptr<IdleSource> idle, std::unique_ptr<ProcessSource> processes = nullptr,
                   DesktopNote note = {});
    ~WaylandDesktop() override;

    WindowId ForegroundWindow() override;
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
    std::optional<uint64_t> IdleMilliseconds() override;
    MouseButtons ButtonsDown() override;
    InputSample SampleInput() override;
    // Where the idle source is told by notices: its stops and inputs again, and the buttons from
    // Xwayland's raw events (its idle counter counts X11 input only and is left out).
    bool TakeInputChanges(InputChanges &changes) override;
    DesktopSight Sight() override;
    std::string FrontAdvice() override;
    void BeginSnapshot() override;
    void EndSnapshot() override;

    static WindowId NativeId(uint64_t key) { return kNativeWindowIdBase + key; }

private:
    // Takes in the source's news unless a snapshot holds the picture still.
    void Refresh(bool force = false);
    const SourceWindow *Native(WindowId w);
    // The native window a native window belongs to (a dialog's main window), 0 when none is known.
    WindowId NativeOwner(WindowId w);
    // Gives the native windows without a process the one their app id names.
    void MatchByAppId();

    std::unique_ptr<Desktop> x11_;
    std::unique_ptr<FrontSource> front_;
    std::unique_ptr<IdleSource> idle_;
    std::unique_ptr<ProcessSource> processes_;
    DesktopNote note_;
    // What the app id of each window (by key) gave, 0 for no process; a window given none is looked
    // at again when it comes to the front.
    struct AppIdPid {
        std::string AppId;
        uint32_t Pid = 0;
    };
    std::map<uint64_t, AppIdPid> byAppId_;
    uint64_t lastFrontKey_ = 0;
    std::set<std::string> appIdsNoted_;
    int snapshotDepth_ = 0;
    bool frontAnswers_ = false;
    std::optional<SourceWindow> inFront_;
    std::map<WindowId, SourceWindow> natives_;
};

} // namespace wd
