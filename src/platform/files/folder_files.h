// Files worked on relative to an open folder, never through a link: what the writers of shared
// folders (document stores, the common folder's files) and of the per-user files build on.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace wd {

// Shared: a new file gets 0644 less the umask, a replaced one keeps its mode. Private: always 0600.
enum class FileAccess { Shared, Private };

// Owns a file descriptor and closes it when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    void Reset();

private:
    int fd_ = -1;
};

class OpenFolder {
public:
    // The folder at path; links on the way are followed (the caller chose the path).
    static std::optional<OpenFolder> Open(const std::string &path);
    // The folder name inside this one, never through a link: a link or a file there is refused.
    // With create, a missing one is made; a folder made here gets group write when this folder
    // has it and the new folder's group is this folder's (the kernel passes set-group-id on).
    std::optional<OpenFolder> Sub(const std::string &name, bool create) const;

    int Fd() const { return fd_.Get(); }

private:
    explicit OpenFolder(int fd) : fd_(fd) {}
    UniqueFd fd_;
};

// After an item (folder, lock file) was made in parent: whoever may write the parent may use the
// item. Group read and write (a folder also group search and set-group-id) and the parent's group
// when the parent has group write; read and write for others (a folder also search) when the
// parent has write for others.
void ShareLikeParent(int parentFd, int itemFd);

enum class ReadAtResult { Read, Missing, Failed };
// name's bytes when it is a regular file. A link there reads as Missing (it is replaced by the
// next write, never followed); anything else that is no readable regular file is Failed.
ReadAtResult ReadFileAt(const OpenFolder &folder, const std::string &name, std::string &content);

// What a write has made sure of when it returns. Full: the new contents under the file's name,
// also after a power loss. Contents: the new contents are on the disk before they take the name,
// and the name follows with the folder's next write-back, so a power loss right after leaves the
// new or an earlier whole version, never a torn one. A crash of the process loses neither. For a
// copy replaced every few seconds whose earlier version is as good after a power loss.
enum class Durability { Full, Contents };

// Writes ".<name>.XXXXXX" (a new random name, O_EXCL, never through a link), fsyncs it and
// renames it over name; then, for Full, fsyncs the folder. When beforeRename says no, the
// temporary file is removed and name stays as it was.
bool WriteFileAt(const OpenFolder &folder, const std::string &name, const std::string &content,
                 FileAccess access = FileAccess::Shared, const std::function<bool()> &beforeRename = {},
                 Durability durability = Durability::Full);

// Six random letters and digits, the part of a temporary name that makes it unique.
std::string RandomLetters();
bool WriteAll(int fd, const char *data, size_t size);
// The folder's path for a message; its descriptor number when the kernel does not tell.
std::string FolderName(int dirFd);

// Removes the temporary files of name (".<name>." and six letters or digits) last changed at
// least minAge ago: leftovers of writers that were killed. Under name's lock every one is a
// leftover (minAge 0); writers without a lock only remove old ones.
void RemoveTemporaries(const OpenFolder &folder, const std::string &name, std::chrono::seconds minAge);

// Longer than any write takes: a temporary file or a lock file of another workstation left
// unchanged this long is a leftover of a writer that is gone. Younger ones are left alone, also
// under the lock: they may be another writer's at work.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

} // namespace wd
