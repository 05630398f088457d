/*
 * Wraps folder reads, writes and directory checks as calls that one shared CallsWithin runs per
 * folder under a time limit. Each wrapper hands its worker a result held by shared_ptr and
 * captured by value, so a worker that outlives the wait still writes to live memory. The result is
 * read only when Run reports that the call finished in time.
 */
#include "timer/records/folder_guard.h"

#include "platform/files/calls_within.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "shared/record_file.h"

#include <memory>
#include <mutex>
#include <utility>

namespace wd {

namespace {

// Never destroyed: a stuck call may come back while the program ends.
CallsWithin &FolderCalls() {
    static CallsWithin &calls = *new CallsWithin;
    return calls;
}

} // namespace

bool CallWithin(const std::string &folder, const std::function<void()> &call,
                std::chrono::milliseconds limit) {
    return FolderCalls().Run(folder, limit, [call](HandedCall &) { call(); });
}

UpdateResult UpdateSharedFileWithin(const std::string &path, std::chrono::milliseconds lockWait,
                                    const FileChange &change, std::chrono::milliseconds limit) {
    auto result = std::make_shared<UpdateResult>(UpdateResult::WriteFailed);
    const bool finished =
        FolderCalls().Run(ExtractFileDir(path), limit, [path, lockWait, change, result](HandedCall &call) {
            *result = UpdateSharedFile(path, lockWait, [&](const std::optional<std::string> &current) {
                // The caller's change, under the call's lock: the caller cannot give up meanwhile.
                std::lock_guard<std::mutex> lock(call.mutex);
                // Once the caller has given up, returning nullopt leaves the file unchanged, so a
                // late worker cannot land a write that the caller already took as failed.
                return call.givenUp ? std::optional<std::string>() : change(current);
            });
        });
    return finished ? *result : UpdateResult::WriteFailed;
}

std::optional<std::string> ReadFileWithin(const std::string &path, std::chrono::milliseconds limit) {
    auto result = std::make_shared<std::optional<std::string>>();
    return CallWithin(
               ExtractFileDir(path), [path, result] { *result = ReadFileBytes(path); }, limit)
               ? *result
               : std::nullopt;
}

bool IsDirectoryWithin(const std::string &path, std::chrono::milliseconds limit) {
    auto result = std::make_shared<bool>(false);
    // Keyed on the path itself without its trailing slash, whereas file calls key on the file's
    // directory; a timeout and a missing directory both give false.
    return CallWithin(
               ExcludeTrailingSlash(path), [path, result] { *result = IsDirectory(path); }, limit) &&
           *result;
}

FolderOutages TakeFolderOutages(std::chrono::milliseconds stuckFor) {
    StuckOutages outages = FolderCalls().Take(stuckFor);
    return {std::move(outages.Hung), std::move(outages.Back)};
}

} // namespace wd
