#include "timer/recent/source_files.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/log/diagnostic_log.h"
#include "platform/programs/process_source.h"
#include "platform/text/text.h"
#include "timer/front/title_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace wd {

namespace {

constexpr auto kRewalk = std::chrono::seconds(15);

bool SettingsFileName(const std::string &name) {
    for (const char *ext : {".conf", ".ini", ".cfg", ".xml"})
        if (EndsWithText(name, ext))
            return true;
    return name.size() > 2 && EndsWithText(name, "rc") && name.find('.') == std::string::npos;
}

// LibreCAD appends to its list (File1 is the oldest) while its menu shows the newest first.
bool ListsOldestFirst(const std::string &path) {
    return SameText(ExtractFileName(ExcludeTrailingSlash(ExtractFilePath(path))), "LibreCAD");
}

// The list newest first; the head carries when.
std::vector<RecentEntry> Parse(const std::string &path, const std::string &text, int64_t when) {
    std::vector<RecentEntry> out;
    size_t first = text.find_first_not_of(" \t\r\n");
    bool isXml = EndsWithText(path, ".xml") || (first != std::string::npos && text[first] == '<');
    std::vector<std::string> paths = isXml ? ParseXmlRecentList(text) : ParseIniRecentList(text);
    if (ListsOldestFirst(path))
        std::reverse(paths.begin(), paths.end());
    for (std::string &p : paths)
        out.push_back({std::move(p), out.empty() ? when : 0, {}});
    return out;
}

} // namespace

RecentFolders UserRecentFolders() {
    return {XdgDataHome(), XdgConfigHome(), HomeFolder(), "/proc"};
}

RecentSourceFiles::RecentSourceFiles(RecentFolders folders, DiagnosticLog *log, RecentSourceLimits limits)
    : folders_(std::move(folders)), log_(log), limits_(limits) {}

std::string RecentSourceFiles::XbelPath() const {
    return JoinPath(folders_.DataHome, "recently-used.xbel");
}

std::string RecentSourceFiles::KdeRecentFolder() const {
    return JoinPath(folders_.DataHome, "RecentDocuments");
}

const std::vector<RecentEntry> &RecentSourceFiles::Read(const std::string &path, Kind kind) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return none_;
    }
    Cached &c = cache_[path + '\n' + std::to_string(static_cast<int>(kind))];
    if (c.Size == st.st_size && c.MTime == st.st_mtime)
        return c.Entries;
    c.Size = st.st_size;
    c.MTime = st.st_mtime;
    // A settings entry is dated by the write that brought it, not by the file's time: a program
    // rewrites its settings at every start with the same list.
    const std::vector<RecentEntry> before = std::move(c.Entries);
    const bool dated = c.Parsed || appeared_.count(path) > 0;
    auto since = [&](const std::string &entry, bool head) -> int64_t {
        for (size_t i = 0; i < before.size(); ++i)
            if ((!head || i == 0) && before[i].Path == entry)
                return before[i].When;
        return dated ? static_cast<int64_t>(st.st_mtime) : 0;
    };
    c.Parsed = true;
    c.Entries.clear();
    if (static_cast<size_t>(st.st_size) > limits_.MaxFileBytes) {
        if (log_)
            log_->AppendLogLine("Recent list skipped, larger than its bound: " + path);
        return c.Entries;
    }
    auto text = ReadFileBytes(path, limits_.MaxFileBytes + 1);
    if (!text || text->size() > limits_.MaxFileBytes)
        return c.Entries;
    switch (kind) {
    case Kind::Xbel:
        c.Entries = ParseRecentlyUsedXbel(*text);
        break;
    case Kind::Desktop:
        if (auto file = ParseRecentDesktopEntry(*text))
            c.Entries.push_back({*file, st.st_mtime, {}});
        break;
    case Kind::Settings:
        c.Entries = Parse(path, *text, 0);
        if (!c.Entries.empty())
            c.Entries.front().When = since(c.Entries.front().Path, true);
        break;
    case Kind::QtDialog:
    case Kind::KdeDialog:
        if (std::string folder =
                kind == Kind::QtDialog ? ParseQtDialogFolder(*text) : ParseKdeDialogFolder(*text);
            !folder.empty())
            c.Entries.push_back({folder, st.st_mtime, {}});
        break;
    case Kind::PathFolders:
        for (std::string &folder : ParseIniPathFolders(*text)) {
            const int64_t when = since(folder, false);
            c.Entries.push_back({std::move(folder), when, {}});
        }
        break;
    case Kind::UserReg:
        for (const std::string &windowsPath : ParseUserRegMru(*text))
            c.Entries.push_back({windowsPath, 0, {}}); // mapped by the caller: the prefix is theirs
        break;
    }
    return c.Entries;
}

