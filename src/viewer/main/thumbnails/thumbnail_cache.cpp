/*
 * Reads and writes entries of the shared thumbnail cache. KeyOfFile records a file's URI, its MD5
 * file name, its mtime and its size. CachedThumbnail and ThumbnailFailedBefore load the PNG of
 * that name from large/, normal/ or this program's fail/ folder, and accept it only when its text
 * fields match the key. StoreThumbnail and StoreThumbnailFailure stamp those fields into a PNG and
 * write it. To write, each folder is walked from the cache home down, created 0700 when missing,
 * and dropped when another user owns it.
 */
#include "viewer/main/thumbnails/thumbnail_cache.h"

#include "platform/files/file_utils.h"
#include "platform/files/folder_files.h"
#include "platform/files/paths.h"
#include "viewer/main/thumbnails/dwg_preview.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// Failure notes go in fail/ under this program's name and version, so notes kept under any other
// name there are never read.
const char *const kFailFolder = "wendrakeview-" WENDRAKE_VERSION;

std::string CacheFolder() {
    return JoinPath(XdgCacheHome(), "thumbnails");
}

// The entry counts when it names this file as it is now.
bool Matches(const QImage &image, const ThumbnailKey &key) {
    // The mtime is compared in whole seconds, as KeyOfFile takes it.
    if (image.isNull() || image.text("Thumb::URI").toStdString() != key.uri ||
        image.text("Thumb::MTime") != QString::number(key.mtime))
        return false;
    const QString size = image.text("Thumb::Size");
    // An entry that has no Thumb::Size still counts, but one that has it must match.
    return size.isEmpty() || size == QString::number(key.size);
}

QImage ReadEntry(const std::string &folder, const ThumbnailKey &key) {
    // A missing or unreadable entry comes back as a null image, and Matches rejects it.
    QImage image = ReadBoundedImageFile(JoinPath(folder, key.name), "PNG");
    return Matches(image, key) ? image : QImage();
}

// The folder name inside parent, made 0700 when missing; nothing when it is a link or not ours.
std::optional<OpenFolder> OwnSub(const OpenFolder &parent, const std::string &name) {
    // The result is ignored because an existing folder fails here and is then opened like a new
    // one. The checks below decide.
    mkdirat(parent.Fd(), name.c_str(), 0700);
    std::optional<OpenFolder> sub = parent.Sub(name, false);
    struct stat st {};
    // The owner is compared with the effective user id.
    if (!sub || fstat(sub->Fd(), &st) != 0 || st.st_uid != geteuid())
        return std::nullopt;
    return sub;
}

// The folder of the cache at path (folders below thumbnails/), each one checked.
std::optional<OpenFolder> WritableFolder(std::initializer_list<const char *> path) {
    const std::string home = XdgCacheHome();
    if (!ForceDirectoryPath(home))
        return std::nullopt;
    std::optional<OpenFolder> folder = OpenFolder::Open(home);
    if (folder)
        folder = OwnSub(*folder, "thumbnails");
    // Once one folder fails, the rest are skipped. For example, {"fail", kFailFolder} checks
    // thumbnails, then fail, then the versioned folder.
    for (const char *name : path)
        if (folder)
            folder = OwnSub(*folder, name);
    return folder;
}

bool WriteEntry(std::initializer_list<const char *> folderPath, const ThumbnailKey &key, QImage image) {
    // The image is taken by value, so these fields are stamped on a copy and not on the caller's
    // picture.
    image.setText("Thumb::URI", QString::fromStdString(key.uri));
    image.setText("Thumb::MTime", QString::number(key.mtime));
    image.setText("Thumb::Size", QString::number(key.size));
    image.setText("Software", "WendrakeView " WENDRAKE_VERSION);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so an image that fails to encode creates no folders.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    std::optional<OpenFolder> folder = WritableFolder(folderPath);
    return folder && WriteFileAt(*folder, key.name, png.toStdString(), FileAccess::Private);
}

} // namespace

std::string ThumbnailUri(const std::string &path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
}

std::optional<ThumbnailKey> KeyOfFile(const std::string &path) {
    struct stat st {};
    // stat follows links, so a link is keyed by its own path and URI but with its target's mtime
    // and size.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    ThumbnailKey key;
    key.path = path;
    key.uri = ThumbnailUri(path);
    // The 16-byte digest of the exact URI bytes becomes 32 hex characters followed by .png.
    key.name = QCryptographicHash::hash(QByteArray::fromStdString(key.uri), QCryptographicHash::Md5)
                   .toHex()
                   .toStdString() +
               ".png";
    key.mtime = static_cast<long long>(st.st_mtime);
    key.size = static_cast<long long>(st.st_size);
    return key;
}

QImage CachedThumbnail(const std::string &path) {
    const std::optional<ThumbnailKey> key = KeyOfFile(path);
    if (!key)
        return {};
    // Only large entries are ever written here. Normal entries are only read.
    for (const char *size : {"large", "normal"}) {
        QImage image = ReadEntry(JoinPath(CacheFolder(), size), *key);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage StoreThumbnail(const ThumbnailKey &key, const QImage &image) {
    if (image.isNull())
        return {};
    QImage stored = image;
    // Pictures are only shrunk, never enlarged. For example, 1024 x 512 is stored at 256 x 128,
    // while 100 x 50 is stored as it is.
    if (image.width() > kLargeThumbnailSize || image.height() > kLargeThumbnailSize)
        stored = image.scaled(kLargeThumbnailSize, kLargeThumbnailSize, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    // The write's result is ignored, so the caller still gets the picture when the cache cannot be
    // written.
    WriteEntry({"large"}, key, stored);
    return stored;
}

bool ThumbnailFailedBefore(const ThumbnailKey &key) {
    return !ReadEntry(JoinPath(JoinPath(CacheFolder(), "fail"), kFailFolder), key).isNull();
}

bool StoreThumbnailFailure(const ThumbnailKey &key) {
    // Only the entry's text fields matter, because ThumbnailFailedBefore checks only that a
    // matching entry exists.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return WriteEntry({"fail", kFailFolder}, key, empty);
}

} // namespace wd
