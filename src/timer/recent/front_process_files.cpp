#include "timer/recent/front_process_files.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "timer/front/title_paths.h"
#include "timer/recent/lists.h"

#include <limits.h>
#include <unistd.h>

namespace wd {

namespace {

std::vector<std::string> NulFields(const std::string &bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string ReadLink(const std::string &path) {
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Start of the process from its start tick (field 22 of stat) and the boot time.
int64_t StartTimeOf(const std::string &procRoot, const std::string &stat) {
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields = SplitFields(stat.substr(close + 2), ' ');
    long long ticks = 0;
    if (fields.size() < 20 || !TryStrToInt(fields[19], ticks)) // field 22 is the 20th after the name
        return 0;
    auto procStat = ReadFileBytes(JoinPath(procRoot, "stat"), 64 * 1024);
    if (!procStat)
        return 0;
    for (const std::string &line : SplitLines(*procStat)) {
        long long boot = 0;
        if (line.rfind("btime ", 0) == 0 && TryStrToInt(Trim(line.substr(6)), boot))
            return boot + ticks / sysconf(_SC_CLK_TCK);
    }
    return 0;
}

bool HasMonitoredExtension(const StringList &extensions, const std::string &path) {
    std::string ext = ExtractFileExt(path);
    return !ext.empty() && extensions.IndexOf(ext) >= 0;
}

} // namespace

FrontProcess ReadFrontProcess(const std::string &procRoot, uint32_t pid, const std::string &homeFolder) {
    FrontProcess p;
    const std::string dir = JoinPath(procRoot, std::to_string(pid));
    auto cmdline = ReadFileBytes(JoinPath(dir, "cmdline"), 64 * 1024);
    if (pid == 0 || !cmdline)
        return p;
    p.Pid = pid;
    p.Args = NulFields(*cmdline);
    p.Cwd = ReadLink(JoinPath(dir, "cwd"));
    if (auto stat = ReadFileBytes(JoinPath(dir, "stat"), 4096))
        p.StartTime = StartTimeOf(procRoot, *stat);
    p.WinePrefix = JoinPath(homeFolder, ".wine");
    if (auto environ = ReadFileBytes(JoinPath(dir, "environ"), 256 * 1024))
        for (const std::string &var : NulFields(*environ))
            if (var.rfind("WINEPREFIX=", 0) == 0 && var.size() > 11)
                p.WinePrefix = var.substr(11);
    return p;
}

std::vector<std::string> CommandLineFiles(const FrontProcess &process, const StringList &extensions) {
    std::vector<std::string> out;
    for (size_t i = 1; i < process.Args.size(); ++i) {
        const std::string &arg = process.Args[i];
        if (arg.empty() || arg.front() == '-')
            continue;
        std::string path;
        if (StartsWithText(arg, "file:"))
            path = FileUriToPath(arg);
        else if (arg.size() > 2 && (arg[1] == ':' || arg.rfind("\\\\", 0) == 0))
            path = WinePathToLocal(arg, process.WinePrefix);
        else if (arg.front() == '/')
            path = arg;
        else if (!process.Cwd.empty())
            path = JoinPath(process.Cwd, arg);
        if (path.empty())
            continue;
        path = UncForm(path);
        if (HasMonitoredExtension(extensions, path) && MayBeRegularFile(path))
            out.push_back(path);
    }
    return out;
}

} // namespace wd
