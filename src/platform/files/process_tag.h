// Names a process among all that ran on any machine: what a lock file and a copy of records kept
// for a later run say of their writer, so that another process can tell whether it still runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

// When the process of /proc/<pid> (dir) started: clock ticks since boot, field 22 of its stat;
// 0 when unknown.
uint64_t ProcessStartTime(const std::string &dir);

// Names this process among all that ran on this machine: host, boot id, pid and start time.
std::string OwnProcessTag();
// False when the tag names a process of this machine that has ended (also before the machine was
// last started) or cannot be read as a tag; a process of another machine counts as running.
bool ProcessTagRunning(std::string_view tag);
// Whether the tag names a process of this machine's name (whatever its boot): only then can this
// process tell whether it still runs.
bool ProcessTagOfThisHost(std::string_view tag);

} // namespace wd
