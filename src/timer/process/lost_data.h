// What the timer holds only in memory when it ends is lost with it: counted time that neither its
// store nor the pending file took, records that neither the common folder nor the kept-records file
// took, analytics values not written. It is said exactly, on standard error (the session's
// journal) and in the diagnostic log.
#pragma once

namespace wd {

struct TimerState;

// Says what is lost if the process ends now; nothing when everything is kept.
void ReportLostData(TimerState &state);

} // namespace wd
