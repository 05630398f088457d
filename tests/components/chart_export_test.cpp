/*
 * Tests ChartPrintRect, which places a chart on a print page, and SaveChartPicture, which writes
 * an image as JPEG or BMP depending on the file name. The save tests check the header bytes and
 * read the picture back, comparing a pixel from each half of SampleChart. Failed saves must report
 * an error and leave no file behind.
 */
#include "components/chart_export.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(ChartExport, PrintRectKeepsTheChartsShape) {
    struct Case {
        QSize chart;
        QRect page;
        QRect expected;
    };
    // The chart takes the page's width and a height scaled by its shape and truncated. When that
    // height passes the page's, the page height is kept and the width is scaled instead, and any
    // zero size gives an empty rect.
    const Case cases[] = {
        {{2, 1}, {0, 0, 4800, 6600}, {0, 0, 4800, 2400}},
        {{432, 193}, {0, 0, 4800, 6600}, {0, 0, 4800, 2144}}, // truncated, not rounded (2144.4)
        {{1, 1}, {0, 0, 4800, 6600}, {0, 0, 4800, 4800}},
        {{1, 2}, {0, 0, 4800, 6600}, {0, 0, 3300, 6600}},     // taller than the page: fits its height
        {{400, 700}, {0, 0, 4800, 6600}, {0, 0, 3771, 6600}}, // 6600 x 400 / 700 = 3771.4
        {{300, 100}, {50, 60, 600, 900}, {50, 60, 600, 200}}, // anchored at the page's corner
        {{0, 100}, {0, 0, 4800, 6600}, {}},
        {{100, 0}, {0, 0, 4800, 6600}, {}},
        {{100, 100}, {0, 0, 0, 6600}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChartPrintRect(c.chart, c.page), c.expected)
            << c.chart.width() << "x" << c.chart.height() << " on " << c.page.width() << "x"
            << c.page.height();
}

QImage SampleChart() {
    // The left half is dark red and the right half is white, so even a lossy JPEG can be told
    // apart at pixels (8, 20) and (56, 20).
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 32, 40, QColor(200, 0, 0));
    p.end();
    return image;
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Kind { Jpeg, Bmp };

TEST(ChartExport, SavesJpegOrBitmapByTheNamesEnding) {
    struct Case {
        const char *name;
        Kind kind;
    };
    // Only a name ending in ".jpg", in any case, gives a JPEG; ".jpeg", ".jpg" followed by another
    // ending, or "jpg" without a dot all give a bitmap.
    const Case cases[] = {{"chart.jpg", Kind::Jpeg},           {"Chart.JPG", Kind::Jpeg},
                          {"chart.Jpg", Kind::Jpeg},           {"chart.bmp", Kind::Bmp},
                          {"chart.jpeg", Kind::Bmp},           {"chart.jpg.bmp", Kind::Bmp},
                          {"chart-without-dot-jpg", Kind::Bmp}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = SampleChart();
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(SaveChartPicture(image, path, &error)) << c.name << " " << error.toStdString();
        const QByteArray bytes = ReadAll(path);
        if (c.kind == Kind::Jpeg) {
            ASSERT_TRUE(bytes.startsWith("\xFF\xD8")) << c.name;
            EXPECT_TRUE(bytes.contains("\xFF\xC0")) << c.name << ": baseline frame";
            EXPECT_FALSE(bytes.contains("\xFF\xC2")) << c.name << ": not progressive";
            EXPECT_TRUE(bytes.endsWith("\xFF\xD9")) << c.name;
        } else {
            ASSERT_GE(bytes.size(), 26) << c.name;
            EXPECT_TRUE(bytes.startsWith("BM")) << c.name;
            // Reads a little-endian 32-bit value; the top byte is widened to unsigned before its
            // shift.
            auto le32 = [&](int at) {
                return static_cast<int>(static_cast<uint8_t>(bytes[at]) |
                                        static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                        static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
            };
            // The header fields at offsets 2, 18 and 22 must give the file size, the width of 64
            // and the height of 40. The height is compared by magnitude, because a bitmap may
            // store it negative.
            EXPECT_EQ(le32(2), bytes.size()) << c.name;
            EXPECT_EQ(le32(18), 64) << c.name;
            EXPECT_EQ(std::abs(le32(22)), 40) << c.name;
        }
        const QImage back(path, c.kind == Kind::Jpeg ? "JPG" : "BMP");
        ASSERT_EQ(back.size(), image.size()) << c.name;
        const QColor left = back.pixelColor(8, 20), right = back.pixelColor(56, 20);
        EXPECT_NEAR(left.red(), 200, 12) << c.name;
        EXPECT_LT(left.green(), 16) << c.name;
        EXPECT_GT(right.green(), 240) << c.name;
    }
    // There must be one file per case and nothing else, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), std::size(cases))
        << "no temporary file is left";
}

TEST(ChartExport, FailureIsReportedAndKeepsNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = SampleChart();
    for (const char *name : {"missing/chart.jpg", "missing/chart.bmp"}) {
        QString error;
        EXPECT_FALSE(SaveChartPicture(image, dir.filePath(QString::fromLatin1(name)), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    QString error;
    // An empty image is refused, and the file is never created.
    EXPECT_FALSE(SaveChartPicture(QImage(), dir.filePath("empty.jpg"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.jpg")));
    EXPECT_TRUE(SaveChartPicture(image, dir.filePath("x.bmp"), nullptr)) << "the error is optional";
}

} // namespace
} // namespace wd
