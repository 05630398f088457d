// The one locked-write helper for files that several processes share: a lock file with a bounded
// wait, read, change, write a temporary file, fsync, rename. An existing file is never replaced
// when it could not be read. Everything happens relative to the file's folder, never through a
// link; temporary files of the target left by a killed writer are removed under the lock.
#pragma once

#include "platform/files/folder_files.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace wd {

// Holds "<path>.lock" with flock while alive and removes it when it goes. A new lock file gets
// the folder's sharing rule (ShareLikeParent); a link in place of the lock file is refused.
class FileLock {
public:
    static std::optional<FileLock> Acquire(const std::string &path, std::chrono::milliseconds wait);
    static std::optional<FileLock> Acquire(const OpenFolder &folder, const std::string &name,
                                           std::chrono::milliseconds wait);
    FileLock(FileLock &&) noexcept = default;
    FileLock &operator=(FileLock &&other) noexcept;
    ~FileLock();

private:
    FileLock(UniqueFd folder, std::string lockName, UniqueFd fd)
        : folder_(std::move(folder)), lockName_(std::move(lockName)), fd_(std::move(fd)) {}
    UniqueFd folder_;
    std::string lockName_;
    UniqueFd fd_; // closing the last descriptor releases the flock
};

enum class UpdateResult { Written, Unchanged, LockTimeout, ReadFailed, WriteFailed };

// current: the file's bytes, or nullopt when it does not exist. The change returns the new
// content, or nullopt to leave the file as it is.
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string> &current)>;

// A missing folder is WriteFailed; a link in place of the file reads as no file and is replaced.
UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change,
                          FileAccess access = FileAccess::Shared);
// The file name inside an open folder (e.g. a store folder opened without following links).
UpdateResult LockedUpdate(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                          const FileChange &change, FileAccess access = FileAccess::Shared);

constexpr std::chrono::milliseconds kDefaultLockWait{2000};

} // namespace wd
