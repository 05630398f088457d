/*
 * Wraps POSIX file calls in stat-based tests, reads, stamps, dates and folder creation. Every read
 * of a file's content goes through OpenRegularForRead, which checks that the target is a regular
 * file before and after opening it. Modification dates are kept in two-second steps both ways, so
 * a date that is set reads back unchanged. CheckSumOf sums little-endian 32-bit words from the
 * middle of a file for both GetCheckSum and the stamps.
 */
#include "platform/files/file_utils.h"

#include "platform/files/folder_files.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace wd {

namespace {

// Opens a regular file for reading; FIFOs and devices are refused before and after the open. opened
// takes what the open file's fstat gave.
// folderFd: the folder a relative path starts from (AT_FDCWD: the working folder).
// listed: the caller's listing found a regular file there just now, so it is not stat'ed again
// before the opening (which checks it all the same).
int OpenRegularForRead(const std::string &path, struct stat *opened = nullptr, int folderFd = AT_FDCWD,
                       bool listed = false) {
    struct stat st {};
    // Stat'ing first keeps a FIFO or device from ever being opened; listed skips this, which
    // leaves only the check after the open.
    if (path.empty() || (!listed && (fstatat(folderFd, path.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))))
        return -1;
    // O_NONBLOCK keeps the open from blocking on a FIFO put there since the stat, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    int fd = openat(folderFd, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (opened)
        *opened = st;
    return fd;
}

// GetCheckSum of an open file of size bytes.
uint32_t CheckSumOf(int fd, off_t size) {
    // Counts whole words and starts at the middle one. A 4000-byte file has n 1000 and start 500,
    // so count is min(499, 500) and 1996 bytes are read from offset 2000; buf holds the 500-word
    // cap.
    long long n = size / 4;
    long long start = n / 2;
    long long count = std::min<long long>(n - start - 1, 500);
    // Files under 12 bytes (n under 3) give a count of 0 or less and a sum of 0, as does a short
    // or failed read below.
    if (count <= 0)
        return 0;
    unsigned char buf[2000];
    size_t want = static_cast<size_t>(count) * 4;
    size_t got = 0;
    while (got < want) {
        ssize_t r =
            pread(fd, buf + got, want - got, static_cast<off_t>(start * 4 + static_cast<long long>(got)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return 0;
        got += static_cast<size_t>(r);
    }
    uint32_t sum = 0;
    // Each word is assembled little-endian whatever the host order is, and the sum wraps modulo
    // 2^32.
    for (size_t i = 0; i < want; i += 4)
        sum += static_cast<uint32_t>(buf[i]) | static_cast<uint32_t>(buf[i + 1]) << 8 |
               static_cast<uint32_t>(buf[i + 2]) << 16 | static_cast<uint32_t>(buf[i + 3]) << 24;
    return sum;
}

// Two-second steps, as the design's file dates have.
DateTime DosRounded(std::time_t seconds) {
    DateTime dt = DateTimeFromUnix(seconds);
    int h, m, s, ms;
    DecodeTime(dt, h, m, s, ms);
    // The seconds are rounded down to an even number and the milliseconds dropped: 13:45:37
    // becomes 13:45:36.
    return std::trunc(dt) + EncodeTime(h, m, s - s % 2, 0);
}

} // namespace

bool TestMyFileExists(const std::string &path) {
    // A name without a slash is refused rather than resolved against the working folder.
    if (path.empty() || path.find('/') == std::string::npos)
        return false;
    int fd = OpenRegularForRead(path);
    if (fd < 0)
        return false;
    char scratch[2];
    ssize_t n = read(fd, scratch, sizeof scratch);
    close(fd);
    // The read proves the content can be reached; an empty file (n 0) still counts as readable,
    // while a read error does not.
    return n >= 0;
}

std::optional<std::string> WhyUnreadable(const std::string &path, bool &missing) {
    missing = false;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        // Only an empty path, ENOENT or ENOTDIR count as missing; any other stat failure, such as
        // EACCES, is reported as unreadable but present.
        missing = path.empty() || errno == ENOENT || errno == ENOTDIR;
        return std::string(std::strerror(path.empty() ? ENOENT : errno));
    }
    if (!S_ISREG(st.st_mode))
        return std::string(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    int fd = OpenRegularForRead(path);
    if (fd < 0)
        return std::string(std::strerror(errno));
    char scratch[2];
    ssize_t n = read(fd, scratch, sizeof scratch);
    int error = errno;
    close(fd);
    if (n < 0)
        return std::string(std::strerror(error));
    return std::nullopt;
}

bool IsRegularFile(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectoryPath(const std::string &path) {
    std::string p = path;
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    if (p.empty() || IsDirectory(p))
        return true;
    std::string parent = ExtractFileDir(p);
    // ExtractFileDir returning the path itself ends the recursion at a top that has no parent.
    if (parent == p)
        return true;
    // Parents are made first, outermost first through the recursion; EEXIST below is accepted when
    // the folder appeared meanwhile.
    if (!parent.empty() && !ForceDirectoryPath(parent))
        return false;
    // Only per-user folders are made this way: private, as the XDG base directories want them.
    return mkdir(p.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(p));
}

bool ForcePrivateFolder(const std::string &path) {
    const std::string p = ExcludeTrailingSlash(path);
    if (p.empty() || !ForceDirectoryPath(p))
        return false;
    // Never through a link: only a real folder of ours is closed, also one that an older
    // version made open.
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Only a folder owned by the effective user is accepted. mode & 07700 drops the group and
    // other bits and keeps the owner's and the special bits, so 0755 becomes 0700; a folder
    // already closed is left untouched.
    bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid() &&
              ((st.st_mode & 077) == 0 || fchmod(fd, st.st_mode & 07700) == 0);
    close(fd);
    return ok;
}

bool IsFileReadOnly(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool ClearReadOnly(const std::string &path) {
    if (!IsFileReadOnly(path))
        return true;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    // Only the owner's write bit is added, and success is judged by checking again rather than by
    // the chmod's return.
    chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    return !IsFileReadOnly(path);
}

DateTime GetFileModifiedDate(const std::string &path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return 0;
    return DosRounded(st.st_mtim.tv_sec);
}

bool SetFileModifiedDate(const std::string &path, DateTime dt) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::time_t t = UnixFromDateTime(dt);
    // Rounded down to an even second so that GetFileModifiedDate reads back the same value;
    // UTIME_OMIT leaves the access time as it was.
    t -= t % 2;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

DateTime GetFileCreationDate(const std::string &) {
    return 0;
}

uint32_t GetCheckSum(const std::string &path) {
    struct stat st {};
    // The size comes from the fstat of the opened file, so the sum matches the file actually read,
    // and UniqueFd closes it on return.
    UniqueFd fd(OpenRegularForRead(path, &st));
    return fd.Get() < 0 ? 0 : CheckSumOf(fd.Get(), st.st_size);
}

namespace {

std::optional<FileStamp> StampOf(int folderFd, const std::string &path, size_t headBytes, bool listed) {
    struct stat st {};
    UniqueFd fd(OpenRegularForRead(path, &st, folderFd, listed));
    FileStamp stamp;
    // At least the two bytes TestMyFileExists reads.
    std::optional<std::string> head =
        fd.Get() < 0 ? std::nullopt : ReadFdBytes(fd.Get(), std::max<size_t>(headBytes, 2));
    if (!head)
        return std::nullopt;
    stamp.head = std::move(*head);
    // Trimmed back to headBytes, so the extra bytes read for the check never show in the stamp.
    stamp.head.resize(std::min(stamp.head.size(), headBytes));
    stamp.modified = DosRounded(st.st_mtim.tv_sec);
    // CheckSumOf uses pread, so the head read above, which moved the file position, does not
    // change the sum.
    stamp.checksum = CheckSumOf(fd.Get(), st.st_size);
    return stamp;
}

} // namespace

std::optional<FileStamp> ReadFileStamp(const std::string &path, size_t headBytes) {
    if (path.empty() || path.find('/') == std::string::npos)
        return std::nullopt;
    return StampOf(AT_FDCWD, path, headBytes, false);
}

std::optional<FileStamp> ReadFileStampIn(const OpenFolder &folder, const std::string &name, size_t headBytes,
                                         bool listed) {
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    return StampOf(folder.Fd(), name, headBytes, listed);
}

std::vector<std::string> FindFilesByMask(const std::string &folder, const std::string &text) {
    std::vector<std::string> found;
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return found;
    std::string prefix = folder.empty() ? std::string() : IncludeTrailingSlash(folder);
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || FindText(name, text) == std::string::npos)
            continue;
        std::string full = prefix + name;
        // IsRegularFile goes through stat, so a link to a regular file is listed too.
        if (IsRegularFile(full))
            found.push_back(full);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
    return found;
}

std::string GetExactCasePath(const std::string &path) {
    if (path.empty())
        return path;
    std::vector<std::string> parts = SplitFields(path, '/');
    std::string built;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string &part = parts[i];
        if (i > 0)
            built += '/';
        if (part.empty() || part == "." || part == "..") {
            built += part;
            continue;
        }
        std::string folder = built.empty() ? std::string(".") : built;
        struct stat st {};
        // A part that exists as written (lstat, so even a dangling link counts) is kept; only a
        // missing one is searched for in its folder.
        if (lstat((built + part).c_str(), &st) == 0) {
            built += part;
            continue;
        }
        DIR *dir = opendir(folder.c_str());
        if (!dir)
            return path;
        std::string match;
        while (dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            // When several names match, the smallest by byte order wins, so the answer does not
            // depend on readdir's order.
            if (SameText(name, part) && (match.empty() || name < match))
                match = name;
        }
        closedir(dir);
        // No match, or a folder that can't be opened, gives back the path exactly as it was given.
        if (match.empty())
            return path;
        built += match;
    }
    return built;
}

UniqueFd OpenRegularFile(const std::string &path) {
    return UniqueFd(OpenRegularForRead(path));
}

bool ReadAt(int fd, uint64_t offset, size_t len, std::string &out) {
    constexpr size_t kMaxRead = 256u << 20;
    // Refuses reads over 256 MiB and any offset whose end would pass INT64_MAX, so offset + done
    // stays at most INT64_MAX.
    if (fd < 0 || len > kMaxRead || offset > uint64_t(INT64_MAX) - len)
        return false;
    out.resize(len);
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, out.data() + done, len - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadFileBytes(const std::string &path, size_t maxBytes) {
    UniqueFd fd(OpenRegularForRead(path));
    if (fd.Get() < 0)
        return std::nullopt;
    return ReadFdBytes(fd.Get(), maxBytes);
}

std::optional<std::string> ReadFdBytes(int fd, size_t maxBytes) {
    std::string content;
    char buf[65536];
    // Reads to end of file or to maxBytes, whichever comes first; EINTR is retried, and any other
    // error discards what was read.
    while (content.size() < maxBytes) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, maxBytes - content.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        content.append(buf, static_cast<size_t>(n));
    }
    return content;
}

bool WriteFileAtomic(const std::string &path, const std::string &content, FileAccess access) {
    if (path.empty())
        return false;
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return false;
    // Without a lock a young temporary may be another writer's at work; an old one is a leftover.
    const std::string name = ExtractFileName(path);
    RemoveTemporaries(*folder, name, kStaleTemporaryAge);
    return WriteFileAt(*folder, name, content, access);
}

} // namespace wd
