#include "viewer/main/thumbnails/thumbnail_extract.h"

#include "platform/file_utils.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/dwg_preview.h"
#include "viewer/main/thumbnails/ole2_preview.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QUrl>

#include <cmath>
#include <sys/stat.h>

namespace wd {

namespace {

constexpr size_t kMaxCachePng = 8u << 20;

bool IsDrawing(const std::string &ext) {
    return ext == ".dwg" || ext == ".dwt" || ext == ".bak";
}

QImage FileAsPicture(const std::string &path) {
    UniqueFd fd = OpenRegularFile(path);
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || st.st_size <= 0 ||
        uint64_t(st.st_size) > kMaxPreviewBytes)
        return {};
    std::string bytes;
    if (!ReadAt(fd.Get(), 0, static_cast<size_t>(st.st_size), bytes))
        return {};
    return DecodeBoundedImage(bytes);
}

bool IsInventor(const std::string &ext) {
    return ext == ".iam" || ext == ".idw" || ext == ".ide" || ext == ".ipt" || ext == ".ipj" || ext == ".ipn";
}
bool IsSolidWorks(const std::string &ext) {
    return ext == ".sldasm" || ext == ".sldprt" || ext == ".slddrw";
}

// The file's own picture by its kind; SolidWorks documents that are no OLE2 file have none.
QImage OwnPicture(const std::string &path) {
    const std::string ext = LowerCase(ExtractFileExt(path));
    if (IsDrawing(ext))
        return ReadDwgPreviewFile(path);
    if (IsSolidWorks(ext))
        return ReadOle2PreviewStream(path);
    if (IsInventor(ext)) {
        QImage image = ReadOle2SummaryThumbnail(path);
        if (!image.isNull())
            return image;
    }
    return FileAsPicture(path);
}

} // namespace

QRect FitRectKeepAspect(QSize size, QSize box) {
    if (size.width() <= 0 || size.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return {};
    if (double(size.width()) / size.height() == double(box.width()) / box.height())
        return QRect(0, 0, box.width(), box.height());
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // Round halves to even, as the design's Round does.
    const int w = static_cast<int>(std::nearbyint(size.width() * scale));
    const int h = static_cast<int>(std::nearbyint(size.height() * scale));
    const int left = (box.width() - w) / 2, top = (box.height() - h) / 2;
    return QRect(left, top, w, h);
}

QImage ReCreateTestBitmap(int width, int height) {
    QImage image(std::max(0, width), std::max(0, height), QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

std::string ThumbnailUri(const std::string &path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
}

QImage CachedThumbnail(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::string uri = ThumbnailUri(path);
    const std::string name = QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5)
                                 .toHex()
                                 .toStdString() +
                             ".png";
    for (const char *size : {"large", "normal"}) {
        UniqueFd fd = OpenRegularFile(JoinPath(JoinPath(JoinPath(XdgCacheHome(), "thumbnails"), size), name));
        struct stat pst {};
        std::string bytes;
        if (fd.Get() < 0 || fstat(fd.Get(), &pst) != 0 || pst.st_size <= 0 ||
            uint64_t(pst.st_size) > kMaxCachePng ||
            !ReadAt(fd.Get(), 0, static_cast<size_t>(pst.st_size), bytes))
            continue;
        QImage image = DecodeBoundedImage(bytes, "PNG");
        // A thumbnail of another file or of an older version of this one is stale.
        if (image.isNull() || image.text("Thumb::URI").toStdString() != uri ||
            image.text("Thumb::MTime") != QString::number(static_cast<qlonglong>(st.st_mtime)))
            continue;
        return image;
    }
    return {};
}

QImage ExtractCadThumbnail(const std::string &path, int tw, bool useCache) {
    if (tw <= 0)
        return {};
    const QImage picture = useCache ? CachedThumbnail(path) : OwnPicture(path);
    if (picture.isNull())
        return {};
    QImage out = ReCreateTestBitmap(tw, tw);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitRectKeepAspect(picture.size(), out.size()), picture);
    return out;
}

} // namespace wd
