#include "platform/locked_file.h"

#include "platform/file_utils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wd {

namespace {

enum class LockError { None, Timeout, Open };

// The lock file is never removed: removing it would let two writers hold different files.
int AcquireLock(const std::string &path, std::chrono::milliseconds wait, LockError &error) {
    std::string lockPath = path + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) // another user's lock file: flock works on a read-only descriptor too
        fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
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
}

} // namespace

std::optional<FileLock> FileLock::Acquire(const std::string &path, std::chrono::milliseconds wait) {
    LockError error;
    int fd = AcquireLock(path, wait, error);
    if (fd < 0)
        return std::nullopt;
    return FileLock(fd);
}

FileLock::FileLock(FileLock &&other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        close(fd_); // closing the last descriptor releases the flock
}

UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change) {
    LockError error;
    int fd = AcquireLock(path, wait, error);
    if (fd < 0)
        return error == LockError::Timeout ? UpdateResult::LockTimeout : UpdateResult::WriteFailed;
    struct Release {
        int fd;
        ~Release() { close(fd); }
    } release{fd};

    std::optional<std::string> current;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        // An existing file that cannot be read is never replaced.
        current = ReadFileBytes(path);
        if (!current)
            return UpdateResult::ReadFailed;
    } else if (errno != ENOENT) {
        return UpdateResult::ReadFailed;
    }
    std::optional<std::string> next = change(current);
    if (!next)
        return UpdateResult::Unchanged;
    return WriteFileAtomic(path, *next) ? UpdateResult::Written : UpdateResult::WriteFailed;
}

} // namespace wd
