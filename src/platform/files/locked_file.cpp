#include "platform/files/locked_file.h"

#include "platform/files/paths.h"
#include "platform/files/process_tag.h"
#include "platform/log/journal.h"
#include "platform/text/text.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace wd {

namespace {

enum class LockError { None, Timeout, Open };

constexpr int kLockOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
constexpr size_t kLockTextLimit = 4096;
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
// One break file per folder and short aside names: a store's lock name may already be 252 bytes.
constexpr const char *kBreakName = ".Wendrake.lock.break";
constexpr const char *kAsideStem = "Wendrake.lock"; // aside: ".Wendrake.lock." and six letters

std::string ReadLockText(int fd) {
    std::string text;
    char buf[512];
    while (text.size() < kLockTextLimit) {
        ssize_t n = pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// The flock is an addition: where it reaches the server (NFS, SMB) a waiter that finds it held
// knows the owner lives. A waiter's probe may hold it for a moment, so the owner tries a few times.
void AddFlock(int fd) {
    for (int tries = 0; tries < 5; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool FlockHeldElsewhere(int fd) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// The lock made by this process: created exclusively (the server decides between workstations),
// then named. Another user's lock may be taken over too, so the team may open it.
bool CreateLockFile(const OpenFolder &folder, const std::string &lockName, HeldLockFile &lock) {
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        fd = openat(folder.Fd(), lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | kLockOpenFlags, 0666);
        if (fd >= 0 || errno == EEXIST)
            break;
        // sshfs gives EPERM when another client made the file since this one last looked (and
        // the file may be gone again when we look).
        const int error = errno;
        struct stat st {};
        if (fstatat(folder.Fd(), lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return false;
        }
        if (tries == 2) {
            errno = error;
            return false;
        }
    }
    if (fd < 0)
        return false;
    ShareLikeParent(folder.Fd(), fd);
    const std::string text = LockFileText({OwnProcessTag(), static_cast<long long>(std::time(nullptr)),
                                           RandomLetters() + RandomLetters() + RandomLetters()});
    // Not fsynced: a client that sees the text late (NFS) judges the lock by its age meanwhile,
    // which is what a lock of another host gets anyway.
    if (!WriteAll(fd, text.data(), text.size())) {
        const int error = errno;
        unlinkat(folder.Fd(), lockName.c_str(), 0);
        close(fd);
        errno = error;
        return false;
    }
    struct stat st {};
    struct statfs fs {};
    fstat(fd, &st);
    lock.dev = st.st_dev;
    lock.ino = st.st_ino;
    lock.held = true;
    if (fstatfs(fd, &fs) == 0 && fs.f_type == kFuseMagic) {
        close(fd); // FUSE keeps flock local anyway
        return true;
    }
    AddFlock(fd);
    lock.fd = UniqueFd(fd);
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the lock made is still the file at lockName: a lock taken over as stale is not.
bool StillInPlace(int folderFd, const std::string &lockName, const HeldLockFile &lock) {
    struct stat now {};
    return lock.held && fstatat(folderFd, lockName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == lock.dev && now.st_ino == lock.ino;
}

// Only a lock still in place is removed: one taken over as stale is another writer's file now.
// Closed first: a file removed while open stays on NFS (".nfs…") until it is closed, and while the
// file is there nobody else can make it.
void ReleaseLock(int folderFd, const std::string &lockName, HeldLockFile &lock) {
    lock.fd.Reset();
    if (StillInPlace(folderFd, lockName, lock))
        unlinkat(folderFd, lockName.c_str(), 0); // a sticky folder may refuse: the file then stays
    lock.held = false;
}

enum class LockFound { Gone, Held, Stale, Refused };

struct SeenLock {
    struct stat st {};
    std::string text;
};

// What the lock file in place is: none, a live owner's, one whose owner is gone, or no file of
// ours (a link, a folder).
LockFound LookAtLock(int dirFd, const std::string &lockName, SeenLock &seen) {
    int raw = openat(dirFd, lockName.c_str(), O_RDONLY | kLockOpenFlags);
    if (raw < 0)
        return errno == ENOENT ? LockFound::Gone : LockFound::Refused; // ELOOP: a link is never ours
    UniqueFd fd(raw);
    if (fstat(fd.Get(), &seen.st) != 0 || !S_ISREG(seen.st.st_mode))
        return LockFound::Refused;
    seen.text = ReadLockText(fd.Get());
    if (FlockHeldElsewhere(fd.Get()) ||
        !LockOwnerGone(seen.text, static_cast<long long>(seen.st.st_mtim.tv_sec),
                       static_cast<long long>(std::time(nullptr))))
        return LockFound::Held;
    return LockFound::Stale;
}

// Removes the file seen at name, and only that one: it is moved aside under a name of this
// process's own first, then compared; a newer file moved by mistake (its owner let go and a new
// owner came in between) is put back.
bool RemoveIfSame(int dirFd, const std::string &name, const SeenLock &seen) {
    const std::string aside = "." + std::string(kAsideStem) + "." + RandomLetters();
    if (renameat(dirFd, name.c_str(), dirFd, aside.c_str()) != 0)
        return false; // gone already, or a sticky folder that keeps another user's file
    SeenLock moved;
    if (int m = openat(dirFd, aside.c_str(), O_RDONLY | kLockOpenFlags); m >= 0) {
        UniqueFd movedFd(m);
        if (fstat(m, &moved.st) == 0)
            moved.text = ReadLockText(m);
    }
    const std::optional<LockOwner> owner = ParseLockFile(seen.text);
    // An owner's random token tells its file even where a file system renumbers moved files.
    const bool same =
        moved.text == seen.text && ((owner && !owner->token.empty()) || SameFile(moved.st, seen.st));
    if (!same && linkat(dirFd, aside.c_str(), dirFd, name.c_str(), 0) != 0 && errno != EEXIST) {
        struct stat now {};
        if (fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            renameat(dirFd, aside.c_str(), dirFd, name.c_str()); // no hard links on this file system
    }
    unlinkat(dirFd, aside.c_str(), 0);
    return same;
}

// Takes the lock file over when its owner is gone. One taker at a time in a folder: a taker holds
// the break file, made exclusively like the lock, while it looks again and removes the stale
// lock, so two workstations that found it stale together cannot both remove it and then another's
// new one. A break file whose owner is gone is removed the same way.
LockFound TakeOverIfGone(const OpenFolder &folder, const std::string &lockName) {
    const int dirFd = folder.Fd();
    SeenLock seen;
    LockFound found = LookAtLock(dirFd, lockName, seen);
    if (found != LockFound::Stale)
        return found;
    const std::string breakName = kBreakName;
    HeldLockFile breakLock;
    if (!CreateLockFile(folder, breakName, breakLock)) {
        SeenLock taker;
        if (errno == EEXIST && LookAtLock(dirFd, breakName, taker) == LockFound::Stale)
            RemoveIfSame(dirFd, breakName, taker);
        return LockFound::Held; // another taker is at work: look again at the next round
    }
    found = LookAtLock(dirFd, lockName, seen);
    if (found == LockFound::Stale && RemoveIfSame(dirFd, lockName, seen)) {
        const std::optional<LockOwner> owner = ParseLockFile(seen.text);
        ReportToJournal(JoinPath(FolderName(dirFd), lockName) +
                        ": took over the lock of a writer that is gone (" +
                        (owner ? owner->tag : std::string("no owner named")) + ")");
    }
    ReleaseLock(dirFd, breakName, breakLock);
    return found == LockFound::Stale ? LockFound::Gone : found;
}

LockError AcquireLock(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                      HeldLockFile &lock) {
    const std::string lockName = name + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (CreateLockFile(folder, lockName, lock))
            return LockError::None;
        if (errno != EEXIST)
            return LockError::Open;
        switch (TakeOverIfGone(folder, lockName)) {
        case LockFound::Gone:
            continue;
        case LockFound::Refused:
            return LockError::Open;
        case LockFound::Held:
        case LockFound::Stale:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return LockError::Timeout;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

std::string LockFileText(const LockOwner &owner) {
    return "owner=" + owner.tag + "\ntime=" + std::to_string(owner.time) + "\ntoken=" + owner.token + "\n";
}

std::optional<LockOwner> ParseLockFile(const std::string &text) {
    LockOwner owner;
    bool hasTime = false;
    for (const std::string &line : SplitFields(text, '\n')) {
        if (line.rfind("owner=", 0) == 0)
            owner.tag = line.substr(6);
        else if (line.rfind("time=", 0) == 0)
            hasTime = TryStrToInt(line.substr(5), owner.time);
        else if (line.rfind("token=", 0) == 0)
            owner.token = line.substr(6);
    }
    if (owner.tag.empty() || !hasTime)
        return std::nullopt;
    return owner;
}

bool LockOwnerGone(const std::string &text, long long mtime, long long now) {
    const std::optional<LockOwner> owner = ParseLockFile(text);
    if (owner && ProcessTagOfThisHost(owner->tag))
        return !ProcessTagRunning(owner->tag);
    const long long stale = kStaleTemporaryAge.count();
    return now - mtime >= stale && (!owner || now - owner->time >= stale);
}

HeldLockFile &HeldLockFile::operator=(HeldLockFile &&other) noexcept {
    fd = std::move(other.fd);
    dev = other.dev;
    ino = other.ino;
    held = std::exchange(other.held, false);
    return *this;
}

std::optional<FileLock> FileLock::Acquire(const OpenFolder &folder, const std::string &name,
                                          std::chrono::milliseconds wait) {
    HeldLockFile lock;
    if (AcquireLock(folder, name, wait, lock) != LockError::None)
        return std::nullopt;
    int folderFd = fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
    if (folderFd < 0) {
        ReleaseLock(folder.Fd(), name + ".lock", lock);
        return std::nullopt;
    }
    return FileLock(UniqueFd(folderFd), name + ".lock", std::move(lock));
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        ReleaseLock(folder_.Get(), lockName_, lock_);
        folder_ = std::move(other.folder_);
        lockName_ = std::move(other.lockName_);
        lock_ = std::move(other.lock_);
    }
    return *this;
}

FileLock::~FileLock() {
    if (lock_.held)
        ReleaseLock(folder_.Get(), lockName_, lock_);
}

std::optional<FileLock> FileLock::Acquire(const std::string &path, std::chrono::milliseconds wait) {
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return std::nullopt;
    return Acquire(*folder, ExtractFileName(path), wait);
}

UpdateResult LockedUpdate(const OpenFolder &folder, const std::string &name, std::chrono::milliseconds wait,
                          const FileChange &change, FileAccess access, Durability durability) {
    if (name.empty() || name.find('/') != std::string::npos)
        return UpdateResult::WriteFailed;
    HeldLockFile lock;
    const LockError error = AcquireLock(folder, name, wait, lock);
    if (error != LockError::None)
        return error == LockError::Timeout ? UpdateResult::LockTimeout : UpdateResult::WriteFailed;
    struct Release {
        const OpenFolder &folder;
        std::string lockName;
        HeldLockFile &lock;
        ~Release() { ReleaseLock(folder.Fd(), lockName, lock); }
    } release{folder, name + ".lock", lock};

    // A temporary of a writer whose lock was taken over may still be written to while it is young.
    RemoveTemporaries(folder, name, kStaleTemporaryAge);
    RemoveTemporaries(folder, kAsideStem, kStaleTemporaryAge); // locks a taker left moved aside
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
    // A lock taken over while this writer hung is another's now: its write must not land.
    bool lost = false;
    const bool written = WriteFileAt(
        folder, name, *next, access,
        [&] {
            lost = !StillInPlace(folder.Fd(), release.lockName, lock);
            return !lost;
        },
        durability);
    if (lost)
        ReportToJournal(name + " not written: its lock was taken over while this writer waited");
    return written ? UpdateResult::Written : lost ? UpdateResult::LockTimeout : UpdateResult::WriteFailed;
}

UpdateResult LockedUpdate(const std::string &path, std::chrono::milliseconds wait, const FileChange &change,
                          FileAccess access, Durability durability) {
    auto folder = OpenFolder::Open(ExtractFileDir(path));
    if (!folder)
        return UpdateResult::WriteFailed;
    return LockedUpdate(*folder, ExtractFileName(path), wait, change, access, durability);
}

} // namespace wd
