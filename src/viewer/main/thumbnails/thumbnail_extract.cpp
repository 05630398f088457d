/*
 * Gets a document's picture, either from the thumbnail cache or from the file itself, and draws it
 * centred and fitted into a white square. The file's reader is chosen by its lower-cased
 * extension. FitRectKeepAspect computes the target rectangle, ReCreateTestBitmap makes the white
 * canvas, and FitIntoSquare paints the picture into it.
 */
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/dwg_preview.h"
#include "viewer/main/thumbnails/ole2_preview.h"
#include "viewer/main/thumbnails/thumbnail_cache.h"

#include <QPainter>

#include <cmath>

namespace wd {

namespace {

bool IsDrawing(const std::string &ext) {
    return ext == ".dwg" || ext == ".dwt" || ext == ".bak";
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
    // An Inventor document without a summary thumbnail is then read as an image file. A SolidWorks
    // result is returned even when it is null.
    if (IsInventor(ext)) {
        QImage image = ReadOle2SummaryThumbnail(path);
        if (!image.isNull())
            return image;
    }
    return ReadBoundedImageFile(path);
}

} // namespace

QRect FitRectKeepAspect(QSize size, QSize box) {
    if (size.width() <= 0 || size.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return {};
    // Equal proportions fill the whole box and skip rounding. For example, 200 x 100 into 256 x
    // 128 gives (0, 0, 256, 128).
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
    // Negative sizes become 0, which gives a null image. The 24-bit format has no alpha, so
    // transparent parts of a picture drawn on it end up over white.
    QImage image(std::max(0, width), std::max(0, height), QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

QImage ExtractCadThumbnail(const std::string &path, int tw, bool useCache) {
    if (tw <= 0)
        return {};
    // Only one source is asked. Callers chain the two sources themselves.
    return FitIntoSquare(useCache ? CachedThumbnail(path) : OwnPicture(path), tw);
}

QImage FitIntoSquare(const QImage &picture, int tw) {
    if (picture.isNull() || tw <= 0)
        return {};
    QImage out = ReCreateTestBitmap(tw, tw);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Everything outside the fitted rectangle stays white.
    painter.drawImage(FitRectKeepAspect(picture.size(), out.size()), picture);
    return out;
}

} // namespace wd
