/*
 * Lists processes from a /proc-style tree and names each one's program. Processes scans the
 * numeric entries under the root. ProgramIdOf reads the exe link, and argv[0] from cmdline for a
 * Wine loader. ProgramIdFrom turns these into a name ending in ".exe". Entries whose exe link
 * cannot be read are left out, and the list is sorted by pid.
 */
#include "platform/process_source.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace wd {

namespace {

std::string BaseName(std::string_view path, bool backslashToo) {
    size_t cut = path.find_last_of(backslashToo ? "/\\" : "/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Wine runs every Windows program through one of its loaders.
bool IsWineLoader(std::string_view name) {
    return name == "wine" || name == "wine64" || name == "wine-preloader" || name == "wine64-preloader";
}

// Only a nonempty, all-digit name from 1 to UINT32_MAX is a pid, so ".", ".." and "self" fail
// here. The check after each digit stops v before it can grow past the limit.
bool ParsePid(const char *s, uint32_t &pid) {
    if (*s == '\0')
        return false;
    uint64_t v = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(*s - '0');
        if (v > UINT32_MAX)
            return false;
    }
    pid = static_cast<uint32_t>(v);
    return pid != 0;
}

std::string ReadLink(const std::string &path) {
    std::array<char, 4096> buf{};
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    // readlink adds no NUL, and a result that fills the whole buffer may be cut, so it is dropped
    // like a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

// argv[0] from /proc/PID/cmdline (NUL-separated), empty when unreadable.
std::string ReadArgv0(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::array<char, 4096> buf{};
    ssize_t n;
    do {
        n = read(fd, buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    close(fd);
    // Only one read is made, so at most the first 4096 bytes are seen; an empty cmdline gives an
    // empty result.
    if (n <= 0)
        return {};
    std::string_view all(buf.data(), static_cast<size_t>(n));
    return std::string(all.substr(0, all.find('\0')));
}

} // namespace

std::string ProgramIdFrom(std::string_view exePath, std::string_view argv0) {
    // The kernel marks a replaced or removed executable.
    constexpr std::string_view deleted = " (deleted)";
    // Example: "/usr/bin/wine64 (deleted)" becomes "/usr/bin/wine64", so a replaced loader is
    // still recognised.
    if (exePath.size() > deleted.size() && exePath.substr(exePath.size() - deleted.size()) == deleted)
        exePath.remove_suffix(deleted.size());
    std::string name = BaseName(exePath, false);
    if (IsWineLoader(name)) {
        std::string windowsName = BaseName(argv0, true);
        // A Wine loader with an empty argv[0] keeps its own name, giving for example "wine.exe".
        if (!windowsName.empty())
            name = windowsName;
    }
    if (name.empty())
        return {};
    if (!EndsWithText(name, ".exe"))
        name += ".exe";
    return name;
}

std::string ProcProcessSource::ProgramIdOf(uint32_t pid) {
    std::string dir = root_ + "/" + std::to_string(pid);
    std::string exe = ReadLink(dir + "/exe");
    if (exe.empty()) // a kernel thread, a process of another user, or gone
        return {};
    std::string argv0;
    if (IsWineLoader(BaseName(exe, false)))
        argv0 = ReadArgv0(dir + "/cmdline");
    return ProgramIdFrom(exe, argv0);
}

std::vector<ProcessInfo> ProcProcessSource::Processes() {
    std::vector<ProcessInfo> out;
    DIR *d = opendir(root_.c_str());
    if (!d)
        return out;
    while (dirent *e = readdir(d)) {
        uint32_t pid = 0;
        if (!ParsePid(e->d_name, pid))
            continue;
        std::string id = ProgramIdOf(pid);
        if (!id.empty())
            out.push_back({pid, std::move(id)});
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const ProcessInfo &a, const ProcessInfo &b) { return a.ProcessId < b.ProcessId; });
    return out;
}

uint32_t ProcProcessSource::OwnProcessId() {
    return static_cast<uint32_t>(getpid());
}

} // namespace wd
