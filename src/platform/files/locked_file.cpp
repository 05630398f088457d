#include "platform/files/locked_file.h"

#include "platform/files/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wd {

namespace {

enum class LockError { None, Timeout, Open };

constexpr int kLockOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// A new lock file gets the folder's sharing rule: another member of the team must open it too.
int OpenLockFile(const OpenFolder &folder, const std::string &lockName) {
    int fd = openat(folder.Fd(), lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | kLockOpenFlags, 0666);
    if (fd >= 0) {
        ShareLikeParent(folder.Fd(), fd);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = openat(folder.Fd(), lockName.c_str(), O_RDWR | kLockOpenFlags);
    if (fd < 0 && errno == EACCES) // another user's lock file: flock works on a read-only descriptor too
        fd = openat(folder.Fd(), lockName.c_str(), O_RDONLY | kLockOpenFlags);
    return fd;
}

// The holder removes the lock file when it lets go, so none are left beside the files (a settings
// folder, a team's folder). A waiter that then gets the lock of the removed file has locked
// nothing and starts again with the file now in its place.
bool StillInPlace(const OpenFolder &folder, const std::string &lockName, int fd) {
    struct stat held {
    }, now{};
    return fstat(fd, &held) == 0 && held.st_nlink > 0 &&
           fstatat(folder.Fd(), lockName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == held.st_dev && now.st_ino == held.st_ino;
}

int AcquireLock(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                LockError &error) {
    const std::string lockName = name + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int fd = OpenLockFile(folder, lockName);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0)
                close(fd);
            error = LockError::Open;
            return -1;
        }
        for (;;) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                close(fd);
                error = LockError::Open;
                return -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                close(fd);
                error = LockError::Timeout;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (StillInPlace(folder, lockName, fd)) {
            error = LockError::None;
            return fd;
        }
        close(fd);
    }
}

// Removing first, then closing: nobody can lock the file between the two and think it held.
void ReleaseLock(int folderFd, const std::string &lockName, UniqueFd &fd) {
    if (fd.Get() < 0)
        return;
    unlinkat(folderFd, lockName.c_str(), 0); // a sticky folder may refuse: the file then stays
    fd.Reset();
}

} // namespace

std::optional<FileLock> FileLock::Acquire(const OpenFolder &folder, const std::string &name,
                                          std::chrono::milliseconds wait) {
    LockError error;
    int fd = AcquireLock(folder, name, wait, error);
    if (fd < 0)
        return std::nullopt;
    int folderFd = fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
    if (folderFd < 0) {
        close(fd);
        return std::nullopt;
    }
    return FileLock(UniqueFd(folderFd), name + ".lock", UniqueFd(fd));
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        ReleaseLock(folder_.Get(), lockName_, fd_);
        folder_ = std::move(other.folder_);
        lockName_ = std::move(other.lockName_);
        fd_ = std::move(other.fd_);
    }
    return *this;
}

FileLock::~FileLock() {
    ReleaseLock(folder_.Get(), lockName_, fd_);
}

std::optional<FileLock> FileLock::Acquire(const std::string &path, std::chrono::milliseconds wait) {
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return std::nullopt;
    return Acquire(*folder, ExtractFileName(path), wait);
}

UpdateResult LockedUpdate(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                          const FileChange &change, FileAccess access) {
    if (name.empty() || name.find('/') != std::string::npos)
        return UpdateResult::WriteFailed;
    LockError error;
    int fd = AcquireLock(folder, name, wait, error);
    if (fd < 0)
        return error == LockError::Timeout ? UpdateResult::LockTimeout : UpdateResult::WriteFailed;
    UniqueFd lock(fd);
    struct Release {
        const OpenFolder &folder;
        std::string lockName;
        UniqueFd &fd;
        ~Release() { ReleaseLock(folder.Fd(), lockName, fd); }
    } release{folder, name + ".lock", lock};

    // Under the lock no other writer of this file is at work: any temporary of it is a leftover.
    RemoveTemporaries(folder, name, std::chrono::seconds(0));
    std::optional<std::string> current;
    std::string bytes;
    switch (ReadFileAt(folder, name, bytes)) {
    case ReadAtResult::Read:
        current = std::move(bytes);
        break;
    case ReadAtResult::Missing:
        break;
    case ReadAtResult::Failed: // an existing file that cannot be read is never replaced
        return UpdateResult::ReadFailed;
    }
    std::optional<std::string> next = change(current);
    if (!next)
        return UpdateResult::Unchanged;
    return WriteFileAt(folder, name, *next, access) ? UpdateResult::Written : UpdateResult::WriteFailed;
}

UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change,
                          FileAccess access) {
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return UpdateResult::WriteFailed;
    return LockedUpdate(*folder, ExtractFileName(path), wait, change, access);
}

} // namespace wd
