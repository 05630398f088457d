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

namespace {

// The document's ".wendrake" folder, opened without following a link: a link or a file planted
// there by someone else is refused, so no store or lock is ever written where it points.
std::optional<OpenFolder> OpenSidecarFolder(const std::string &docPath, bool create) {
    auto folder = OpenFolder::Open(ExtractFileDir(docPath));
    if (!folder)
        return std::nullopt;
    return folder->Sub(kSidecarFolder, create);
}

} // namespace

std::optional<std::string> SidecarStreamStore::Read(const std::string &docPath) {
    auto folder = OpenSidecarFolder(docPath, false);
    std::string content;
    if (!folder ||
        ReadFileAt(*folder, ExtractFileName(docPath) + kStoreSuffix, content) != ReadAtResult::Read)
        return std::nullopt;
    return content;
}

bool SidecarStreamStore::Update(const std::string &docPath, const Change &change) {
    // Stores are written only beside existing regular files, in folders that can keep them.
    if (!IsRegularFile(docPath) || ExtractFileName(docPath).empty())
        return false;
    if (!CanKeepSidecarStreams(ExtractFileDir(docPath)))
        return false;
    auto folder = OpenSidecarFolder(docPath, true);
    if (!folder)
        return false;
    UpdateResult result = LockedUpdate(*folder, ExtractFileName(docPath) + kStoreSuffix, lockWait_, change);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

} // namespace wd
