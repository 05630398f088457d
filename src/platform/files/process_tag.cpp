#include "platform/files/process_tag.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"

#include <mutex>
#include <unistd.h>
#include <vector>

namespace wd {

namespace {

// A process never outlives its boot, and its start time never changes: both are read once (the
// start time again in a forked child). A write of a lock or a copy asks for them every few seconds.
std::mutex cacheMutex;

std::string BootId() {
    static std::string cached;
    std::lock_guard lock(cacheMutex);
    if (cached.empty()) {
        std::optional<std::string> id = ReadFileBytes("/proc/sys/kernel/random/boot_id", 64);
        cached = id ? Trim(*id) : std::string();
    }
    return cached;
}

uint64_t OwnStartTime(pid_t pid) {
    static pid_t cachedPid = 0;
    static uint64_t cachedStart = 0;
    std::lock_guard lock(cacheMutex);
    if (cachedPid != pid || cachedStart == 0) {
        cachedPid = pid;
        cachedStart = ProcessStartTime("/proc/" + std::to_string(pid));
    }
    return cachedStart;
}

std::string HostName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

} // namespace

std::string OwnProcessTag() {
    const pid_t pid = getpid();
    return HostName() + "/" + BootId() + "/" + std::to_string(pid) + "/" + std::to_string(OwnStartTime(pid));
}

bool ProcessTagRunning(std::string_view tag) {
    std::vector<std::string> parts = SplitFields(tag, '/');
    long long pid = 0;
    if (parts.size() != 4 || !TryStrToInt(parts[2], pid) || pid <= 0)
        return false;
    if (parts[0] != HostName())
        return true; // only a timer of that machine can tell
    if (parts[1] != BootId())
        return false;
    const uint64_t started = ProcessStartTime("/proc/" + parts[2]);
    return started != 0 && std::to_string(started) == parts[3];
}

bool ProcessTagOfThisHost(std::string_view tag) {
    std::vector<std::string> parts = SplitFields(tag, '/');
    return parts.size() == 4 && parts[0] == HostName();
}

uint64_t ProcessStartTime(const std::string &dir) {
    std::optional<std::string> text = ReadFileBytes(dir + "/stat", 2048);
    size_t close = text ? text->rfind(')') : std::string::npos; // the command may hold ')'
    if (close == std::string::npos || close + 2 > text->size())
        return 0;
    std::vector<std::string> fields = SplitFields(std::string_view(*text).substr(close + 2), ' ');
    long long ticks = 0;
    if (fields.size() < 20 || !TryStrToInt(fields[19], ticks) || ticks <= 0)
        return 0;
    return static_cast<uint64_t>(ticks);
}

} // namespace wd
