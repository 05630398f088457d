/*
 * Serialises writers of a shared file through a sibling "<name>.lock" file held with flock.
 * AcquireLock opens or creates that file, then tries a non-blocking exclusive flock every 10 ms
 * until the wait runs out. FileLock::Acquire keeps the descriptor. LockedUpdate holds it only
 * while it clears leftover temporaries, reads the current bytes, asks the change for new ones and
 * writes them. The path overloads open the folder and pass on to the folder-based ones.
 */
#include "platform/locked_file.h"

#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wd {

namespace {

enum class LockError { None, Timeout, Open };

// O_NOFOLLOW makes openat fail when a symbolic link stands in place of the lock file.
constexpr int kLockOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// The lock file is never removed: removing it would let two writers hold different files.
int OpenLockFile(const OpenFolder &folder, const std::string &lockName) {
    int fd = openat(folder.Fd(), lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | kLockOpenFlags, 0666);
    if (fd >= 0) {
        ShareLikeParent(folder.Fd(), fd); // another member of the team must be able to open it too
        return fd;
    }
    // Only an existing file is worth a second open; any other error ends here.
    if (errno != EEXIST)
        return -1;
    fd = openat(folder.Fd(), lockName.c_str(), O_RDWR | kLockOpenFlags);
    if (fd < 0 && errno == EACCES) // another user's lock file: flock works on a read-only descriptor too
        fd = openat(folder.Fd(), lockName.c_str(), O_RDONLY | kLockOpenFlags);
    return fd;
}

int AcquireLock(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                LockError &error) {
    int fd = OpenLockFile(folder, name + ".lock");
    struct stat st {};
    // Only a regular file is taken as the lock; anything else counts as an open failure.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        error = LockError::Open;
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            error = LockError::None;
            return fd;
        }
        // EWOULDBLOCK means another descriptor holds the lock, and EINTR is retried like it; any
        // other error is final.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            error = LockError::Open;
            return -1;
        }
        // The deadline is checked after a try, so a zero wait still gets one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            error = LockError::Timeout;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

std::optional<FileLock> FileLock::Acquire(const OpenFolder &folder, const std::string &name,
                                          std::chrono::milliseconds wait) {
    LockError error;
    int fd = AcquireLock(folder, name, wait, error);
    if (fd < 0)
        return std::nullopt;
    return FileLock(fd);
}

std::optional<FileLock> FileLock::Acquire(const std::string &path, std::chrono::milliseconds wait) {
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return std::nullopt;
    return Acquire(*folder, ExtractFileName(path), wait);
}

UpdateResult LockedUpdate(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                          const FileChange &change, FileAccess access) {
    // The name must be a single entry of the folder, so the lock and the file stay side by side.
    if (name.empty() || name.find('/') != std::string::npos)
        return UpdateResult::WriteFailed;
    LockError error;
    int fd = AcquireLock(folder, name, wait, error);
    if (fd < 0)
        return error == LockError::Timeout ? UpdateResult::LockTimeout : UpdateResult::WriteFailed;
    UniqueFd lock(fd);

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
    // Example: a missing file gives change(nullopt); if the change returns nullopt, the file stays
    // missing and the result is Unchanged.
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
