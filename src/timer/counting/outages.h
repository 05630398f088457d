// Common-folder outages seen by the records' writes and reads: the user is told once per outage,
// and told again once the records kept meanwhile have been written.
#pragma once

namespace wd {

struct TimerState;

// Takes the folders that began to hang or came back since the last tick; a folder back has its
// kept records written (again every kRecordsBackRetrySeconds until they are).
void FollowFolderOutages(TimerState &state);
inline constexpr double kRecordsBackRetrySeconds = 10;

} // namespace wd
