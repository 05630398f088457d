#include "timer/front/title_paths.h"

#include "platform/files/file_reach.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <climits>
#include <cstdlib>

namespace wd {

namespace {

constexpr char kBackslash = '\x5c';

bool StartsPosixPath(std::string_view title, size_t p) {
    if (title[p] != '/')
        return false;
    if (p == 0)
        return true;
    char before = title[p - 1];
    return before == ' ' || before == '[' || before == '(' || before == '"' || before == '\'';
}

std::string WinePrefix() {
    const char *prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix)
        return prefix;
    return JoinPath(HomeFolder(), ".wine");
}

// Symbolic links of the Wine drives are resolved so one file has one path.
std::string RealPath(const std::string &path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

// A NUL in a title would end the name the system sees before the name the timer keeps.
std::string AcceptRegularFile(const std::string &path) {
    return !path.empty() && path.find('\0') == std::string::npos && MayBeRegularFile(path) ? path
                                                                                           : std::string();
}

} // namespace

std::optional<ExtensionHit> FindExtensionHit(const StringList &extensions, std::string_view text) {
    for (const std::string &ext : extensions.Lines()) {
        if (ext.empty())
            continue;
        size_t pos = FindText(text, ext);
        if (pos != std::string_view::npos)
            return ExtensionHit{pos, ext};
    }
    return std::nullopt;
}

std::string WinePathToLocal(std::string_view windowsPath) {
    return WinePathToLocal(windowsPath, WinePrefix());
}

std::string WinePathToLocal(std::string_view windowsPath, const std::string &prefix) {
    std::string device;
    std::string_view rest;
    if (windowsPath.size() >= 3 && windowsPath[1] == ':' && windowsPath[2] == kBackslash) {
        device = LowerCase(windowsPath.substr(0, 2));
        rest = windowsPath.substr(3);
    } else if (windowsPath.size() > 2 && windowsPath[0] == kBackslash && windowsPath[1] == kBackslash) {
        device = "unc";
        rest = windowsPath.substr(2);
    } else {
        return {};
    }
    std::string local = JoinPath(JoinPath(prefix, "dosdevices"), device);
    for (const std::string &part : SplitFields(rest, kBackslash)) {
        if (part.empty() || part == "." || part == "..")
            return {}; // only plain names are followed out of a title
        local = JoinPath(local, part);
    }
    return RealPath(local);
}

std::optional<std::string> DrivePathInTitle(std::string_view title, const ExtensionHit &hit) {
    const size_t end = hit.pos + hit.ext.size();
    size_t colon = title.find(":\x5c");
    if (colon != std::string_view::npos && colon > 0 && hit.pos > colon) {
        std::string local = AcceptRegularFile(WinePathToLocal(title.substr(colon - 1, end - (colon - 1))));
        if (!local.empty())
            return local;
    }
    for (size_t p = 0; p < hit.pos; ++p) {
        if (!StartsPosixPath(title, p))
            continue;
        std::string path = AcceptRegularFile(std::string(title.substr(p, end - p)));
        if (!path.empty())
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> NetworkPathInTitle(std::string_view title, const ExtensionHit &hit) {
    if (title.find(":\x5c") != std::string_view::npos)
        return std::nullopt;
    size_t u = title.find("\x5c\x5c");
    if (u == std::string_view::npos || u >= hit.pos)
        return std::nullopt;
    std::string local = AcceptRegularFile(WinePathToLocal(title.substr(u, hit.pos + hit.ext.size() - u)));
    if (local.empty())
        return std::nullopt;
    return local;
}

int FindWatchedExtension(const StringList &extensions, std::string_view text) {
    auto hit = FindExtensionHit(extensions, text);
    return hit ? static_cast<int>(hit->pos) : -1;
}

std::string DocBaseName(const StringList &extensions, std::string_view path) {
    std::string name = ExtractFileName(path);
    if (FindWatchedExtension(extensions, path) >= 0)
        return name;
    return ChangeFileExt(name, "");
}

} // namespace wd
