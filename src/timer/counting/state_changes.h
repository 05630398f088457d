// What the timer does when the log-on session ends or is locked ("Shutdown"), the machine suspends
// ("Standby"), either returns ("Wakeup"), the settings file changes ("Update", found by the
// 15-second check) or the wall clock is set. HandleStateChange, CheckIniModified and
// AdjustForTimeChange themselves are declared in timer_events.h.
#pragma once

#include "timer/counting/events.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

struct TimerState;

// A session is recorded only when it lasted longer than this (17.28 seconds), in days.
inline constexpr double kMinSessionLength = 0.0002;

// Fingerprint of the settings file: its size, modification time and a hash of all its bytes, so
// any rewrite that changes a byte or the time is seen. Never 0 for a readable file; 0 when the
// file cannot be read (0 in IniChecksum forces an update at the next check).
uint32_t IniFileChecksum(const std::string &path);

// The three closing steps the state changes share.
// Ends a pending activity prompt with word appended to what the user typed, and records it.
void ClosePendingActivity(TimerState &state, std::string_view word);
// Records the running task (when there is one) and keeps the automatic task prompt away.
void CloseRunningTask(TimerState &state);
// Records the session when it lasted long enough.
void CloseSession(TimerState &state);

} // namespace wd
