#include "platform/session/temp_folder.h"

#include "platform/files/file_utils.h"
#include "platform/files/folder_files.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wd {

namespace {

// Inside each folder: "<pid> <start time>" of the process that made it. The start time tells a
// process from a later one that got the same number.
constexpr const char *kOwnerFile = "owner";
constexpr size_t kRandomLength = 6; // mkdtemp's XXXXXX
constexpr std::time_t kUnmarkedLeftoverAge = 24 * 60 * 60;

std::string BaseFolder() {
    const char *tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

// Field 22 of /proc/<pid>/stat, the process's start in clock ticks after boot; empty when the
// process does not exist.
std::string ProcessStart(const std::string &pid) {
    auto stat = ReadFileBytes("/proc/" + pid + "/stat");
    if (!stat)
        return {};
    size_t paren = stat->rfind(')'); // the command name may hold spaces and parentheses
    if (paren == std::string::npos)
        return {};
    std::vector<std::string> fields = SplitFields(Trim(std::string_view(*stat).substr(paren + 1)), ' ');
    return fields.size() > 19 ? fields[19] : std::string();
}

bool IsOurPattern(const std::string &entry, const std::string &prefix) {
    if (entry.size() != prefix.size() + kRandomLength || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A folder of this user's whose maker no longer runs. One without an owner file (an older
// version's, or one whose maker was killed at once) cannot tell: it counts once it has been
// left alone for a day.
bool IsLeftover(const OpenFolder &base, const std::string &entry) {
    struct stat st {};
    if (fstatat(base.Fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
        return false;
    auto folder = base.Sub(entry, false);
    std::string owner;
    if (!folder || ReadFileAt(*folder, kOwnerFile, owner) != ReadAtResult::Read)
        return std::time(nullptr) - st.st_mtim.tv_sec >= kUnmarkedLeftoverAge;
    std::vector<std::string> fields = SplitFields(Trim(owner), ' ');
    return fields.size() != 2 || ProcessStart(fields[0]) != fields[1];
}

void RemoveLeftovers(const std::string &basePath, const std::string &prefix) {
    auto base = OpenFolder::Open(basePath);
    DIR *dir = base ? opendir(basePath.c_str()) : nullptr;
    if (!dir)
        return;
    std::vector<std::string> gone;
    while (dirent *e = readdir(dir)) {
        std::string entry = e->d_name;
        if (IsOurPattern(entry, prefix) && IsLeftover(*base, entry))
            gone.push_back(JoinPath(basePath, entry));
    }
    closedir(dir);
    for (const std::string &path : gone) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec); // links inside are removed, never followed
    }
}

} // namespace

PrivateTempFolder::PrivateTempFolder(const std::string &prefix, TempLeftovers leftovers) {
    const std::string base = BaseFolder();
    if (leftovers == TempLeftovers::Sweep)
        RemoveLeftovers(base, prefix);
    std::string pattern = JoinPath(base, prefix + "XXXXXX");
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp makes the folder 0700 and fails instead of reusing an existing name.
    if (!mkdtemp(buf.data()))
        return;
    path_ = buf.data();
    if (leftovers == TempLeftovers::Keep)
        return;
    const std::string pid = std::to_string(getpid());
    auto folder = OpenFolder::Open(path_);
    if (folder)
        WriteFileAt(*folder, kOwnerFile, pid + " " + ProcessStart(pid) + "\n", FileAccess::Private);
}

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace wd
