// The session's part of the tick: its start and end, the split at midnight, documents whose
// windows have closed written and dropped, and applications that have ended removed.
#pragma once

namespace wd {

struct TimerState;

void SessionTick(TimerState &state);

} // namespace wd
