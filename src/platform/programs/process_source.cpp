#include "platform/programs/process_source.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/files/process_tag.h"
#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// Beyond these, argv[0] or an environment is not worth reading; the executable's name stands.
constexpr size_t kMaxArgv0 = 4096;
constexpr size_t kMaxEnvironment = 1 << 20;
// What is kept of processes met; more means many short-lived processes: start afresh.
constexpr size_t kMaxKnown = 8192;

// The kernel marks an executable that was replaced or removed since the process started.
std::string_view WithoutDeletedMark(std::string_view exePath, bool *deleted = nullptr) {
    constexpr std::string_view mark = " (deleted)";
    bool marked = exePath.size() > mark.size() && exePath.substr(exePath.size() - mark.size()) == mark;
    if (deleted)
        *deleted = marked;
    return marked ? exePath.substr(0, exePath.size() - mark.size()) : exePath;
}

std::string WindowsFileName(std::string_view path) {
    size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string WithExeSuffix(std::string name) {
    if (!name.empty() && !EndsWithText(name, ".exe"))
        name += ".exe";
    return name;
}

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
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

// argv[0] from /proc/PID/cmdline (NUL-separated), empty when unreadable.
std::string ReadArgv0(const std::string &dir) {
    std::optional<std::string> all = ReadFileBytes(dir + "/cmdline", kMaxArgv0);
    return all ? all->substr(0, all->find('\0')) : std::string();
}

// The PATH of the process's own environment; without one, what execvp searches then. Nullopt
// when the environment cannot be read (another user's or a protected process).
std::optional<std::string> ProcessSearchPath(const std::string &dir) {
    std::optional<std::string> env = ReadFileBytes(dir + "/environ", kMaxEnvironment);
    if (!env)
        return std::nullopt;
    std::string_view rest = *env;
    while (!rest.empty()) {
        std::string_view entry = rest.substr(0, rest.find('\0'));
        if (entry.substr(0, 5) == "PATH=")
            return std::string(entry.substr(5));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    }
    return std::string("/bin:/usr/bin");
}

class ExecutableMatch {
public:
    ExecutableMatch(const std::string &dir, std::string_view exeText) {
        struct stat st {};
        // /proc/PID/exe leads to the running file, even when its path was replaced since.
        statOk_ = stat((dir + "/exe").c_str(), &st) == 0;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        path_ = WithoutDeletedMark(exeText, &deleted_);
    }
    // True when the executable file at path, links followed, is the process's executable; for
    // one replaced on disk (an upgrade), when the path leads to where it was.
    bool Matches(const std::string &path, const struct stat &st) const {
        if (statOk_ && st.st_dev == dev_ && st.st_ino == ino_)
            return true;
        if (!deleted_)
            return false;
        std::error_code ec;
        std::filesystem::path real = std::filesystem::canonical(path, ec);
        return !ec && real == path_;
    }

private:
    bool statOk_ = false, deleted_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::string path_;
};

// An executable file (links followed) at path; stat never opens it, so FIFOs and devices are safe.
bool ExecutableFileAt(const std::string &path, struct stat &st) {
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// True when argv[0] starts the process's executable: as a path (a relative one from the process's
// working folder) or, without '/', as the first executable file of that name on its PATH.
bool Argv0IsCommand(const std::string &dir, const std::string &argv0, std::string_view exeText) {
    if (argv0.empty())
        return false;
    const std::string cwd = dir + "/cwd";
    auto fromCwd = [&](const std::string &path) { return path[0] == '/' ? path : JoinPath(cwd, path); };
    ExecutableMatch exe(dir, exeText);
    struct stat st {};
    if (argv0.find('/') != std::string::npos) {
        std::string path = fromCwd(argv0);
        return ExecutableFileAt(path, st) && exe.Matches(path, st);
    }
    std::optional<std::string> searchPath = ProcessSearchPath(dir);
    if (!searchPath)
        return false;
    for (const std::string &folder : SplitFields(*searchPath, ':')) {
        std::string path = JoinPath(fromCwd(folder.empty() ? "." : folder), argv0);
        if (ExecutableFileAt(path, st))
            return exe.Matches(path, st);
    }
    return false;
}

} // namespace

std::string_view WithoutExeSuffix(std::string_view programId) {
    return EndsWithText(programId, ".exe") ? programId.substr(0, programId.size() - 4) : programId;
}

bool IsWineLoader(std::string_view name) {
    return name == "wine" || name == "wine64" || name == "wine-preloader" || name == "wine64-preloader";
}

std::string ProgramIdFrom(std::string_view exePath, std::string_view argv0, bool argv0IsCommand) {
    std::string name = ExtractFileName(WithoutDeletedMark(exePath));
    if (IsWineLoader(name)) {
        std::string windowsName = WindowsFileName(argv0);
        if (!windowsName.empty())
            name = windowsName;
    } else if (argv0IsCommand) {
        std::string command = ExtractFileName(argv0);
        if (!command.empty())
            name = command;
    }
    return WithExeSuffix(std::move(name));
}

ProcessInfo ProcProcessSource::ProcessOf(uint32_t pid) {
    std::string dir = root_ + "/" + std::to_string(pid);
    std::string exe = ReadLink(dir + "/exe");
    if (exe.empty()) { // a kernel thread, a process of another user, or gone
        known_.erase(pid);
        return {pid, {}, {}};
    }
    std::string exePath(WithoutDeletedMark(exe));
    std::string exeName = ExtractFileName(exePath);
    std::string argv0 = ReadArgv0(dir);
    if (IsWineLoader(exeName)) {
        // The loader's name was never a program's id; the Windows name is both.
        std::string windowsId = ProgramIdFrom(exePath, argv0);
        return {pid, windowsId, windowsId};
    }
    std::string exeId = ProgramIdFrom(exePath, {});
    ProcessInfo info{pid, exeId, exeId};
    // The common case, argv[0] naming the executable itself, needs no search.
    if (ExtractFileName(argv0) == exeName)
        return info;
    // A search costs more than reading the start time, and what it found stays true for the
    // process's life, even after it changes folder or rewrites argv[0].
    uint64_t started = ProcessStartTime(dir);
    if (auto it = known_.find(pid); it != known_.end() && started != 0 && it->second.StartTime == started &&
                                    it->second.Executable == exePath)
        return it->second.Info;
    info.ProgramId = ProgramIdFrom(exePath, argv0, Argv0IsCommand(dir, argv0, exe));
    if (started != 0) {
        if (known_.size() >= kMaxKnown)
            known_.clear();
        known_[pid] = Known{started, exePath, info};
    }
    return info;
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
        ProcessInfo info = ProcessOf(pid);
        if (!info.ProgramId.empty())
            out.push_back(std::move(info));
    }
    closedir(d);
    auto byPid = [](const ProcessInfo &a, const ProcessInfo &b) { return a.ProcessId < b.ProcessId; };
    std::sort(out.begin(), out.end(), byPid);
    // Forget the processes that ended.
    std::erase_if(known_, [&](const auto &entry) {
        return !std::binary_search(out.begin(), out.end(), ProcessInfo{entry.first, {}, {}}, byPid);
    });
    return out;
}

uint32_t ProcProcessSource::OwnProcessId() {
    return static_cast<uint32_t>(getpid());
}

uint64_t ProcProcessSource::StartTimeOf(uint32_t pid) {
    return pid == 0 ? 0 : ProcessStartTime(root_ + "/" + std::to_string(pid));
}

bool ProcProcessSource::RunsAsThisUser(uint32_t pid) {
    // A process's folder belongs to the user it runs as.
    struct stat st {};
    return stat((root_ + "/" + std::to_string(pid)).c_str(), &st) == 0 && st.st_uid == geteuid();
}

} // namespace wd
