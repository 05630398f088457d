/*
 * Accepts a file only when no one but this user or root could have changed it. OwnersOnly checks
 * one entry's owner and mode, and ChainOwnersOnly applies it to the file and to every folder up to
 * "/". OnlyOwnerCanChange runs that chain on both the named path and the path it resolves to.
 */
#include "platform/files/trusted_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace wd {

namespace {

bool OwnersOnly(const std::string &path, bool folder) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || (folder && !S_ISDIR(st.st_mode)))
        return false;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return false;
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    return !othersWrite || (folder && (st.st_mode & S_ISVTX) != 0);
}

bool ChainOwnersOnly(const std::filesystem::path &path) {
    if (!OwnersOnly(path.string(), false))
        return false;
    for (std::filesystem::path folder = path.parent_path();; folder = folder.parent_path()) {
        if (!OwnersOnly(folder.string(), true))
            return false;
        // Only "/" is its own parent, so the climb ends there.
        if (folder == folder.parent_path())
            return true;
    }
}

} // namespace

bool OnlyOwnerCanChange(const std::string &path) {
    if (path.empty() || path[0] != '/')
        return false;
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real && ChainOwnersOnly(std::filesystem::path(path).lexically_normal()) &&
           ChainOwnersOnly(real.get());
}

} // namespace wd
