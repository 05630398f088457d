#include "platform/desktop/mutter_watches.h"

#include <algorithm>

namespace wd {

namespace {

uint32_t ShortestInterval(const MutterWatches &w) {
    uint32_t shortest = 0;
    for (const auto &[id, interval] : w.IdleWatches)
        if (shortest == 0 || interval < shortest)
            shortest = interval;
    return shortest;
}

void AskActiveWatch(MutterWatches &w) {
    w.ActiveWatchAsked = true;
    w.ActiveWatchId = 0;
    ++w.ActiveAsks;
}

// Idle since the reading: the user-active watch tells the next input.
WatchStep TakeReading(MutterWatches &w, uint64_t idleMs, double nowMs) {
    if (idleMs < ShortestInterval(w))
        return WatchStep::Nothing;
    NoticeIdleFor(w.Notices, idleMs, nowMs);
    if (w.ActiveWatchAsked)
        return WatchStep::Nothing;
    AskActiveWatch(w);
    return WatchStep::AddActiveWatch;
}

void Input(MutterWatches &w) {
    NoticeResumed(w.Notices);
    w.Fired.clear();
}

} // namespace

void WatchesLost(MutterWatches &w) {
    const uint64_t events = w.Events, asks = w.ActiveAsks;
    w = MutterWatches{};
    w.Events = events + 1;
    w.ActiveAsks = asks;
}

WatchStep WatchesSeeded(MutterWatches &w, std::vector<std::pair<uint32_t, uint32_t>> idleWatches,
                        uint64_t idleMs, double nowMs) {
    WatchesLost(w);
    w.Known = true;
    w.IdleWatches = std::move(idleWatches);
    return TakeReading(w, idleMs, nowMs);
}

WatchStep WatchFired(MutterWatches &w, uint32_t id, double nowMs) {
    if (!w.Known)
        return WatchStep::Nothing; // the reading to come tells it
    const auto watch = std::find_if(w.IdleWatches.begin(), w.IdleWatches.end(),
                                    [id](const auto &idle) { return idle.first == id; });
    if (watch == w.IdleWatches.end()) {
        if (!w.ActiveWatchAsked || (w.ActiveWatchId != 0 && w.ActiveWatchId != id))
            return WatchStep::Nothing;
        ++w.Events;
        Input(w);
        w.ActiveWatchAsked = false; // it is gone once fired
        w.ActiveWatchId = 0;
        return WatchStep::Nothing;
    }
    ++w.Events;
    const uint32_t interval = watch->second;
    if (std::find(w.Fired.begin(), w.Fired.end(), interval) != w.Fired.end())
        Input(w);
    NoticeIdled(w.Notices, interval, nowMs);
    w.Fired.push_back(interval);
    if (w.ActiveWatchAsked)
        return WatchStep::Nothing;
    AskActiveWatch(w);
    return WatchStep::AddActiveWatch;
}

void ActiveWatchAnswered(MutterWatches &w, uint64_t ask, std::optional<uint32_t> id) {
    if (!w.ActiveWatchAsked || ask != w.ActiveAsks)
        return; // fired already, or an older one
    if (id) {
        w.ActiveWatchId = *id;
    } else {
        w.ActiveWatchAsked = false;
        w.ActiveWatchId = 0;
    }
}

bool WantsReading(const MutterWatches &w) {
    return w.Known && !w.Notices.Idle;
}

WatchStep IdleRead(MutterWatches &w, uint64_t idleMs, uint64_t eventsAtAsk, double nowMs) {
    if (!WantsReading(w) || w.Events != eventsAtAsk)
        return WatchStep::Nothing;
    ++w.Events;
    return TakeReading(w, idleMs, nowMs);
}

std::optional<uint64_t> WatchedIdleMs(const MutterWatches &w, double nowMs) {
    if (!w.Known)
        return std::nullopt;
    return IdleMillisecondsAt(w.Notices, nowMs);
}

} // namespace wd
