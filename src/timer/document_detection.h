// From the window in front to the current document: the tick (DetectActiveDocument, declared in
// timer_events.h) charges the second that passed, keeps the session, then finds the document in
// front again.
#pragma once

#include "platform/desktop.h"
#include "timer/timer_events.h"

namespace wd {

struct TimerState;

// The window inside w that holds the document, or 0.
WindowId GetActiveMdiChild(TimerState &state, WindowId w);

} // namespace wd
