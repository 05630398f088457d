/*
 * Keeps the listed files' thumbnails for the model. The loader's ThumbnailReady fills a map of
 * packed pictures by path. PictureOf, called by the model for each row, unpacks a picture when
 * first asked and keeps the result in a cache bounded in KiB. Reload runs on a model reset or a
 * size change: it empties both, restarts the loader on the listed paths, and marks every row
 * changed.
 */
#include "viewer/main/thumbnails/thumbnail_icons.h"

#include "components/shell_list_model.h"
#include "platform/files/paths.h"

#include <QPainter>

namespace wd {

namespace {

// The unpacked pictures kept for painting: several times what a thumbnail pane shows at once
// (16 pictures of the largest size).
constexpr qsizetype kShownKiB = 4 * 1024;

qsizetype CostKiB(const QPixmap &p) {
    // The cost is rounded down and then 1 is added, so every entry costs at least 1. For example,
    // a 256 x 256 pixmap of depth 32 costs 256 + 1 = 257.
    return static_cast<qsizetype>(p.width()) * p.height() * p.depth() / 8 / 1024 + 1;
}

QPixmap MakePlaceholder(int size) {
    QPixmap p(size, size);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // The outline is drawn at size - 1 so that the 1-pixel border lies inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return p;
}

} // namespace

ThumbnailIcons::ThumbnailIcons(ShellListModel &files, QObject *parent)
    : QObject(parent), files_(files), shown_(kShownKiB) {
    connect(&loader_, &ThumbnailLoader::ThumbnailReady, this, &ThumbnailIcons::Arrived);
    // Pictures are kept by path, so a re-sort keeps them; a new listing asks again.
    connect(&files_, &QAbstractItemModel::modelReset, this, &ThumbnailIcons::Reload);
    files_.SetPictures([this](const ShellItem &item) { return PictureOf(item); });
}

QVariant ThumbnailIcons::PictureOf(const ShellItem &item) const {
    if (size_ <= 0)
        return {};
    const auto it = pictures_.find(item.path);
    if (it == pictures_.end())
        return placeholder_;
    const QByteArray key = QByteArray::fromStdString(item.path);
    if (const QPixmap *shown = shown_.object(key))
        return *shown;
    const QPixmap picture = QPixmap::fromImage(UnpackPicture(it->second));
    // QCache owns the new pixmap and may delete it at once, or evict others, when the budget is
    // exceeded. That is why the local copy is returned rather than the cache entry.
    shown_.insert(key, new QPixmap(picture), CostKiB(picture));
    return picture;
}

qsizetype ThumbnailIcons::HeldBytes() const {
    qsizetype bytes = shown_.totalCost() * 1024;
    for (const auto &[path, picture] : pictures_)
        bytes += picture.pixels.capacity();
    return bytes;
}

void ThumbnailIcons::SetThumbnailSize(int size) {
    size = std::max(0, size);
    // An unchanged size returns early, so the loader is not restarted.
    if (size == size_)
        return;
    size_ = size;
    placeholder_ = size_ > 0 ? MakePlaceholder(size_) : QPixmap();
    Reload();
}

void ThumbnailIcons::Reload() {
    pictures_.clear();
    shown_.clear();
    std::vector<std::string> paths;
    for (const ShellItem &item : files_.Items())
        paths.push_back(item.path);
    if (size_ <= 0 || paths.empty())
        loader_.Cancel();
    else
        loader_.LoadFolder(ExtractFileDir(paths.front()), paths, size_);
    // The decoration role of every row is marked changed, so views drop earlier pictures and show
    // the placeholder again.
    if (!paths.empty())
        emit files_.dataChanged(files_.index(0, 0), files_.index(files_.rowCount() - 1, 0),
                                {Qt::DecorationRole});
}

void ThumbnailIcons::Arrived(const QByteArray &path, const PackedPicture &picture) {
    // A file without a picture keeps the placeholder.
    if (picture.IsNull())
        return;
    const std::string key = path.toStdString();
    pictures_[key] = picture;
    // Any unpacked copy of an earlier picture for this path is dropped, so the next paint unpacks
    // the new one.
    shown_.remove(path);
    files_.PictureChanged(key);
}

} // namespace wd
