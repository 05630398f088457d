#include "shared/stream_store.h"

#include "platform/file_utils.h"
#include "platform/fs_check.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace wd {

namespace {
constexpr const char *kSidecarFolder = ".wendrake";
constexpr const char *kStoreSuffix = ".Wendrake4.dat";
} // namespace

std::string SidecarStorePath(const std::string &docPath) {
    return JoinPath(JoinPath(ExtractFileDir(docPath), kSidecarFolder),
                    ExtractFileName(docPath) + kStoreSuffix);
}

std::optional<std::string> SidecarStreamStore::Read(const std::string &docPath) {
    std::string path = SidecarStorePath(docPath);
    if (!IsRegularFile(path))
        return std::nullopt;
    return ReadFileBytes(path);
}

bool SidecarStreamStore::Update(const std::string &docPath, const Change &change) {
    // Stores are written only beside existing regular files, in folders that can keep them.
    if (!IsRegularFile(docPath) || ExtractFileName(docPath).empty())
        return false;
    std::string folder = ExtractFileDir(docPath);
    if (!CanKeepSidecarStreams(folder) || !ForceDirectoryPath(JoinPath(folder, kSidecarFolder)))
        return false;
    UpdateResult result = LockedUpdate(SidecarStorePath(docPath), lockWait_, change);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

} // namespace wd
