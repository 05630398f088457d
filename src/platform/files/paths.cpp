/*
 * Splits and joins paths by their '/' spelling without touching the file system. Also finds the
 * program's own location, the home folder, and the XDG base and user folders from environment
 * variables, each with fallbacks. When XDG_RUNTIME_DIR is not set, XdgRuntimeDir makes a private
 * per-host folder under the cache, and ProvideXdgRuntimeDir exports it for the rest of the
 * process.
 */
#include "platform/files/paths.h"

#include "platform/files/file_utils.h"
#include "platform/text/text.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wd {

std::string JoinPath(std::string_view folder, std::string_view name) {
    // An empty folder returns the name unchanged.
    if (folder.empty())
        return std::string(name);
    std::string r(folder);
    // Exactly one slash ends up between the parts: "a/" + "/b" and "a" + "b" both give "a/b". An
    // empty name leaves the folder as it is.
    if (r.back() == '/' && !name.empty() && name.front() == '/')
        name.remove_prefix(1);
    else if (r.back() != '/' && !name.empty() && name.front() != '/')
        r += '/';
    r += name;
    return r;
}

std::string ExtractFileName(std::string_view path) {
    size_t p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFilePath(std::string_view path) {
    size_t p = path.rfind('/');
    // Keeps the trailing slash, so "/a/b" gives "/a/", while ExtractFileDir gives "/a".
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view path) {
    size_t p = path.rfind('/');
    if (p == std::string_view::npos)
        return {};
    // A file at the root, as in "/x", gives "/" rather than "".
    if (p == 0)
        return "/";
    return std::string(path.substr(0, p));
}

std::string ExtractFileExt(std::string_view path) {
    size_t p = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot inside a folder part, as in "/a.b/c", gives no extension. The result keeps its dot:
    // "f.tar.gz" gives ".gz".
    if (p == std::string_view::npos || (slash != std::string_view::npos && p < slash))
        return {};
    return std::string(path.substr(p));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::string ext0 = ExtractFileExt(path);
    // Cuts the old extension's length from the end, then appends. "d/b.txt" with ".md" gives
    // "d/b.md"; with no extension, ext is simply appended.
    return std::string(path.substr(0, path.size() - ext0.size())) + std::string(ext);
}

std::string IncludeTrailingSlash(std::string_view path) {
    std::string r(path);
    if (r.empty() || r.back() != '/')
        r += '/';
    return r;
}

std::string ExcludeTrailingSlash(std::string_view path) {
    std::string r(path);
    // A lone "/" is kept.
    if (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return r;
}

std::string UncForm(std::string_view path) {
    std::string full(path);
    // A relative path is resolved against the current folder, or against "/" when getcwd fails.
    if (full.empty() || full.front() != '/') {
        char buf[4096];
        std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
        full = JoinPath(cwd, full);
    }
    // Remembered here, since splitting drops the trailing slash.
    bool trailing = full.size() > 1 && full.back() == '/';
    std::vector<std::string> parts;
    for (auto &part : SplitFields(full, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Purely by spelling, links are not resolved. A ".." above the root is dropped, so
            // "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string r;
    for (const auto &part : parts)
        r += "/" + part;
    // When every part cancels out, as in "/a/..", the result is the root.
    if (r.empty())
        return "/";
    if (trailing)
        r += '/';
    return r;
}

std::string ProgramPath() {
    char buf[4096];
    // readlink adds no terminator, so the string is built from its length n.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramFolder() {
    return ExtractFileDir(ProgramPath());
}

std::string HomeFolder() {
    const char *home = std::getenv("HOME");
    // An unset or empty HOME falls back to the password entry, then to "/".
    if (home && *home)
        return home;
    struct passwd pw {};
    struct passwd *result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

namespace {

std::string AbsoluteEnv(const char *name) {
    const char *v = std::getenv(name);
    // A relative value counts as unset, so callers use their default.
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

// A folder we own, mode 0700, not a link: safe for sockets and locks.
bool IsPrivateFolder(const std::string &path) {
    struct stat st {};
    // lstat does not follow a link. All group and other permission bits must be clear.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string XdgDataHome() {
    std::string v = AbsoluteEnv("XDG_DATA_HOME");
    return v.empty() ? JoinPath(HomeFolder(), ".local/share") : v;
}

std::string XdgConfigHome() {
    std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
    return v.empty() ? JoinPath(HomeFolder(), ".config") : v;
}

std::string XdgCacheHome() {
    std::string v = AbsoluteEnv("XDG_CACHE_HOME");
    return v.empty() ? JoinPath(HomeFolder(), ".cache") : v;
}

std::vector<std::string> XdgDataDirs() {
    std::vector<std::string> dirs{XdgDataHome()};
    const char *v = std::getenv("XDG_DATA_DIRS");
    // The defaults apply when the variable is unset or empty. Relative entries are dropped, and
    // the data home always comes first.
    for (const std::string &d : SplitFields(v && *v ? v : "/usr/local/share:/usr/share", ':'))
        if (!d.empty() && d[0] == '/')
            dirs.push_back(d);
    return dirs;
}

std::optional<std::string> XdgRuntimeDir() {
    std::string v = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!v.empty())
        return v;
    // A fixed name in a shared temporary folder can be taken by anyone first; one in the user's
    // own cache cannot. The host is in the name, for a home shared by several machines.
    char host[256] = {};
    // The zeroed buffer and the size minus one keep the name terminated even when gethostname
    // truncates it.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::snprintf(host, sizeof host, "localhost");
    std::string dir = JoinPath(XdgCacheHome(), std::string("Ostra/Wendrake/runtime-") + host);
    // The folder is used only when IsPrivateFolder confirms it afterwards; otherwise there is no
    // runtime folder.
    if (ForcePrivateFolder(dir) && IsPrivateFolder(dir))
        return dir;
    return std::nullopt;
}

std::optional<std::string> ProvideXdgRuntimeDir() {
    std::optional<std::string> dir = XdgRuntimeDir();
    // Set only when the variable had no absolute value, so a valid one is never overwritten.
    if (dir && AbsoluteEnv("XDG_RUNTIME_DIR").empty())
        setenv("XDG_RUNTIME_DIR", dir->c_str(), 1);
    return dir;
}

std::string UserDataFolderPath() {
    return JoinPath(XdgDataHome(), "Ostra/Wendrake");
}

std::string XdgUserDir(std::string_view kind) {
    std::string home = HomeFolder();
    // The key is built from kind, for example "XDG_DOCUMENTS_DIR".
    std::string key = "XDG_" + UpperCase(kind) + "_DIR";
    if (auto text = ReadFileBytes(JoinPath(XdgConfigHome(), "user-dirs.dirs"))) {
        for (const auto &raw : SplitLines(*text)) {
            std::string line = Trim(raw);
            // A longer key that merely starts with this one, such as "XDG_DESKTOP_DIRX", fails the
            // '=' test below.
            if (line.empty() || line[0] == '#' || line.compare(0, key.size(), key) != 0)
                continue;
            std::string value = Trim(std::string_view(line).substr(key.size()));
            if (value.empty() || value[0] != '=')
                continue;
            value = Trim(std::string_view(value).substr(1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // "$HOME/Work" becomes the home folder followed by "/Work".
            if (value.compare(0, 5, "$HOME") == 0)
                value = home + value.substr(5);
            // The first matching line with an absolute value wins; other values are skipped.
            if (!value.empty() && value.front() == '/')
                return ExcludeTrailingSlash(value);
        }
    }
    // Only DESKTOP and DOCUMENTS have named fallbacks. Any other kind gives the home folder
    // itself.
    if (SameText(kind, "DESKTOP"))
        return JoinPath(home, "Desktop");
    if (SameText(kind, "DOCUMENTS"))
        return JoinPath(home, "Documents");
    return home;
}

} // namespace wd
