// Lists of running processes, their threads and the windows of a process, a thread or a parent
// window, built from the desktop and the process source. A thread is its process here: every
// process has exactly one thread entry whose id is the process id.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/programs/process_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wd {

struct TWindowEntry {
    uint32_t ProcessId = 0;
    uint32_t ThreadId = 0;
    WindowId Wnd = 0;
    WindowId Parent = 0;
    WindowId Owner = 0;
    bool Visible = false;
    bool Enabled = false;
    bool AppWindow = false; // would get a task-bar button
    WindowRect Rect;
    std::string Text;
    std::string ClassName;
};
using TWindowList = std::vector<TWindowEntry>;

struct TThreadEntry {
    uint32_t OwnerProcessId = 0;
    uint32_t ThreadId = 0;
    TWindowList Windows; // filled only when windows are asked for
};
using TThreadList = std::vector<TThreadEntry>;

struct TProcessEntry {
    uint32_t ProcessId = 0;
    std::string ExeName;        // the program id
    std::string ExecutableName; // the executable's file name as an id
    uint8_t ExeType = 0;        // not known here: always 0
    TThreadList Threads;        // filled only when threads are asked for
};
using TProcessList = std::vector<TProcessEntry>;

// Every call clears the list it fills first.
void GetProcessList(ProcessSource &processes, Desktop &desktop, bool withThreads, bool withWindows,
                    TProcessList &list);
// Threads of one process, or of all processes for processId 0.
void GetThreadList(ProcessSource &processes, Desktop &desktop, uint32_t processId, bool withWindows,
                   TThreadList &list);
// Top-level windows, filtered by process and thread when not 0, and to application windows on request.
void GetWindowList(Desktop &desktop, uint32_t processId, uint32_t threadId, bool appWindowsOnly,
                   TWindowList &list);
// Every descendant of parent, depth first in stacking order.
void GetChildWindowList(Desktop &desktop, WindowId parent, TWindowList &list);

// The process showing the window with its ids; empty ids when there is none or it is unknown.
ProcessInfo GetWindowProcess(Desktop &desktop, ProcessSource &processes, WindowId wnd);
// Its program id.
std::string GetWindowExeName(Desktop &desktop, ProcessSource &processes, WindowId wnd);

} // namespace wd
