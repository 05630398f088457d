// From the window in front to the current document: the tick (DetectActiveDocument, declared in
// timer_events.h) charges the second that passed, keeps the session, then finds the document in
// front again.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/settings/string_list.h"
#include "timer/counting/events.h"
#include "timer/front/this_tick.h"

namespace wd {

// The window inside w that holds the document, or 0: the titles in front decide, with the
// monitored extensions.
WindowId GetActiveMdiChild(Desktop &desktop, const TickFront &tick, const StringList &extensions, WindowId w);

} // namespace wd
