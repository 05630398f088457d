// The mounts this process sees (/proc/self/mountinfo) and which of them lie on a file system whose
// calls wait on a server that may stop answering: network file systems and FUSE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct MountEntry {
    std::string Point; // where it is mounted, unescaped
    std::string Type;  // "ext4", "nfs4", "fuse.sshfs" ...
};

// The entries of mountinfo text in its order (a later mount on the same point lies over an
// earlier one); malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
// nfs, cifs/smb3, 9p, ceph and the like, and every FUSE file system.
bool IsServedFileSystem(std::string_view type);
// The mount an absolute path lies on, by its spelling: the deepest mount point that is the path or
// one of its folders, the last mounted of equals; nullptr when none (a relative path).
const MountEntry *MountOfPath(const std::vector<MountEntry> &mounts, std::string_view path);
// The mount point of the served file system the path lies on, "" for a local path. The table is
// read once and again only when the kernel flags a change of the mounts.
std::string ServedMountOf(std::string_view path);

} // namespace wd
