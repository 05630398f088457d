// The one locked-write helper for files that several processes, also of several workstations on one
// file server, share: a lock file with a bounded wait, read, change, write a temporary file, fsync,
// rename. An existing file is never replaced when it could not be read. Everything happens relative
// to the file's folder, never through a link; temporary files of the target that a gone writer
// left are removed under the lock. The rule of the lock is in docs/platform.md ("The lock file").
#pragma once

#include "platform/files/folder_files.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace wd {

// A lock file this process made: which file it is, and its descriptor where one is kept open for
// the flock (not on FUSE mounts: a file removed there while open stays behind as ".fuse_hidden…").
struct HeldLockFile {
    UniqueFd fd;
    dev_t dev = 0;
    ino_t ino = 0;
    bool held = false;

    HeldLockFile() = default;
    HeldLockFile(HeldLockFile &&other) noexcept
        : fd(std::move(other.fd)), dev(other.dev), ino(other.ino), held(std::exchange(other.held, false)) {}
    HeldLockFile &operator=(HeldLockFile &&other) noexcept;
    HeldLockFile(const HeldLockFile &) = delete;
    HeldLockFile &operator=(const HeldLockFile &) = delete;
};

// Holds "<path>.lock" while alive and removes it when it goes. The lock is the file's exclusive
// creation, which a file server does for all its clients; the file names its owner (host, boot,
// pid, process start) and the time, so a lock whose owner is gone is taken over. It gets the
// folder's sharing rule (ShareLikeParent); a link in place of the lock file is refused.
class FileLock {
public:
    static std::optional<FileLock> Acquire(const std::string &path, std::chrono::milliseconds wait);
    static std::optional<FileLock> Acquire(const OpenFolder &folder, const std::string &name,
                                           std::chrono::milliseconds wait);
    FileLock(FileLock &&) noexcept = default;
    FileLock &operator=(FileLock &&other) noexcept;
    ~FileLock();

private:
    FileLock(UniqueFd folder, std::string lockName, HeldLockFile lock)
        : folder_(std::move(folder)), lockName_(std::move(lockName)), lock_(std::move(lock)) {}
    UniqueFd folder_;
    std::string lockName_;
    HeldLockFile lock_;
};

// What a lock file says of its owner: "owner=<host>/<boot>/<pid>/<start>", "time=<unix seconds>",
// "token=<random>", one a line.
struct LockOwner {
    std::string tag;
    long long time = 0;
    std::string token;
};
std::string LockFileText(const LockOwner &owner);
std::optional<LockOwner> ParseLockFile(const std::string &text);

// Whether a lock file of this text, last changed at mtime, may be taken over at now (unix
// seconds): its owner on this host no longer runs, or, when that cannot be told (another host, a
// text that names no owner), both the file and its time are older than any write takes.
bool LockOwnerGone(const std::string &text, long long mtime, long long now);

enum class UpdateResult { Written, Unchanged, LockTimeout, ReadFailed, WriteFailed };

// current: the file's bytes, or nullopt when it does not exist. The change returns the new
// content, or nullopt to leave the file as it is.
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string> &current)>;

// A missing folder is WriteFailed; a link in place of the file reads as no file and is replaced.
// Durability as WriteFileAt's.
UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change,
                          FileAccess access = FileAccess::Shared, Durability durability = Durability::Full);
// The file name inside an open folder (e.g. a store folder opened without following links).
UpdateResult LockedUpdate(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                          const FileChange &change, FileAccess access = FileAccess::Shared,
                          Durability durability = Durability::Full);

constexpr std::chrono::milliseconds kDefaultLockWait{2000};

} // namespace wd
