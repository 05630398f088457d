#include "platform/desktop/wayland_desktop.h"

#include "platform/programs/app_ids.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace wd {

namespace {

constexpr size_t kMaxAppIdsNoted = 256;

} // namespace

WaylandDesktop::WaylandDesktop(std::unique_ptr<Desktop> x11, std::unique_ptr<FrontSource> front,
                               std::unique_ptr<IdleSource> idle, std::unique_ptr<ProcessSource> processes,
                               DesktopNote note)
    : x11_(std::move(x11)), front_(std::move(front)), idle_(std::move(idle)),
      processes_(std::move(processes)), note_(std::move(note)) {}

WaylandDesktop::~WaylandDesktop() = default;

void WaylandDesktop::Refresh(bool force) {
    if (snapshotDepth_ > 0 && !force)
        return;
    natives_.clear();
    inFront_.reset();
    frontAnswers_ = false;
    if (!front_)
        return;
    front_->Update();
    frontAnswers_ = front_->Answers();
    if (!frontAnswers_)
        return;
    inFront_ = front_->Front();
    // A source that tells neither the process nor Xwayland windows apart (a wlroots compositor
    // other than sway): the window Xwayland's manager made active is the one in front when
    // their titles agree.
    if (inFront_ && !inFront_->X11 && inFront_->Pid == 0 && x11_) {
        const WindowId active = x11_->ForegroundWindow();
        if (active != 0 && !IsNativeWindowId(active) && x11_->WindowText(active) == inFront_->Title) {
            inFront_->X11 = true;
            inFront_->X11Id = static_cast<uint32_t>(active);
        }
    }
    for (SourceWindow &w : front_->Windows())
        if (w.Key != 0 && !w.X11 && !(inFront_ && inFront_->X11 && w.Key == inFront_->Key))
            natives_[NativeId(w.Key)] = std::move(w);
    if (inFront_ && !inFront_->X11 && inFront_->Key != 0)
        natives_[NativeId(inFront_->Key)] = *inFront_;
    MatchByAppId();
}

void WaylandDesktop::MatchByAppId() {
    if (!processes_ || front_->TellsProcesses())
        return;
    const uint64_t frontKey = inFront_ && !inFront_->X11 ? inFront_->Key : 0;
    const bool frontChanged = frontKey != lastFrontKey_;
    lastFrontKey_ = frontKey;
    std::erase_if(byAppId_, [&](const auto &known) {
        return natives_.count(NativeId(known.first)) == 0 ||
               (frontChanged && known.first == frontKey && known.second.Pid == 0);
    });
    std::vector<SourceWindow *> unknown;
    for (auto &[id, w] : natives_) {
        if (w.Pid != 0)
            continue;
        const auto known = byAppId_.find(w.Key);
        if (known != byAppId_.end() && known->second.AppId == w.AppId)
            w.Pid = known->second.Pid;
        else
            unknown.push_back(&w);
    }
    if (unknown.empty())
        return;
    const std::vector<ProcessInfo> running = processes_->Processes();
    for (SourceWindow *w : unknown) {
        // A source that cannot tell Xwayland windows apart lists them too: X11Desktop answers
        // for those.
        const bool x11Twin = x11_ && x11_->TopLevelWindowWithTitleExists(w->Title);
        const AppIdMatch match = x11Twin ? AppIdMatch{} : MatchAppId(w->AppId, running, *processes_);
        w->Pid = match.Pid;
        byAppId_[w->Key] = AppIdPid{w->AppId, match.Pid};
        if (match.Pid == 0 && !x11Twin && note_ && appIdsNoted_.size() < kMaxAppIdsNoted &&
            appIdsNoted_.insert(w->AppId).second)
            note_(AppIdMatchNote(w->AppId, match));
    }
}

const SourceWindow *WaylandDesktop::Native(WindowId w) {
    if (!IsNativeWindowId(w))
        return nullptr;
    Refresh();
    const auto it = natives_.find(w);
    return it == natives_.end() ? nullptr : &it->second;
}

WindowId WaylandDesktop::ForegroundWindow() {
    Refresh();
    if (!frontAnswers_)
        return x11_ ? x11_->ForegroundWindow() : 0;
    if (!inFront_)
        return 0; // a second in no window at all
    if (!inFront_->X11)
        return inFront_->Key ? NativeId(inFront_->Key) : 0;
    // An Xwayland window: its X id when told, else the one Xwayland's window manager made active.
    if (inFront_->X11Id)
        return inFront_->X11Id;
    return x11_ ? x11_->ForegroundWindow() : 0;
}

std::vector<WindowId> WaylandDesktop::TopLevelWindows() {
    Refresh();
    std::vector<WindowId> out = x11_ ? x11_->TopLevelWindows() : std::vector<WindowId>{};
    for (const auto &[id, w] : natives_)
        out.push_back(id);
    return out;
}

std::vector<WindowId> WaylandDesktop::Children(WindowId w) {
    if (IsNativeWindowId(w) || !x11_)
        return {};
    return x11_->Children(w);
}

