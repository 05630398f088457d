// The thumbnail view's pictures, served by the file list's own model (no proxy, so the detail and
// thumbnail views keep one selection): the loader's workers extract the listed files' pictures and
// each row shows a placeholder until its picture arrives. Pictures are kept packed; only the ones
// last shown are kept unpacked, within a fixed budget, so a large folder takes little memory.
#pragma once

#include "viewer/main/thumbnails/thumbnail_loader.h"

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QVariant>

#include <string>
#include <unordered_map>

namespace wd {

class ShellListModel;
struct ShellItem;

class ThumbnailIcons : public QObject {
public:
    // Serves the pictures of files' rows from now on; must live as long as files is shown (make
    // it a child of files).
    explicit ThumbnailIcons(ShellListModel &files, QObject *parent = nullptr);

    // The thumbnail rule's size; 0 (pane closed) stops the workers and the rows show no picture.
    void SetThumbnailSize(int size);
    int ThumbnailSize() const { return size_; }
    // The listed rows' pictures again (the list changed folder or content).
    void Reload();
    ThumbnailLoader &Loader() { return loader_; }
    bool HasPicture(const std::string &path) const { return pictures_.count(path) != 0; }
    // The bytes the pictures take: packed, and the ones kept unpacked for painting.
    qsizetype HeldBytes() const;
    // What the model shows for a row: its picture, the placeholder, or nothing while closed.
    QVariant PictureOf(const ShellItem &item) const;
    const QPixmap &Placeholder() const { return placeholder_; }

private:
    void Arrived(const QByteArray &path, const PackedPicture &picture);

    ShellListModel &files_;
    ThumbnailLoader loader_;
    std::unordered_map<std::string, PackedPicture> pictures_;
    mutable QCache<QByteArray, QPixmap> shown_; // by path; cost in KiB
    QPixmap placeholder_;
    int size_ = 0;
};

} // namespace wd
