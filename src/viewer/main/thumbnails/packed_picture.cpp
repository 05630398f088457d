#include "viewer/main/thumbnails/packed_picture.h"

#include <cstring>

namespace wd {

namespace {

// Fast over best: a folder's pictures are packed as they arrive.
constexpr int kPackLevel = 1;

} // namespace

PackedPicture PackPicture(const QImage &image) {
    if (image.isNull())
        return {};
    QImage plain = image.colorCount() > 0 ? image.convertToFormat(QImage::Format_ARGB32) : image;
    // Lines as a new picture lays them out (32-bit aligned), as unpacking makes them.
    if (plain.bytesPerLine() != (plain.width() * plain.depth() + 31) / 32 * 4)
        plain = plain.copy();
    PackedPicture packed;
    packed.size = plain.size();
    packed.format = plain.format();
    packed.pixels = qCompress(reinterpret_cast<const uchar *>(plain.constBits()),
                              static_cast<qsizetype>(plain.sizeInBytes()), kPackLevel);
    packed.pixels.squeeze(); // compression leaves the room of the pixels reserved
    return packed;
}

QImage UnpackPicture(const PackedPicture &picture) {
    if (picture.IsNull())
        return {};
    const QByteArray pixels = qUncompress(picture.pixels);
    QImage image(picture.size, picture.format);
    if (image.isNull() || pixels.size() != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), pixels.constData(), static_cast<size_t>(pixels.size()));
    return image;
}

} // namespace wd
