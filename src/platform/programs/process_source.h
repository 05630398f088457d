// The running processes and their program ids. A program id always ends in ".exe". A native
// program is known by the command that started it: the base name of argv[0] when argv[0] leads to
// the process's executable, else the executable's file name; a Windows program run under Wine by
// the file name in argv[0].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wd {

struct ProcessInfo {
    uint32_t ProcessId = 0;
    std::string ProgramId;      // what is stored and shown
    std::string ExecutableName; // the executable's file name as an id; a list line may name either
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // Every process whose program can be read, in ascending pid order.
    virtual std::vector<ProcessInfo> Processes() = 0;
    // The ids of one process; both empty when it is gone or unreadable.
    virtual ProcessInfo ProcessOf(uint32_t pid) = 0;
    // The process this code runs in.
    virtual uint32_t OwnProcessId() = 0;
    // When the process started (clock ticks since boot); 0 when it is gone or unreadable. A pid
    // with another start time is another process.
    virtual uint64_t StartTimeOf(uint32_t pid) = 0;
    // Whether the process runs as the user this code runs as.
    virtual bool RunsAsThisUser(uint32_t pid) = 0;

    std::string ProgramIdOf(uint32_t pid) { return ProcessOf(pid).ProgramId; }
};

// Reads /proc; one thread at a time. What a search of argv[0] found is kept while the same
// program runs under its pid (same start time and executable), so the id stays put when the
// process changes folder or rewrites argv[0] later.
class ProcProcessSource final : public ProcessSource {
public:
    explicit ProcProcessSource(std::string procRoot = "/proc") : root_(std::move(procRoot)) {}
    std::vector<ProcessInfo> Processes() override;
    ProcessInfo ProcessOf(uint32_t pid) override;
    uint32_t OwnProcessId() override;
    uint64_t StartTimeOf(uint32_t pid) override;
    bool RunsAsThisUser(uint32_t pid) override;

private:
    struct Known {
        uint64_t StartTime = 0;
        std::string Executable;
        ProcessInfo Info;
    };
    std::string root_;
    std::unordered_map<uint32_t, Known> known_;
};

// The program id from the executable's path and the process's argv[0]: for a Wine loader the file
// name in argv[0] (after the last '\' or '/'); else the base name of argv[0] when argv0IsCommand
// (it leads to the executable), else the executable's file name. ".exe" is appended unless the
// name already ends in it (any case). Empty when no name is left.
std::string ProgramIdFrom(std::string_view exePath, std::string_view argv0, bool argv0IsCommand = false);

// The program's name: the id without its ".exe" (any case).
std::string_view WithoutExeSuffix(std::string_view programId);

// Wine runs every Windows program through one of its loaders (a file name: "wine", "wine64" ...).
bool IsWineLoader(std::string_view name);

} // namespace wd
