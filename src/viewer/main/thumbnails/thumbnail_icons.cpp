#include "viewer/main/thumbnails/thumbnail_icons.h"

#include "components/shell_list_model.h"
#include "platform/files/paths.h"

#include <QPainter>

namespace wd {

namespace {

QPixmap MakePlaceholder(int size) {
    QPixmap p(size, size);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(0, 0, size - 1, size - 1);
    return p;
}

} // namespace

ThumbnailIcons::ThumbnailIcons(ShellListModel &files, QObject *parent) : QObject(parent), files_(files) {
    connect(&loader_, &ThumbnailLoader::ThumbnailReady, this, &ThumbnailIcons::Arrived);
    // Pictures are kept by path, so a re-sort keeps them; a new listing asks again.
    connect(&files_, &QAbstractItemModel::modelReset, this, &ThumbnailIcons::Reload);
    files_.SetPictures([this](const ShellItem &item) { return PictureOf(item); });
}

QVariant ThumbnailIcons::PictureOf(const ShellItem &item) const {
    if (size_ <= 0)
        return {};
    const auto it = pictures_.find(item.path);
    return it != pictures_.end() ? it->second : placeholder_;
}

void ThumbnailIcons::SetThumbnailSize(int size) {
    size = std::max(0, size);
    if (size == size_)
        return;
    size_ = size;
    placeholder_ = size_ > 0 ? MakePlaceholder(size_) : QPixmap();
    Reload();
}

void ThumbnailIcons::Reload() {
    pictures_.clear();
    std::vector<std::string> paths;
    for (const ShellItem &item : files_.Items())
        paths.push_back(item.path);
    if (size_ <= 0 || paths.empty())
        loader_.Cancel();
    else
        loader_.LoadFolder(ExtractFileDir(paths.front()), paths, size_);
    if (!paths.empty())
        emit files_.dataChanged(files_.index(0, 0), files_.index(files_.rowCount() - 1, 0),
                                {Qt::DecorationRole});
}

void ThumbnailIcons::Arrived(const QByteArray &path, const QImage &image) {
    // A file without a picture keeps the placeholder.
    if (image.isNull())
        return;
    const std::string key = path.toStdString();
    pictures_[key] = QPixmap::fromImage(image);
    files_.PictureChanged(key);
}

} // namespace wd
