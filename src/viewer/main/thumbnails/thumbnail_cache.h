// The freedesktop thumbnail cache ($XDG_CACHE_HOME/thumbnails), shared with the desktop's other
// programs: a file's thumbnail is the PNG named by the MD5 of its file:// URI, and counts while its
// Thumb::URI, Thumb::MTime and (when it has one) Thumb::Size match the file. What a thumbnailer
// could not make is noted under fail/, so it is not tried again until the file changes.
#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace wd {

// The larger size this cache keeps ("large"); thumbnailers are asked for it.
inline constexpr int kLargeThumbnailSize = 256;

// What a thumbnail of the file is checked against, taken before it is made: a file changed
// meanwhile gets a stale thumbnail, never a wrong one.
struct ThumbnailKey {
    std::string path, uri, name; // name: <MD5 of uri>.png
    long long mtime = 0, size = 0;
};

std::string ThumbnailUri(const std::string &path);
// Nothing for a file that is no regular file.
std::optional<ThumbnailKey> KeyOfFile(const std::string &path);

// The "large", else the "normal" thumbnail that counts for the file; a null image for none.
QImage CachedThumbnail(const std::string &path);
// The image (shrunk to kLargeThumbnailSize a side) as the file's "large" thumbnail, mode 0600 in
// folders of mode 0700, written under a temporary name and renamed. Nothing is written into a
// cache folder that is a link or another user's. Returns the image as stored.
QImage StoreThumbnail(const ThumbnailKey &key, const QImage &image);

// Our failure note for the file counts (the file has not changed since).
bool ThumbnailFailedBefore(const ThumbnailKey &key);
bool StoreThumbnailFailure(const ThumbnailKey &key);

} // namespace wd
