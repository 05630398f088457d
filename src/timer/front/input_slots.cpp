#include "timer/front/input_slots.h"

#include <algorithm>
#include <cmath>

namespace wd {

void StartInputSlots(InputSlots &slots, double nowMs, double periodMs) {
    slots.PeriodMs = periodMs;
    slots.NextMs = nowMs + periodMs;
}

void AddInputChanges(InputSlots &slots, const std::vector<InputChange> &changes) {
    for (InputChange change : changes) {
        if (change.What == InputChange::Kind::Resumed)
            slots.LastResumedMs = std::max(slots.LastResumedMs, change.AtMs);
        else if (change.What == InputChange::Kind::Stopped)
            change.AtMs = std::max(change.AtMs, slots.LastResumedMs);
        const auto at = std::upper_bound(slots.Pending.begin(), slots.Pending.end(), change.AtMs,
                                         [](double ms, const InputChange &c) { return ms < c.AtMs; });
        slots.Pending.insert(at, change);
    }
}

void TakeInputSlots(InputSlots &slots, double completeToMs, size_t maxSamples, std::vector<TakenInput> &out) {
    if (completeToMs < slots.NextMs || slots.PeriodMs <= 0)
        return;
    const auto count = static_cast<size_t>(std::floor((completeToMs - slots.NextMs) / slots.PeriodMs)) + 1;
    if (count > maxSamples)
        slots.NextMs += static_cast<double>(count - maxSamples) * slots.PeriodMs;
    auto next = slots.Pending.begin();
    for (size_t i = 0; i < std::min(count, maxSamples); ++i) {
        const double at = slots.NextMs;
        for (; next != slots.Pending.end() && next->AtMs <= at; ++next)
            ApplyInputChange(slots.Idle, slots.Buttons, *next);
        out.push_back({{IdleMillisecondsAt(slots.Idle, at), slots.Buttons}, at});
        slots.NextMs += slots.PeriodMs;
    }
    slots.Pending.erase(slots.Pending.begin(), next);
}

} // namespace wd
