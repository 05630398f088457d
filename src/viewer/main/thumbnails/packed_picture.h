// A picture kept compressed (its pixels through zlib) for the thumbnails a folder lists: a
// drawing's preview packs to a tenth of its pixels or less, so a folder of thousands stays small.
// Unpacking gives the same pixels back.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace wd {

struct PackedPicture {
    QByteArray pixels; // compressed; empty for no picture
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    bool IsNull() const { return pixels.isEmpty(); }
};

// Pictures with a colour table are kept as 32-bit pictures.
PackedPicture PackPicture(const QImage &image);
// A null image for a null or damaged packed picture.
QImage UnpackPicture(const PackedPicture &picture);

} // namespace wd
