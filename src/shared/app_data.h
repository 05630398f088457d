// The running applications the timer has met: the application in front and the two arrays of
// monitored and other processes, with the input counters of the weekly application analytics.
#pragma once

#include "platform/desktop/desktop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wd {

struct TAppData {
    std::string ExeName; // the program id
    WindowId Wnd = 0;
    uint32_t ProcessId = 0;
    uint32_t ThreadId = 0;
    int32_t InputWeight = 0;
    int32_t ActiveTicks = 0;
    std::string ExecutableName; // the executable's file name as an id; application lines may name it
};

// Which of the two arrays an operation works on.
enum class AppArray { Monitor, Ignore };

struct TRunningApps {
    TAppData Current;                  // the application last identified in front; counters stay 0
    std::vector<TAppData> MonitorApps; // processes whose program is in the application list
    std::vector<TAppData> IgnoreApps;  // other processes with windows that were met
    uint32_t OwnProcessId = 0;         // the timer's own process, always among MonitorApps

    std::vector<TAppData> &Apps(AppArray a) { return a == AppArray::Monitor ? MonitorApps : IgnoreApps; }
    const std::vector<TAppData> &Apps(AppArray a) const {
        return a == AppArray::Monitor ? MonitorApps : IgnoreApps;
    }
};

} // namespace wd
