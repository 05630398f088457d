/*
 * Builds window, thread and process lists from a Desktop and a ProcessSource, with each process
 * standing as its own single thread, so a thread id is always the process id. DescribeWindow fills
 * one entry from the desktop's queries. Top-level listing filters by process before describing,
 * and child listing walks the tree depth first. Thread lists gather all top-level windows once and
 * give each process the ones with its id, and process lists attach those threads by position.
 */
#include "shared/enum_stuff.h"

namespace wd {

namespace {

TWindowEntry DescribeWindow(Desktop &desktop, WindowId w, uint32_t pid) {
    TWindowEntry e;
    e.Wnd = w;
    e.ProcessId = pid;
    // The thread id is the process id, so the thread filter in GetWindowList compares against pid
    // as well.
    e.ThreadId = e.ProcessId;
    e.Parent = desktop.Parent(w);
    e.Owner = desktop.Owner(w);
    e.Visible = desktop.IsVisible(w);
    e.Enabled = desktop.IsEnabled(w);
    e.Rect = desktop.Rect(w);
    e.Text = desktop.WindowText(w);
    e.ClassName = desktop.ClassName(w);
    // Only ordinary windows get a task-bar button; tool, desktop and dock windows do not.
    e.AppWindow = e.Owner == 0 && e.Parent == 0 && e.Visible && desktop.Kind(w) == WindowKind::Normal;
    return e;
}

void AddDescendants(Desktop &desktop, WindowId parent, TWindowList &list, int depth) {
    if (depth > 64) // a cycle or a pathological tree; X11 trees are never this deep
        return;
    for (WindowId c : desktop.Children(parent)) {
        // Each child is listed, then its whole subtree, before the next sibling. The depth limit
        // counts from the parent passed to GetChildWindowList.
        list.push_back(DescribeWindow(desktop, c, desktop.WindowProcessId(c)));
        AddDescendants(desktop, c, list, depth + 1);
    }
}

} // namespace

void GetWindowList(Desktop &desktop, uint32_t processId, uint32_t threadId, bool appWindowsOnly,
                   TWindowList &list) {
    list.clear();
    for (WindowId w : desktop.TopLevelWindows()) {
        uint32_t pid = desktop.WindowProcessId(w);
        if (processId != 0 && pid != processId)
            continue;
        // threadId is matched against the process id, since that is what each window's thread id
        // holds. Passing both with different values, such as 5 and 6, lists nothing.
        if (threadId != 0 && pid != threadId)
            continue;
        TWindowEntry e = DescribeWindow(desktop, w, pid);
        if (appWindowsOnly && !e.AppWindow)
            continue;
        list.push_back(std::move(e));
    }
}

void GetChildWindowList(Desktop &desktop, WindowId parent, TWindowList &list) {
    list.clear();
    // Window 0 yields an empty list rather than a walk.
    if (parent != 0)
        AddDescendants(desktop, parent, list, 0);
}

namespace {

// One thread per process (the thread id is the process id), with its windows when asked for.
TThreadList ThreadsOf(const std::vector<uint32_t> &pids, Desktop &desktop, bool withWindows) {
    TThreadList list;
    TWindowList all;
    if (withWindows) // one pass over the windows serves every thread
        GetWindowList(desktop, 0, 0, false, all);
    for (uint32_t pid : pids) {
        TThreadEntry t;
        t.OwnerProcessId = pid;
        t.ThreadId = pid;
        // Windows with process id 0 are not given to a thread of id 0.
        if (withWindows && pid != 0)
            for (const TWindowEntry &w : all)
                if (w.ProcessId == pid)
                    t.Windows.push_back(w);
        list.push_back(std::move(t));
    }
    return list;
}

} // namespace

void GetThreadList(ProcessSource &processes, Desktop &desktop, uint32_t processId, bool withWindows,
                   TThreadList &list) {
    list.clear();
    std::vector<uint32_t> pids;
    for (const ProcessInfo &p : processes.Processes())
        if (processId == 0 || p.ProcessId == processId)
            pids.push_back(p.ProcessId);
    list = ThreadsOf(pids, desktop, withWindows);
}

void GetProcessList(ProcessSource &processes, Desktop &desktop, bool withThreads, bool withWindows,
                    TProcessList &list) {
    list.clear();
    std::vector<uint32_t> pids;
    for (ProcessInfo &p : processes.Processes()) {
        TProcessEntry e;
        e.ProcessId = p.ProcessId;
        e.ExeName = std::move(p.ProgramId);
        e.ExecutableName = std::move(p.ExecutableName);
        pids.push_back(e.ProcessId);
        list.push_back(std::move(e));
    }
    if (!withThreads)
        return;
    TThreadList threads = ThreadsOf(pids, desktop, withWindows);
    // ThreadsOf returns one entry per pid in the order given, and pids was filled alongside list.
    // So threads[i] belongs to list[i], and each process gets exactly one thread.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].Threads.push_back(std::move(threads[i]));
}

ProcessInfo GetWindowProcess(Desktop &desktop, ProcessSource &processes, WindowId wnd) {
    // Window 0, or a window whose process id comes back as 0, gives an empty ProcessInfo without
    // asking the process source.
    uint32_t pid = wnd != 0 ? desktop.WindowProcessId(wnd) : 0;
    if (pid == 0)
        return {};
    return processes.ProcessOf(pid);
}

std::string GetWindowExeName(Desktop &desktop, ProcessSource &processes, WindowId wnd) {
    return GetWindowProcess(desktop, processes, wnd).ProgramId;
}

} // namespace wd
