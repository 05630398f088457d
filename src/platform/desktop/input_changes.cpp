#include "platform/desktop/input_changes.h"

#include <algorithm>
#include <cmath>

namespace wd {

void ApplyInputChange(IdleNotices &idle, MouseButtons &buttons, const InputChange &change) {
    switch (change.What) {
    case InputChange::Kind::Stopped:
        NoticeIdled(idle, 0, change.AtMs);
        break;
    case InputChange::Kind::Resumed:
        NoticeResumed(idle);
        break;
    case InputChange::Kind::Buttons:
        buttons = change.Buttons;
        break;
    }
}

double LocalFromServerTime(uint32_t serverTime, double nowMs) {
    const auto now = static_cast<int64_t>(std::floor(nowMs));
    const auto ahead = static_cast<int32_t>(serverTime - static_cast<uint32_t>(now));
    return static_cast<double>(now + ahead);
}

void KeepIdleTransition(std::vector<InputChange> &kept, const IdleNotices &before, const IdleNotices &after,
                        double nowMs) {
    if (after.Idle && (!before.Idle || after.InputStoppedMs != before.InputStoppedMs))
        KeepInputChange(kept, {InputChange::Kind::Stopped, after.InputStoppedMs, {}});
    else if (!after.Idle && before.Idle)
        KeepInputChange(kept, {InputChange::Kind::Resumed, nowMs, {}});
}

void KeepInputChange(std::vector<InputChange> &kept, const InputChange &change) {
    if (kept.size() >= kMaxKeptInputChanges) {
        IdleNotices idle;
        MouseButtons buttons;
        double lastMs = kept.front().AtMs;
        for (const InputChange &c : kept) {
            ApplyInputChange(idle, buttons, c);
            lastMs = std::max(lastMs, c.AtMs);
        }
        kept = {{InputChange::Kind::Buttons, lastMs, buttons},
                idle.Idle ? InputChange{InputChange::Kind::Stopped, idle.InputStoppedMs, {}}
                          : InputChange{InputChange::Kind::Resumed, lastMs, {}}};
    }
    kept.push_back(change);
}

} // namespace wd
