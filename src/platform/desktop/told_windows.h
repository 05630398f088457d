// For sources that tell only the window in front: each window as it was last told, kept until the
// source says it closed or its process ends, so that a program's window is still known while
// another is in front (its document open, the program running) and while a dialog of it is.
#pragma once

#include "platform/desktop/front_source.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace wd {

class ToldWindows {
public:
    void Tell(const SourceWindow &w) {
        if (told_.size() >= kMaxWindows && !told_.contains(w.Key))
            told_.clear(); // a source gone wild costs memory no further
        told_[w.Key] = w;
    }
    // The source says the window closed.
    void Forget(uint64_t key) { told_.erase(key); }
    // The source went away: what closed meanwhile was not told.
    void Clear() { told_.clear(); }
    // The window in front first, then the others as last told: the one a dialog in front belongs
    // to, and each whose process still runs (a window of no known process only while in front).
    std::vector<SourceWindow> Listed(const std::optional<SourceWindow> &front) const {
        std::vector<SourceWindow> out;
        if (front)
            out.push_back(*front);
        const uint64_t frontKey = front ? front->Key : 0;
        const uint64_t ownerKey = front && front->ParentKey != front->Key ? front->ParentKey : 0;
        for (const auto &[key, w] : told_)
            if (key != frontKey && (key == ownerKey || ProcessRuns(w.Pid)))
                out.push_back(w);
        return out;
    }

private:
    static bool ProcessRuns(uint32_t pid) {
        return pid != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    }

    static constexpr size_t kMaxWindows = 4096;
    std::map<uint64_t, SourceWindow> told_;
};

} // namespace wd
