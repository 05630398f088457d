// The one locked-write helper for files that several processes share: a lock file with a bounded
// wait, read, change, write a temporary file, fsync, rename. An existing file is never replaced
// when it could not be read.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace wd {

// Holds "<path>.lock" with flock while alive.
class FileLock {
public:
    static std::optional<FileLock> Acquire(const std::string &path, std::chrono::milliseconds wait);
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

enum class UpdateResult { Written, Unchanged, LockTimeout, ReadFailed, WriteFailed };

// current: the file's bytes, or nullopt when it does not exist. The change returns the new
// content, or nullopt to leave the file as it is.
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string> &current)>;

UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change);

constexpr std::chrono::milliseconds kDefaultLockWait{2000};

} // namespace wd
