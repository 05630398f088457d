/*
 * Wraps a file list's model so that column 0 shows each file's name with its thumbnail as the
 * icon. Whenever the source resets, changes layout or gains rows, Reload forgets every picture,
 * maps each listed path to its source row and hands the paths to the loader. Arrived then stores
 * each finished picture and signals that its row's decoration changed. The row map and the picture
 * hash are shared by Reload, Arrived and data, and are rebuilt together.
 */
#include "viewer/main/thumbnail_icons.h"

#include "platform/paths.h"

namespace wd {

ThumbnailIcons::ThumbnailIcons(QObject *parent, PathOf pathOf)
    : QIdentityProxyModel(parent), pathOf_(std::move(pathOf)) {
    // An empty pathOf falls back to the text in column 0 of the row.
    if (!pathOf_)
        pathOf_ = [](const QModelIndex &row) {
            return row.siblingAtColumn(0).data().toString().toStdString();
        };
    // Pictures come back through Arrived, keyed by path.
    connect(&loader_, &ThumbnailLoader::ThumbnailReady, this, &ThumbnailIcons::Arrived);
}

void ThumbnailIcons::setSourceModel(QAbstractItemModel *source) {
    // Every connection from the old source to this proxy is dropped, so the old source no longer
    // triggers Reload.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QIdentityProxyModel::setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::modelReset, this, &ThumbnailIcons::Reload);
        connect(source, &QAbstractItemModel::layoutChanged, this, &ThumbnailIcons::Reload);
        connect(source, &QAbstractItemModel::rowsInserted, this, &ThumbnailIcons::Reload);
    }
    Reload();
}

QVariant ThumbnailIcons::data(const QModelIndex &index, int role) const {
    if (index.column() == 0 && sourceModel()) {
        // The path is resolved from the source row on each call; rows with an empty path show the
        // source's text.
        const std::string path = pathOf_(mapToSource(index));
        // Under its picture a file shows its name only.
        if (role == Qt::DisplayRole && !path.empty())
            return QString::fromStdString(ExtractFileName(path));
        if (role == Qt::DecorationRole) {
            auto it = pictures_.find(QString::fromStdString(path));
            if (it != pictures_.end())
                return *it;
        }
    }
    return QIdentityProxyModel::data(index, role);
}

void ThumbnailIcons::SetThumbnailSize(int size) {
    if (size == size_)
        return;
    size_ = size;
    Reload();
}

void ThumbnailIcons::Reload() {
    // Both maps are cleared first, so pictures from a previous listing are never shown for rows
    // that now sit at other positions.
    pictures_.clear();
    rows_.clear();
    std::vector<std::string> paths;
    QAbstractItemModel *source = sourceModel();
    for (int r = 0; source && r < source->rowCount(); ++r) {
        std::string path = pathOf_(source->index(r, 0));
        if (path.empty())
            continue;
        rows_.insert(QString::fromStdString(path), r);
        paths.push_back(std::move(path));
    }
    // A size of 0 or less, or no paths, stops any load in progress. Otherwise the loader gets the
    // folder of the first path and all the paths.
    if (size_ <= 0 || paths.empty())
        loader_.Cancel();
    else
        loader_.LoadFolder(ExtractFileDir(paths.front()), paths, size_);
}

void ThumbnailIcons::Arrived(const QString &path, const QImage &image) {
    auto row = rows_.find(path);
    // Pictures for paths no longer listed, and images that failed, are dropped.
    if (row == rows_.end() || image.isNull())
        return;
    pictures_.insert(path, QPixmap::fromImage(image));
    // The proxy's row equals the source row, since the identity proxy maps rows one to one.
    const QModelIndex at = index(*row, 0);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

} // namespace wd
