#include "shared/stream_store.h"

#include "platform/files/file_utils.h"
#include "platform/files/fs_check.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QCryptographicHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

constexpr const char *kSidecarFolder = ".wendrake";
constexpr std::string_view kStoreSuffix = ".Wendrake4.dat";
// A shortened name ends differently, so it can never be the store name of another document.
constexpr std::string_view kShortStoreSuffix = ".Wendrake4h.dat";
// The longest name a file system keeps, and the most a store's own names add to the store name:
// ".<store>.XXXXXX" for the temporary file, "<store>.lock" for the lock.
constexpr size_t kNameMax = 255;
constexpr size_t kTemporaryExtra = 8;
constexpr size_t kHashHexDigits = 32;

} // namespace

std::string SidecarStoreName(std::string_view docName) {
    if (docName.size() + kStoreSuffix.size() + kTemporaryExtra <= kNameMax)
        return std::string(docName) + std::string(kStoreSuffix);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(docName.data(), static_cast<qsizetype>(docName.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(kHashHexDigits);
    const size_t keep = kNameMax - kTemporaryExtra - kShortStoreSuffix.size() - 1 - kHashHexDigits;
    return std::string(Utf8Prefix(docName, keep)) + "~" + hash.toStdString() + std::string(kShortStoreSuffix);
}

std::string SidecarStorePath(const std::string &docPath) {
    return JoinPath(JoinPath(ExtractFileDir(docPath), kSidecarFolder),
                    SidecarStoreName(ExtractFileName(docPath)));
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

namespace {

std::optional<std::string> ReadStoreIn(const std::optional<OpenFolder> &folder, const std::string &docPath) {
    std::string content;
    if (!folder ||
        ReadFileAt(*folder, SidecarStoreName(ExtractFileName(docPath)), content) != ReadAtResult::Read)
        return std::nullopt;
    return content;
}

} // namespace

std::optional<std::string> SidecarStreamStore::Read(const std::string &docPath) {
    std::unique_lock lock(heldMutex_);
    if (holds_ == 0) {
        lock.unlock();
        return ReadStoreIn(OpenSidecarFolder(docPath, false), docPath);
    }
    const std::string dir = ExtractFileDir(docPath);
    if (heldDir_ != dir) {
        heldFolder_ = OpenSidecarFolder(docPath, false);
        heldDir_ = dir;
    }
    return ReadStoreIn(heldFolder_, docPath);
}

void SidecarStreamStore::HoldFolders(bool hold) {
    const std::lock_guard lock(heldMutex_);
    holds_ += hold ? 1 : -1;
    if (holds_ == 0) {
        heldDir_.reset();
        heldFolder_.reset();
    }
}

bool SidecarStreamStore::Update(const std::string &docPath, const Change &change) {
    {
        // A write may make the store folder a held "none" stands for.
        const std::lock_guard lock(heldMutex_);
        heldDir_.reset();
        heldFolder_.reset();
    }
    // Stores are written only beside existing regular files, in folders that can keep them.
    if (!IsRegularFile(docPath) || ExtractFileName(docPath).empty())
        return false;
    if (!CanKeepSidecarStreams(ExtractFileDir(docPath)))
        return false;
    auto folder = OpenSidecarFolder(docPath, true);
    if (!folder)
        return false;
    UpdateResult result =
        LockedUpdate(*folder, SidecarStoreName(ExtractFileName(docPath)), lockWait_, change);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

uint64_t SidecarStreamStore::StoredBytes(const std::string &docPath) {
    auto folder = OpenSidecarFolder(docPath, false);
    struct stat st {};
    if (!folder ||
        fstatat(folder->Fd(), SidecarStoreName(ExtractFileName(docPath)).c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

namespace {

bool RightsRefuse(const std::string &path, int rights) {
    return faccessat(AT_FDCWD, path.c_str(), rights, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

} // namespace

std::optional<std::string> LastingStoreRefusal(const std::string &docPath) {
    const std::string folder = ExtractFileDir(docPath);
    const std::string sidecar = JoinPath(folder, kSidecarFolder);
    struct stat st {};
    if (lstat(sidecar.c_str(), &st) != 0)
        return errno == ENOENT && RightsRefuse(folder, W_OK | X_OK)
                   ? std::optional<std::string>(folder + " does not let this user make its " +
                                                kSidecarFolder + " folder")
                   : std::nullopt;
    if (!S_ISDIR(st.st_mode))
        return std::nullopt;
    if (RightsRefuse(sidecar, W_OK | X_OK))
        return sidecar + " does not let this user write in it";
    const std::string store = SidecarStorePath(docPath);
    if (lstat(store.c_str(), &st) == 0 && S_ISREG(st.st_mode) && RightsRefuse(store, R_OK))
        return store + " cannot be read by this user";
    return std::nullopt;
}

} // namespace wd
