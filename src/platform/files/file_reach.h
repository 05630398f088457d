// Questions about a file that may lie on a served file system (network or FUSE, mounts.h): there
// they are asked on a thread of their own with a time limit, so a server that stops answering holds
// the asker no longer than that. Over the limit the answer is "unreachable" and the mount hangs:
// later questions on it answer at once, without touching it, until the stuck call has come back. A
// local path is asked directly, at the cost it always had.
#pragma once

#include "platform/files/calls_within.h"

#include <chrono>
#include <functional>
#include <string>

namespace wd {

enum class FileReach { Yes, No, Unreachable };
inline constexpr std::chrono::milliseconds kMountCallLimit{500};

// IsRegularFile, bounded.
FileReach RegularFileReach(const std::string &path);
// TestMyFileExists, bounded.
FileReach ReadableFileReach(const std::string &path);
// IsDirectory, bounded.
FileReach DirectoryReach(const std::string &path);
// Whether the path may be a regular (readable) file: yes, or its mount does not answer. A file that
// cannot be looked at is not taken for one that is gone: the document in front stays charged.
bool MayBeRegularFile(const std::string &path);
bool MayBeReadableFile(const std::string &path);
// The path lies on a mount whose call was given up and has not come back.
bool OnHungMount(const std::string &path);
// Runs call (directly for a local path, else within kMountCallLimit); false when it was given up or
// the path's mount hangs. What call fills must outlive the caller (a shared pointer), and is read
// only after a true answer (a call given up may still be filling it).
bool CallOnPathWithin(const std::string &path, const std::function<void()> &call);
// Mounts that have hung for stuckFor since the last take, each named by the folder of the path
// first given up on it, and those back since (named so too).
StuckOutages TakeMountOutages(std::chrono::milliseconds stuckFor);

} // namespace wd