std::vector<RecentEntry> RecentSourceFiles::RecentlyUsed() {
    return Read(XbelPath(), Kind::Xbel);
}

std::vector<RecentEntry> RecentSourceFiles::KdeRecent() {
    std::vector<RecentEntry> out;
    for (const std::string &file : FindFilesByMask(IncludeTrailingSlash(KdeRecentFolder()), ".desktop")) {
        if (static_cast<int>(out.size()) >= limits_.MaxFiles)
            break;
        for (const RecentEntry &e : Read(file, Kind::Desktop))
            out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RecentEntry &a, const RecentEntry &b) { return a.When > b.When; });
    return out;
}

std::vector<std::string> RecentSourceFiles::SettingsFiles(const std::string &folder, int depth) {
    std::vector<std::string> out;
    std::vector<std::pair<std::string, int>> pending{{folder, 0}};
    while (!pending.empty() && static_cast<int>(out.size()) < limits_.MaxFiles) {
        auto [dir, level] = pending.back();
        pending.pop_back();
        std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(dir.c_str()), closedir);
        if (!d)
            continue;
        while (dirent *e = readdir(d.get())) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string path = JoinPath(dir, name);
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0) // links are not followed: no loops, no other disks
                continue;
            if (S_ISDIR(st.st_mode) && level + 1 < depth)
                pending.emplace_back(path, level + 1);
            else if (S_ISREG(st.st_mode) && SettingsFileName(name)) {
                if (present_.insert(path).second && listedFolders_.count(dir) > 0)
                    appeared_.insert(path);
                out.push_back(path);
            }
            if (static_cast<int>(out.size()) >= limits_.MaxFiles)
                break;
        }
        listedFolders_.insert(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> RecentSourceFiles::OwnSettingsFiles(const std::string &programId) {
    const std::string program(WithoutExeSuffix(programId));
    std::vector<std::string> out;
    if (program.empty())
        return out;
    for (const std::string &folder : SettingsFolders(program))
        for (std::string &file : SettingsFiles(folder, limits_.MaxDepth))
            out.push_back(std::move(file));
    return out;
}

std::vector<RecentEntry> RecentSourceFiles::OwnProgramList(const std::string &programId) {
    std::vector<RecentEntry> out;
    for (const std::string &file : OwnSettingsFiles(programId))
        for (const RecentEntry &e : Read(file, Kind::Settings))
            out.push_back(e);
    // The most recently changed settings file's head first.
    std::stable_sort(out.begin(), out.end(),
                     [](const RecentEntry &a, const RecentEntry &b) { return a.When > b.When; });
    return out;
}

std::vector<RecentEntry> RecentSourceFiles::DialogFolders() {
    std::vector<RecentEntry> out = Read(JoinPath(folders_.ConfigHome, "QtProject.conf"), Kind::QtDialog);
    for (const RecentEntry &e : Read(JoinPath(folders_.ConfigHome, "kdeglobals"), Kind::KdeDialog))
        out.push_back(e);
    std::stable_sort(out.begin(), out.end(),
                     [](const RecentEntry &a, const RecentEntry &b) { return a.When > b.When; });
    return out;
}

std::vector<RecentEntry> RecentSourceFiles::OwnProgramFolders(const std::string &programId) {
    std::vector<RecentEntry> out;
    for (const std::string &file : OwnSettingsFiles(programId))
        for (const RecentEntry &e : Read(file, Kind::PathFolders))
            out.push_back(e);
    return out;
}

std::vector<std::string> RecentSourceFiles::SettingsFolders(const std::string &program) {
    std::vector<std::string> out;
    std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(folders_.ConfigHome.c_str()), closedir);
    if (!d)
        return out;
    while (dirent *e = readdir(d.get()))
        if (SameText(e->d_name, program) && IsDirectory(JoinPath(folders_.ConfigHome, e->d_name)))
            out.push_back(JoinPath(folders_.ConfigHome, e->d_name));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<RecentEntry> RecentSourceFiles::AllProgramLists() {
    auto now = std::chrono::steady_clock::now();
    if (walkedAt_ == std::chrono::steady_clock::time_point{} || now - walkedAt_ > kRewalk) {
        walk_ = SettingsFiles(folders_.ConfigHome, limits_.MaxDepth);
        walkedAt_ = now;
    }
    std::vector<RecentEntry> out;
    for (const std::string &file : walk_)
        for (const RecentEntry &e : Read(file, Kind::Settings))
            out.push_back(e);
    return out;
}

std::vector<RecentEntry> RecentSourceFiles::WineLists(const std::string &prefix) {
    std::vector<RecentEntry> out;
    for (const RecentEntry &e : Read(JoinPath(prefix, "user.reg"), Kind::UserReg))
        if (std::string local = WinePathToLocal(e.Path, prefix); !local.empty())
            out.push_back({local, 0, {}});
    return out;
}

} // namespace wd
