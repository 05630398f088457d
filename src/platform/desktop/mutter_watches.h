// What mutter's idle monitor said through its watches, as idle notices. An idle watch fires once
// each time the idle time reaches its interval (mutter sets it again at the next input only); a
// user-active watch fires once, at the next input, and is then gone. A reading of the idle time
// (GetIdletime) seeds the state when the monitor appears and checks it while no watch fired.
#pragma once

#include "platform/desktop/idle_notices.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace wd {

struct MutterWatches {
    bool Known = false; // seeded since the monitor appeared; else the idle time is unknown
    std::vector<std::pair<uint32_t, uint32_t>> IdleWatches; // watch id, interval in ms
    std::vector<uint32_t> Fired;                            // intervals fired since the last input
    bool ActiveWatchAsked = false; // a user-active watch was asked for and has not fired
    uint32_t ActiveWatchId = 0;    // its id once mutter answered
    uint64_t ActiveAsks = 0;       // user-active watches asked for, to match each answer
    uint64_t Events = 0;           // changes taken, to tell a reading asked before one from after
    IdleNotices Notices;
};

// What the source asks the monitor next.
enum class WatchStep { Nothing, AddActiveWatch };

// The monitor is gone (or has not answered yet): the idle time is unknown until seeded again.
void WatchesLost(MutterWatches &w);
// The monitor answered: its idle watches and a reading of the idle time taken after they were
// added. A reading under the shortest interval is input now, as with the watches alone.
WatchStep WatchesSeeded(MutterWatches &w, std::vector<std::pair<uint32_t, uint32_t>> idleWatches,
                        uint64_t idleMs, double nowMs);
// Watch id fired at nowMs: an idle watch, or the user-active watch (its id, or any other while
// mutter's answer with the id has not come); other ids (a watch whose answer came too late) are
// none of ours. An idle watch that fires twice without the user-active watch between tells an
// input that one missed (it came before the watch was added): mutter sets idle watches again
// only at input.
WatchStep WatchFired(MutterWatches &w, uint32_t id, double nowMs);
// Mutter's answer to the ask-th user-active watch asked for (ActiveAsks then): its id, or
// nothing when it could not be added (the next idle watch to fire asks again).
void ActiveWatchAnswered(MutterWatches &w, uint64_t ask, std::optional<uint32_t> id);
// Whether a reading is worth asking for: the state says input, and no watch fired since (an idle
// inhibitor keeps mutter's idle watches from firing, not its user-active watch).
bool WantsReading(const MutterWatches &w);
// A reading asked for when Events was eventsAtAsk came at nowMs; dropped when anything changed
// since.
WatchStep IdleRead(MutterWatches &w, uint64_t idleMs, uint64_t eventsAtAsk, double nowMs);
// Milliseconds since the last input at nowMs; nothing while unknown.
std::optional<uint64_t> WatchedIdleMs(const MutterWatches &w, double nowMs);

} // namespace wd
