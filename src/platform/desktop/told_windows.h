// For sources that tell only the window in front: each window as it was last told, so that while
// a dialog is in front the main window it belongs to is still known.
#pragma once

#include "platform/desktop/front_source.h"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace wd {

class ToldWindows {
public:
    void Tell(const SourceWindow &w) {
        if (told_.size() >= kMaxWindows)
            told_.clear(); // a source gone wild costs memory no further
        told_[w.Key] = w;
    }
    // The window in front and, for a dialog, the window it belongs to as last told.
    std::vector<SourceWindow> WithOwner(const std::optional<SourceWindow> &front) const {
        std::vector<SourceWindow> out;
        if (!front)
            return out;
        out.push_back(*front);
        if (const auto owner = told_.find(front->ParentKey);
            front->ParentKey != 0 && front->ParentKey != front->Key && owner != told_.end())
            out.push_back(owner->second);
        return out;
    }

private:
    static constexpr size_t kMaxWindows = 4096;
    std::map<uint64_t, SourceWindow> told_;
};

} // namespace wd
