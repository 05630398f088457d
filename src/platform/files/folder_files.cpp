#include "platform/files/folder_files.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/log/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

constexpr size_t kRandomLength = 6;
constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Random names tried before a write gives up (each clash needs a file of that exact name).
constexpr int kNameTries = 100;

bool IsNameLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

std::string RandomLetters() {
    unsigned char bytes[kRandomLength];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // no entropy source: the clock still gives distinct names for the loop
            auto t = static_cast<unsigned long>(std::clock()) ^ static_cast<unsigned long>(getpid());
            for (; got < sizeof bytes; ++got, t = t * 2654435761u + 1)
                bytes[got] = static_cast<unsigned char>(t >> 11);
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::string out;
    for (unsigned char b : bytes)
        out += kNameLetters[b % (sizeof kNameLetters - 1)];
    return out;
}

std::string FolderName(int dirFd) {
    const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
    char buf[4096];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : link;
}

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// The process umask, read without changing it.
mode_t CurrentUmask() {
    const std::optional<std::string> status = ReadFileBytes("/proc/self/status");
    const size_t at = status ? status->find("\nUmask:") : std::string::npos;
    if (at == std::string::npos)
        return 022;
    return static_cast<mode_t>(std::strtoul(status->c_str() + at + 7, nullptr, 8));
}

bool IsTemporaryOf(const std::string &entry, const std::string &name) {
    if (entry.size() != name.size() + 2 + kRandomLength || entry[0] != '.' ||
        entry.compare(1, name.size(), name) != 0 || entry[name.size() + 1] != '.')
        return false;
    for (size_t i = name.size() + 2; i < entry.size(); ++i)
        if (!IsNameLetter(entry[i]))
            return false;
    return true;
}

// The temporary file that replaces a file takes over the file's group, mode and, where we may
// give a file away (root), its owner; the group and the mode have to be kept, or the file is left
// as it was: a team's settings file turned root:root would lock the team out.
bool TakeOverFrom(int tempFd, const struct stat &old, mode_t mode, std::string &why) {
    struct stat st {};
    if (fstat(tempFd, &st) != 0)
        return false;
    if (st.st_uid != old.st_uid && fchown(tempFd, old.st_uid, static_cast<gid_t>(-1)) != 0) {
        // Refused (EPERM here, EACCES over sshfs): the writer stays the owner. Taking EACCES for a
        // failure kept the second user of a team over sshfs from replacing any file of the first.
    }
    if (st.st_gid != old.st_gid && fchown(tempFd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        why = "its group " + std::to_string(old.st_gid) + " could not be kept (" + std::strerror(errno) + ")";
        return false;
    }
    // After the chown: it clears set-user-id and set-group-id bits.
    if (fchmod(tempFd, mode) != 0 || fstat(tempFd, &st) != 0)
        return false;
    if ((st.st_mode & 07777) != mode) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        why = std::string("its mode ") + octal + " could not be kept";
        return false;
    }
    return true;
}

} // namespace

std::optional<OpenFolder> OpenFolder::Open(const std::string &path) {
    int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return OpenFolder(fd);
}

std::optional<OpenFolder> OpenFolder::Sub(const std::string &name, bool create) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    bool made = create && mkdirat(Fd(), name.c_str(), 0777) == 0;
    int fd = openat(Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    if (made)
        ShareLikeParent(Fd(), fd);
    return OpenFolder(fd);
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void UniqueFd::Reset() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

void ShareLikeParent(int parentFd, int itemFd) {
    struct stat parent {
    }, item{};
    if (fstat(parentFd, &parent) != 0 || fstat(itemFd, &item) != 0 || !(parent.st_mode & (S_IWGRP | S_IWOTH)))
        return;
    const bool folder = S_ISDIR(item.st_mode);
    mode_t mode = item.st_mode & 07777;
    // Group rights go only to the folder's own group: one we are no member of gets nothing.
    if ((parent.st_mode & S_IWGRP) &&
        (item.st_gid == parent.st_gid || fchown(itemFd, static_cast<uid_t>(-1), parent.st_gid) == 0))
        mode |= S_IRGRP | S_IWGRP | (folder ? S_IXGRP | S_ISGID : 0);
    // A folder everyone may write: what is made in it is everyone's to use as well.
    if (parent.st_mode & S_IWOTH)
        mode |= S_IROTH | S_IWOTH | (folder ? S_IXOTH : 0);
    // Also when nothing seems to change: a chown above has cleared set-group-id.
    fchmod(itemFd, mode);
}

ReadAtResult ReadFileAt(const OpenFolder &folder, const std::string &name, std::string &content) {
    content.clear();
    struct stat st {};
    if (fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ReadAtResult::Missing : ReadAtResult::Failed;
    if (S_ISLNK(st.st_mode))
        return ReadAtResult::Missing;
    if (!S_ISREG(st.st_mode))
        return ReadAtResult::Failed;
    int fd = openat(folder.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ReadAtResult::Failed;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[65536];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok ? ReadAtResult::Read : ReadAtResult::Failed;
}

bool WriteFileAt(const OpenFolder &folder, const std::string &name, const std::string &content,
                 FileAccess access, const std::function<bool()> &beforeRename, Durability durability) {
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    const int dirFd = folder.Fd();
    std::string temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        temp = "." + name + "." + RandomLetters();
        fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // A replaced shared file keeps its owner, group and mode; a new one gets 0644 less the umask
    // and the folder's sharing rule. A private file is the writer's own, 0600.
    struct stat old {};
    std::string why;
    bool ok;
    if (access == FileAccess::Private) {
        ok = fchmod(fd, 0600) == 0;
    } else if (fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        ok = TakeOverFrom(fd, old, old.st_mode & 07777, why);
    } else {
        ok = fchmod(fd, 0644 & ~CurrentUmask()) == 0;
        ShareLikeParent(dirFd, fd);
    }
    ok = ok && WriteAll(fd, content.data(), content.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || (beforeRename && !beforeRename()) || renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
        unlinkat(dirFd, temp.c_str(), 0);
        if (!why.empty())
            ReportToJournal(JoinPath(FolderName(dirFd), name) + " left as it was: " + why);
        return false;
    }
    if (durability == Durability::Full)
        fsync(dirFd);
    return true;
}

void RemoveTemporaries(const OpenFolder &folder, const std::string &name, std::chrono::seconds minAge) {
    int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (dirent *e = readdir(dir)) {
        std::string entry = e->d_name;
        if (!IsTemporaryOf(entry, name))
            continue;
        struct stat st {};
        if (fstatat(folder.Fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (minAge.count() > 0 && now - st.st_mtim.tv_sec < minAge.count())
            continue;
        unlinkat(folder.Fd(), entry.c_str(), 0);
    }
    closedir(dir);
}

} // namespace wd
