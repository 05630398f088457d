// Outages seen by the records' writes and reads (the common folder) and by the questions about
// documents' files (their mounts): the user is told once per outage, and told again once what was
// kept meanwhile has been written.
#pragma once

namespace wd {

struct TimerState;

// Takes the folders and mounts that began to hang or came back since the last tick; a folder back
// has its kept records written (again every kRecordsBackRetrySeconds until they are), a mount back
// its documents' kept time merged.
void FollowFolderOutages(TimerState &state);
inline constexpr double kRecordsBackRetrySeconds = 10;

} // namespace wd
