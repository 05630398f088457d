// Running a helper program to its end, with a time limit. The argument list reaches the program
// as it is, never through a shell; its input and output lead nowhere; it runs in a process group
// of its own, so a time-out ends whatever it started as well.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace wd {

struct ProgramRun {
    bool started = false;
    bool timedOut = false; // killed at the time limit
    bool stopped = false;  // killed because the caller no longer wanted it
    int exitCode = -1;     // -1 when it ended by a signal
    bool Succeeded() const { return started && !timedOut && !stopped && exitCode == 0; }
};

// Runs program (an absolute path) with args (args[0] is its own name) in this process's
// environment and waits for it; at the time limit, or as soon as stop() says so, its process group
// is killed.
ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &args,
                      std::chrono::milliseconds timeLimit, const std::function<bool()> &stop = {});

} // namespace wd
