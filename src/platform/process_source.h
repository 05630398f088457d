// The running processes and their program ids. The program id is the file name of the executable
// (or, for a Windows program run under Wine, the file name in argv[0]) and always ends in ".exe".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ProcessInfo {
    uint32_t ProcessId = 0;
    std::string ProgramId;
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // Every process whose program can be read, in ascending pid order.
    virtual std::vector<ProcessInfo> Processes() = 0;
    // The program id of one process; empty when it is gone or unreadable.
    virtual std::string ProgramIdOf(uint32_t pid) = 0;
    // The process this code runs in.
    virtual uint32_t OwnProcessId() = 0;
};

// Reads /proc.
class ProcProcessSource final : public ProcessSource {
public:
    explicit ProcProcessSource(std::string procRoot = "/proc") : root_(std::move(procRoot)) {}
    std::vector<ProcessInfo> Processes() override;
    std::string ProgramIdOf(uint32_t pid) override;
    uint32_t OwnProcessId() override;

private:
    std::string root_;
};

// The program id from the executable's path and the process's argv[0]: the file name of the
// executable, or for a Wine loader the file name in argv[0] (after the last '\' or '/'); ".exe"
// is appended unless the name already ends in it (any case). Empty when no name is left.
std::string ProgramIdFrom(std::string_view exePath, std::string_view argv0);

} // namespace wd