WindowId WaylandDesktop::NativeOwner(WindowId w) {
    const SourceWindow *n = Native(w);
    if (!n || n->ParentKey == 0 || n->ParentKey == n->Key)
        return 0;
    // The owner need not be listed: a source that tells only the window in front names it by key.
    return NativeId(n->ParentKey);
}

// As for X11 windows, a top-level window's parent is its owner: a dialog's main window.
WindowId WaylandDesktop::Parent(WindowId w) {
    if (IsNativeWindowId(w))
        return NativeOwner(w);
    return x11_ ? x11_->Parent(w) : 0;
}

WindowId WaylandDesktop::Owner(WindowId w) {
    if (IsNativeWindowId(w))
        return NativeOwner(w);
    return x11_ ? x11_->Owner(w) : 0;
}

std::string WaylandDesktop::WindowText(WindowId w) {
    if (IsNativeWindowId(w)) {
        const SourceWindow *n = Native(w);
        return n ? n->Title : std::string();
    }
    return x11_ ? x11_->WindowText(w) : std::string();
}

std::string WaylandDesktop::ClassName(WindowId w) {
    if (IsNativeWindowId(w)) {
        const SourceWindow *n = Native(w);
        return n ? n->AppId : std::string();
    }
    return x11_ ? x11_->ClassName(w) : std::string();
}

uint32_t WaylandDesktop::WindowProcessId(WindowId w) {
    if (IsNativeWindowId(w)) {
        const SourceWindow *n = Native(w);
        return n ? n->Pid : 0;
    }
    return x11_ ? x11_->WindowProcessId(w) : 0;
}

WindowKind WaylandDesktop::Kind(WindowId w) {
    if (IsNativeWindowId(w))
        return WindowKind::Normal;
    return x11_ ? x11_->Kind(w) : WindowKind::Normal;
}

bool WaylandDesktop::IsVisible(WindowId w) {
    if (IsNativeWindowId(w))
        return Native(w) != nullptr;
    return x11_ && x11_->IsVisible(w);
}

bool WaylandDesktop::IsEnabled(WindowId w) {
    if (IsNativeWindowId(w))
        return Native(w) != nullptr;
    return x11_ && x11_->IsEnabled(w);
}

WindowRect WaylandDesktop::Rect(WindowId w) {
    return IsNativeWindowId(w) || !x11_ ? WindowRect{} : x11_->Rect(w);
}

bool WaylandDesktop::TopLevelWindowWithTitleExists(std::string_view title) {
    Refresh();
    for (const auto &[id, w] : natives_)
        if (SameText(w.Title, title))
            return true;
    return x11_ && x11_->TopLevelWindowWithTitleExists(title);
}

std::optional<uint64_t> WaylandDesktop::IdleMilliseconds() {
    if (idle_)
        return idle_->IdleMilliseconds();
    return x11_ ? x11_->IdleMilliseconds() : std::nullopt;
}

MouseButtons WaylandDesktop::ButtonsDown() {
    return x11_ ? x11_->ButtonsDown() : MouseButtons{};
}

InputSample WaylandDesktop::SampleInput() {
    // The input sampler's thread: the X11 desktop's sample and the idle source are safe there.
    InputSample s = x11_ ? x11_->SampleInput() : InputSample{std::nullopt, {}};
    if (idle_)
        s.IdleMilliseconds = idle_->IdleMilliseconds();
    return s;
}

bool WaylandDesktop::TakeInputChanges(InputChanges &changes) {
    if (!idle_ || !idle_->TellsChanges())
        return false;
    InputChanges x11;
    if (x11_ && !x11_->TakeInputChanges(x11))
        return false; // buttons asked for by the sampler
    for (const InputChange &c : x11.Changes)
        if (c.What == InputChange::Kind::Buttons)
            changes.Changes.push_back(c);
    changes.IdleKnown = idle_->TakeInputChanges(changes.Changes);
    // The idle source dates a stop when its first notice comes, its threshold after.
    const double complete = MonotonicMs() - static_cast<double>(kInputChangesLate.count());
    changes.CompleteToMs = x11_ ? std::min(x11.CompleteToMs, complete) : complete;
    return true;
}

DesktopSight WaylandDesktop::Sight() {
    Refresh();
    DesktopSight sight;
    const DesktopSight x11 = x11_ ? x11_->Sight() : DesktopSight{FrontSight::NoWindows, false};
    sight.Front = frontAnswers_ ? FrontSight::Every : x11.Front;
    sight.IdleTime = idle_ ? idle_->IdleMilliseconds().has_value() : x11.IdleTime;
    return sight;
}

std::string WaylandDesktop::FrontAdvice() {
    Refresh();
    return front_ && !frontAnswers_ ? front_->Advice() : std::string();
}

void WaylandDesktop::BeginSnapshot() {
    if (snapshotDepth_++ > 0)
        return;
    if (x11_)
        x11_->BeginSnapshot();
    Refresh(true);
}

void WaylandDesktop::EndSnapshot() {
    if (snapshotDepth_ == 0 || --snapshotDepth_ > 0)
        return;
    if (x11_)
        x11_->EndSnapshot();
}

} // namespace wd
