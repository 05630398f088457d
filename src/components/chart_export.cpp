/*
 * Fits a chart picture onto a print page and saves that picture as a JPEG or BMP file. JPEG goes
 * through libjpeg, with its error exit sent by longjmp back into EncodeJpeg, which frees the
 * partial buffer and hands the message back as text. BMP goes through Qt's image writer into a
 * memory buffer. Either way the encoded bytes reach the disk in one WriteFileAtomic call.
 */
#include "components/chart_export.h"

#include "platform/files/file_utils.h"

#include <QBuffer>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace wd {

QRect ChartPrintRect(QSize chart, QRect page) {
    if (chart.width() <= 0 || chart.height() <= 0 || page.width() <= 0 || page.height() <= 0)
        return {};
    // The products are 64-bit so large sizes cannot overflow int. Example: a chart of 800x600 on a
    // page of 1000x500 gives height 1000*600/800 = 750, which exceeds 500, so height becomes 500
    // and width becomes 500*800/600 = 666 (truncated).
    const int64_t cw = chart.width(), ch = chart.height();
    int64_t width = page.width();
    int64_t height = width * ch / cw;
    if (height > page.height()) {
        height = page.height();
        width = height * cw / ch;
    }
    return QRect(page.topLeft(), QSize(static_cast<int>(width), static_cast<int>(height)));
}

namespace {

// libjpeg's default error handler ends the process; ours jumps back to the encoder instead.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this in place of its error_exit. The mgr is JpegError's first member, so the cast
// reaches the jump buffer and message. The text is formatted before the jump because cinfo is
// destroyed afterwards.
void JpegErrorExit(j_common_ptr cinfo) {
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Only plain C objects live in this frame, so the jump out of libjpeg skips no destructor.
// rgb holds height rows of width x 3 bytes. On success *out is malloc'ed by libjpeg.
bool EncodeJpeg(const unsigned char *rgb, int width, int height, int stride, unsigned char **out,
                unsigned long *outSize, char *message) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.message[0] = '\0';
    *out = nullptr;
    *outSize = 0;
    // setjmp returns nonzero only when JpegErrorExit jumps back here. Then the compressor is
    // destroyed, any partial memory output is freed, and the message is copied out for the caller.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(*out);
        *out = nullptr;
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE); // baseline tables: readable by every decoder
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are taken stride bytes apart rather than width x 3, so padded rows are read
        // correctly.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool Fail(QString *error, const QString &text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool SaveChartPicture(const QImage &image, const QString &fileName, QString *error) {
    if (image.isNull() || fileName.isEmpty())
        return Fail(error, QStringLiteral("No picture to save"));
    std::string bytes;
    if (fileName.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
        // RGB888 gives three bytes per pixel in R, G, B order, which matches input_components 3
        // and JCS_RGB.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        unsigned char *out = nullptr;
        unsigned long outSize = 0;
        char message[JMSG_LENGTH_MAX] = {};
        if (!EncodeJpeg(rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()),
                        &out, &outSize, message))
            return Fail(error, QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(message)));
        // Copied out of libjpeg's malloc'ed buffer, which is then released with free.
        bytes.assign(reinterpret_cast<const char *>(out), outSize);
        std::free(out);
    } else {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        // The bitmap is encoded into memory so it can be written to the file atomically below.
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "BMP"))
            return Fail(error, QStringLiteral("The picture could not be encoded as a bitmap"));
        bytes = bmp.toStdString();
    }
    if (!WriteFileAtomic(fileName.toStdString(), bytes))
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    return true;
}

} // namespace wd
