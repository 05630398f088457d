// Processes that update one file together under its lock, for the tests of the lock.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace wd::test {

// Runs body(i) for i < count, each in a process of its own, all started together; true when every
// one returned 0.
bool InProcesses(int count, const std::function<int(int)> &body);

// Makes the folder marker and removes it again: fails when a second holder of a lock is inside at
// the same time (a folder: sshfs keeps a file removed soon after its close as ".fuse_hidden…").
bool EnterAlone(const std::string &marker);

// Adds 1 to the number in file rounds times through LockedUpdate, each time alone inside the lock.
bool CountUnderLock(const std::string &file, const std::string &marker, int rounds,
                    std::chrono::milliseconds wait);

} // namespace wd::test
