/*
 * Reports whether a folder can hold sidecar stores: both stat calls must succeed, its f_type must
 * not be one of three listed values, and it must not be mounted read-only.
 */
#include "platform/files/fs_check.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace wd {

namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kIsofsMagic = 0x9660;

} // namespace

bool CanKeepSidecarStreams(const std::string &folder) {
    struct statfs fs {};
    struct statvfs vfs {};
    // An empty path or either failing call counts as unable.
    if (folder.empty() || statfs(folder.c_str(), &fs) != 0 || statvfs(folder.c_str(), &vfs) != 0)
        return false;
    long type = static_cast<long>(fs.f_type);
    if (type == kMsdosMagic || type == kExfatMagic || type == kIsofsMagic)
        return false;
    return (vfs.f_flag & ST_RDONLY) == 0;
}

} // namespace wd
