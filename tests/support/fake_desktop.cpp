/*
 * FakeDesktop keeps its windows in a map keyed by handle, and every query goes through Find, so an
 * unknown handle gets 0, an empty string, Normal or false instead of an error. Add hands out
 * rising handles, and child or owned windows take the process id of the window they hang from.
 * Removal walks the children recursively and clears the foreground when it goes. FakeProcessSource
 * answers from its process, start-time and other-user maps.
 */
#include "support/fake_desktop.h"

#include "platform/text/text.h"

namespace wd {

WindowId FakeDesktop::Add(FakeWindow w) {
    // Handles count up from next_, so the map's order is creation order, and lists built by
    // walking it come out in that order.
    w.Wnd = next_++;
    windows_[w.Wnd] = w;
    return w.Wnd;
}

WindowId FakeDesktop::AddWindow(uint32_t pid, std::string title, std::string cls, WindowKind kind) {
    FakeWindow w;
    w.Pid = pid;
    w.Title = std::move(title);
    w.Class = std::move(cls);
    w.Kind = kind;
    return Add(std::move(w));
}

WindowId FakeDesktop::AddRelative(WindowId parent, WindowId owner, std::string title, std::string cls) {
    FakeWindow w;
    w.ParentWnd = parent;
    w.OwnerWnd = owner;
    // The pid comes from parent when it is set, else from owner; at() throws for an unknown
    // handle, including 0, since handles start at 0x100.
    w.Pid = windows_.at(parent != 0 ? parent : owner).Pid;
    w.Title = std::move(title);
    w.Class = std::move(cls);
    return Add(std::move(w));
}

WindowId FakeDesktop::AddChild(WindowId parent, std::string title, std::string cls) {
    return AddRelative(parent, 0, std::move(title), std::move(cls));
}

WindowId FakeDesktop::AddOwned(WindowId owner, std::string title, std::string cls) {
    return AddRelative(0, owner, std::move(title), std::move(cls));
}

void FakeDesktop::RemoveWindow(WindowId w) {
    // Children copies the ids into a vector first, so erasing during the recursion cannot break
    // this loop; owned windows have ParentWnd 0 and are not removed.
    for (WindowId c : Children(w))
        RemoveWindow(c);
    windows_.erase(w);
    if (foreground_ == w)
        foreground_ = 0;
}

void FakeDesktop::RemoveProcessWindows(uint32_t pid) {
    // Ids are collected before removing because RemoveWindow erases from windows_; only top-level
    // windows are picked here, and their children go with them.
    std::vector<WindowId> gone;
    for (const auto &[id, w] : windows_)
        if (w.Pid == pid && w.ParentWnd == 0)
            gone.push_back(id);
    for (WindowId w : gone)
        RemoveWindow(w);
}

const FakeWindow *FakeDesktop::Find(WindowId w) const {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
}

std::vector<WindowId> FakeDesktop::TopLevelWindows() {
    std::vector<WindowId> out;
    for (const auto &[id, w] : windows_)
        if (w.ParentWnd == 0)
            out.push_back(id);
    return out;
}

std::vector<WindowId> FakeDesktop::Children(WindowId parent) {
    std::vector<WindowId> out;
    // ParentWnd 0 marks a top-level window, so without this guard Children(0) would list every
    // top-level window.
    if (parent == 0)
        return out;
    for (const auto &[id, w] : windows_)
        if (w.ParentWnd == parent)
            out.push_back(id);
    return out;
}

WindowId FakeDesktop::Parent(WindowId w) {
    const FakeWindow *f = Find(w);
    if (!f)
        return 0;
    // An owned window without a parent reports its owner as parent.
    return f->ParentWnd != 0 ? f->ParentWnd : f->OwnerWnd;
}

WindowId FakeDesktop::Owner(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->OwnerWnd : 0;
}

std::string FakeDesktop::WindowText(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->Title : std::string();
}

std::string FakeDesktop::ClassName(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->Class : std::string();
}

uint32_t FakeDesktop::WindowProcessId(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->Pid : 0;
}

WindowKind FakeDesktop::Kind(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->Kind : WindowKind::Normal;
}

bool FakeDesktop::IsVisible(WindowId w) {
    const FakeWindow *f = Find(w);
    return f && f->Visible;
}

bool FakeDesktop::IsEnabled(WindowId w) {
    const FakeWindow *f = Find(w);
    return f && f->Enabled;
}

WindowRect FakeDesktop::Rect(WindowId w) {
    const FakeWindow *f = Find(w);
    return f ? f->Rect : WindowRect{};
}

// Changes are appended to the caller's list and then cleared here, so each is handed over once.
// The optional stays set, so later takes still return true, with no new changes.
bool FakeDesktop::TakeInputChanges(InputChanges &changes) {
    if (!inputChanges_)
        return false;
    changes.Changes.insert(changes.Changes.end(), inputChanges_->Changes.begin(),
                           inputChanges_->Changes.end());
    inputChanges_->Changes.clear();
    changes.CompleteToMs = inputChanges_->CompleteToMs;
    changes.IdleKnown = inputChanges_->IdleKnown;
    return true;
}

bool FakeDesktop::TopLevelWindowWithTitleExists(std::string_view title) {
    for (const auto &[id, w] : windows_)
        if (w.ParentWnd == 0 && SameText(w.Title, title))
            return true;
    return false;
}

std::vector<ProcessInfo> FakeProcessSource::Processes() {
    std::vector<ProcessInfo> out;
    for (const auto &[pid, info] : processes_)
        out.push_back(info);
    return out;
}

ProcessInfo FakeProcessSource::ProcessOf(uint32_t pid) {
    auto it = processes_.find(pid);
    // An unknown pid still gives a ProcessInfo with that pid and empty names.
    return it == processes_.end() ? ProcessInfo{pid, {}, {}} : it->second;
}

uint64_t FakeProcessSource::StartTimeOf(uint32_t pid) {
    // 0 for an unknown process; a known one without a set start time gives 1.
    if (!processes_.contains(pid))
        return 0;
    auto it = starts_.find(pid);
    return it == starts_.end() ? 1 : it->second;
}

} // namespace wd
