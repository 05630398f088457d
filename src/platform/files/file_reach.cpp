/*
 * Routes file questions by mount. A path that ServedMountOf places on a served mount goes through
 * one program-wide CallsWithin keyed by that mount and limited to kMountCallLimit, while a local
 * path is asked directly. A call that is given up answers Unreachable, and the mount's outages are
 * named by the folder of the path first given up on it.
 */
#include "platform/files/file_reach.h"

#include "platform/files/file_utils.h"
#include "platform/files/mounts.h"
#include "platform/files/paths.h"

#include <memory>

namespace wd {

namespace {

// Never destroyed: a stuck call may come back while the program ends.
CallsWithin &MountCalls() {
    static CallsWithin &calls = *new CallsWithin;
    return calls;
}

FileReach Ask(const std::string &path, bool (*question)(const std::string &)) {
    const std::string mount = ServedMountOf(path);
    if (mount.empty())
        return question(path) ? FileReach::Yes : FileReach::No;
    // The answer lives in a shared pointer because a given-up thread may still write it after Ask
    // has returned; it is read only after Run answered true.
    auto answer = std::make_shared<bool>(false);
    if (!MountCalls().Run(
            mount, kMountCallLimit, [path, answer, question](HandedCall &) { *answer = question(path); },
            ExtractFileDir(path)))
        return FileReach::Unreachable;
    return *answer ? FileReach::Yes : FileReach::No;
}

} // namespace

FileReach RegularFileReach(const std::string &path) {
    return Ask(path, IsRegularFile);
}

FileReach ReadableFileReach(const std::string &path) {
    return Ask(path, TestMyFileExists);
}

FileReach DirectoryReach(const std::string &path) {
    return Ask(path, IsDirectory);
}

// Unreachable counts as may-be, so only a definite No answers false.
bool MayBeRegularFile(const std::string &path) {
    return RegularFileReach(path) != FileReach::No;
}

bool MayBeReadableFile(const std::string &path) {
    return ReadableFileReach(path) != FileReach::No;
}

bool OnHungMount(const std::string &path) {
    const std::string mount = ServedMountOf(path);
    return !mount.empty() && MountCalls().Hangs(mount);
}

bool CallOnPathWithin(const std::string &path, const std::function<void()> &call) {
    const std::string mount = ServedMountOf(path);
    if (mount.empty()) {
        call();
        return true;
    }
    return MountCalls().Run(
        mount, kMountCallLimit, [call](HandedCall &) { call(); }, ExtractFileDir(path));
}

StuckOutages TakeMountOutages(std::chrono::milliseconds stuckFor) {
    return MountCalls().Take(stuckFor);
}

} // namespace wd
