/*
 * Reads /proc/self/mountinfo into mount point and type pairs, finds the deepest mount that holds a
 * path by its spelling alone, and tells whether that mount waits on a server (network or FUSE).
 * ServedMountOf keeps one process-wide table under a mutex and holds mountinfo open. A
 * zero-timeout poll of that descriptor tells whether the kernel flagged a change of the mounts.
 * Only then is the file read again from its start.
 */
#include "platform/files/mounts.h"

#include "platform/files/file_utils.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace wd {

namespace {

// mountinfo writes space, tab, newline and backslash in a field as \ and three octal digits.
std::string Unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape needs three more characters. For example "\040" gives 0*64 + 4*8 + 0 = 32, a
        // space. A backslash not followed by three octal digits is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        // npos is clamped to the line's end, so the last field is taken. Since end == at adds
        // nothing, runs of spaces give no empty fields.
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// The table of this process, and the open mountinfo whose flag says it changed.
struct MountTable {
    std::mutex mutex;
    int fd = -1;
    bool read = false;
    std::vector<MountEntry> mounts;
};

MountTable &TheTable() {
    static MountTable table;
    return table;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline is still parsed.
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::vector<std::string_view> fields = Fields(text.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root point options [optional fields...] - type source super
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        // Skips lines with no "-" or no type after it, and lines whose mount point is not
        // absolute. A line too short for the search also fails the first test, so fields[4] is
        // read only when it exists.
        if (dash + 1 >= fields.size() || fields[4].empty() || fields[4][0] != '/')
            continue;
        mounts.push_back(MountEntry{Unescaped(fields[4]), Unescaped(fields[dash + 1])});
    }
    return mounts;
}

bool IsServedFileSystem(std::string_view type) {
    static constexpr std::string_view kServed[] = {"nfs",   "nfs4", "cifs",    "smb3",  "smbfs",     "9p",
                                                   "ceph",  "afs",  "coda",    "davfs", "glusterfs", "lustre",
                                                   "ncpfs", "fuse", "fuseblk", "gpfs",  "beegfs"};
    for (std::string_view served : kServed)
        if (type == served)
            return true;
    // Any "fuse." subtype, such as "fuse.sshfs", counts as well.
    return type.starts_with("fuse.");
}

const MountEntry *MountOfPath(const std::vector<MountEntry> &mounts, std::string_view path) {
    if (path.empty() || path[0] != '/')
        return nullptr;
    const MountEntry *found = nullptr;
    for (const MountEntry &m : mounts) {
        // "/" holds every absolute path; another point holds itself and what lies under it.
        const size_t n = m.Point == "/" ? 0 : m.Point.size();
        const bool under =
            path.starts_with(std::string_view(m.Point).substr(0, n)) && (path.size() == n || path[n] == '/');
        // A longer point wins. Through >=, a later entry of equal length replaces an earlier one,
        // so of two mounts on one point the last mounted is chosen.
        if (under && (!found || m.Point.size() >= found->Point.size()))
            found = &m;
    }
    return found;
}

std::string ServedMountOf(std::string_view path) {
    MountTable &t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The file is opened on the first call only.
    if (!t.read)
        t.fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    bool changed = !t.read;
    if (t.fd >= 0 && t.read) {
        pollfd p{t.fd, POLLPRI, 0};
        // Mountinfo marks a change of the mount table with POLLPRI or POLLERR. If the open failed,
        // fd stays -1 and changed stays false after the first call.
        changed = poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
    }
    if (changed) {
        // read is set before reading, so a failed open or read is not retried on each call and the
        // table stays as it was.
        t.read = true; // without the table (no /proc) every path counts as local
        // The descriptor's offset lies past the earlier read, so it is moved back to the start. A
        // failed read keeps the old entries.
        if (t.fd >= 0 && lseek(t.fd, 0, SEEK_SET) == 0)
            if (std::optional<std::string> text = ReadFdBytes(t.fd))
                t.mounts = ParseMountInfo(*text);
    }
    const MountEntry *m = MountOfPath(t.mounts, path);
    // A path on no known mount, or on a local type, gives "".
    return m && IsServedFileSystem(m->Type) ? m->Point : std::string();
}

} // namespace wd
