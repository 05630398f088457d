// The file list's rows with their thumbnails as icons, for the thumbnail view: a proxy over the
// list's model that asks the loader for the listed files' pictures whenever the list is rebuilt.
#pragma once

#include "viewer/main/thumbnail_loader.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QPixmap>

#include <functional>
#include <string>

namespace wd {

class ThumbnailIcons : public QIdentityProxyModel {
public:
    // pathOf gives a source row's file path (default: column 0's text).
    using PathOf = std::function<std::string(const QModelIndex &sourceRow)>;
    explicit ThumbnailIcons(QObject *parent = nullptr, PathOf pathOf = {});

    void setSourceModel(QAbstractItemModel *source) override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The thumbnail rule's size; 0 (inactive) stops the workers.
    void SetThumbnailSize(int size);
    // The listed rows' pictures again (the list changed folder or content).
    void Reload();
    ThumbnailLoader &Loader() { return loader_; }
    bool HasPicture(const QString &path) const { return pictures_.contains(path); }

private:
    void Arrived(const QString &path, const QImage &image);

    ThumbnailLoader loader_;
    PathOf pathOf_;
    QHash<QString, QPixmap> pictures_;
    QHash<QString, int> rows_;
    int size_ = 200;
};

} // namespace wd
