// Pictures of documents: the aspect fit, the DIB and metafile readers, drawings' previews of
// several releases built byte by byte, the thumbnail cache, and extraction on several threads.
#include "viewer/main/thumbnails/dib_image.h"
#include "viewer/main/thumbnails/dwg_preview.h"
#include "viewer/main/thumbnails/thumbnail_cache.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include "platform/files/file_utils.h"
#include "support/test_support.h"
#include "viewer/picture_bytes.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace wd {
namespace {

using test::Put16;
using test::Put32;
constexpr QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0);
// In a 3 x 2 Dib, pixel (0, 0) is red and (2, 1) is blue; Png is green all over.
std::string Dib(int w, int h) {
    return test::Dib(w, h, kRed, kBlue);
}
std::string Png(int w, int h) {
    return test::Png(w, h, kGreen);
}

using test::Drawing;

TEST(Thumbnails, FitRectKeepAspect) {
    struct Case {
        QSize size, box;
        QRect fit;
    };
    // For example, 400 x 100 in a 200 x 200 box scales by 0.5 to 200 x 50, centred at y = (200 -
    // 50) / 2 = 75. 300 x 200 becomes 133 high at y = 33, 50 x 50 is enlarged to fill the box, and
    // any zero size gives a null QRect.
    const Case cases[] = {
        {{400, 100}, {200, 200}, QRect(0, 75, 200, 50)},
        {{100, 400}, {200, 200}, QRect(75, 0, 50, 200)},
        {{50, 50}, {200, 200}, QRect(0, 0, 200, 200)},
        {{256, 188}, {256, 188}, QRect(0, 0, 256, 188)},
        {{300, 200}, {200, 200}, QRect(0, 33, 200, 133)},
        {{0, 50}, {200, 200}, QRect()},
        {{50, 0}, {200, 200}, QRect()},
        {{50, 50}, {0, 0}, QRect()},
        {{3, 1}, {5, 5}, QRect(0, 1, 5, 2)},
        {{4, 1}, {10, 10}, QRect(0, 4, 10, 2)}, // 2.5 rounds to 2
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.size, c.box), c.fit) << c.size.width() << "x" << c.size.height();
    // A white bitmap of the given size, white down to its last pixel.
    const QImage white = ReCreateTestBitmap(289, 212);
    EXPECT_EQ(white.size(), QSize(289, 212));
    EXPECT_EQ(white.pixel(288, 211), qRgb(255, 255, 255));
}

TEST(Thumbnails, DibReader) {
    const QImage good = ReadDib(Dib(3, 2));
    ASSERT_FALSE(good.isNull());
    EXPECT_EQ(good.size(), QSize(3, 2));
    EXPECT_EQ(good.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(good.pixel(2, 1), qRgb(0, 0, 255));
    std::string huge = Dib(3, 2);
    huge.replace(4, 4, std::string("\x00\x00\x01\x00", 4)); // 65536 wide
    std::string shortPixels = Dib(3, 2);
    // One byte short of the pixel data.
    shortPixels.resize(shortPixels.size() - 1);
    std::string badBits = Dib(3, 2);
    // Byte 14 of the info header is the bit count, and 7 is no valid depth.
    badBits[14] = 7;
    std::string palette = Dib(3, 2);
    // At 8 bits a pixel, the colour count at byte 32 claims a table past the data's end.
    palette[14] = 8;
    palette.replace(32, 4, std::string("\x00\x01\x00\x00", 4)); // 256 colours that are not there
    // Empty input, and 12 bytes of 0xFF that are too short for a header, also give nothing.
    for (const std::string &bad :
         {huge, shortPixels, badBits, palette, std::string(), std::string(12, '\xFF')})
        EXPECT_TRUE(ReadDib(bad).isNull());
}

TEST(Thumbnails, MetafileFirstBitmap) {
    std::string wmf;
    // An 18-byte metafile header, whose second field gives its own size as 9 words.
    Put16(wmf, 1);
    Put16(wmf, 9);
    Put16(wmf, 0x300);
    Put32(wmf, 0);
    Put16(wmf, 0);
    Put32(wmf, 0);
    Put16(wmf, 0);
    // A record without a bitmap, then a STRETCHDIB with one.
    Put32(wmf, 4);
    Put16(wmf, 0x0103);
    Put16(wmf, 8);
    const std::string dib = Dib(2, 2);
    // The size field, function, 22 bytes of parameters and the DIB, halved into words.
    Put32(wmf, static_cast<uint32_t>((6 + 22 + dib.size()) / 2));
    Put16(wmf, 0x0F43);
    wmf += std::string(22, '\0') + dib;
    // An end record of 3 words.
    Put32(wmf, 3);
    Put16(wmf, 0);
    EXPECT_EQ(ReadWmfFirstBitmap(wmf).size(), QSize(2, 2));
    std::string lying = wmf;
    // Offset 26 = 18 header bytes + 8 bytes of the first record, which is the STRETCHDIB record's
    // size field.
    lying.replace(18 + 8, 4, std::string("\xFF\xFF\xFF\x7F", 4)); // record larger than the file
    EXPECT_TRUE(ReadWmfFirstBitmap(lying).isNull());
    // 30 bytes end inside the second record, right after its size field.
    EXPECT_TRUE(ReadWmfFirstBitmap(wmf.substr(0, 30)).isNull());
}

TEST(Thumbnails, DrawingPreviewsOfReleases) {
    struct Case {
        std::string file;
        QSize size; // invalid: no picture
    };
    const std::string dib = Dib(4, 3);
    // Each entry pairs a section number with its bytes, optionally with a claimed length. The DIB
    // is found under 2 and a PNG under 6, while other sections yield nothing.
    const Case cases[] = {
        {Drawing("AC1012", {{1, std::string(10, 'h')}, {2, dib}}), {4, 3}},
        {Drawing("AC1015", {{2, dib}, {3, std::string(20, 'w')}}), {4, 3}},
        {Drawing("AC1018", {{2, dib}}), {4, 3}},
        {Drawing("AC1027", {{6, Png(5, 7)}}), {5, 7}},
        {Drawing("AC1032", {{1, "x"}, {6, Png(6, 2)}}), {6, 2}},
        {Drawing("AC1009", {{2, dib}}), {}},                 // R11/12 carry none
        {Drawing("AC1015", {{2, dib, 0x7FFFFFFF}}), {}},     // claims 2 GB
        {Drawing("AC1015", {{3, dib}}), {}},                 // a metafile only
        {Drawing("AC1015", {{2, dib}}).substr(0, 0x60), {}}, // truncated
        {Drawing("ACXYZW", {{2, dib}}), {}},
        {std::string("AC1015"), {}},
    };
    // A null image's size is 0 x 0, while a default QSize is invalid, hence the mapping.
    for (const Case &c : cases)
        EXPECT_EQ(ReadDwgPreviewBytes(c.file).size(), c.size.isValid() ? c.size : QSize(0, 0))
            << c.file.substr(0, 6);
    std::string badSentinel = Drawing("AC1015", {{2, dib}});
    // With byte 0x41 zeroed, no preview is read.
    badSentinel[0x41] = 0;
    EXPECT_TRUE(ReadDwgPreviewBytes(badSentinel).isNull());
    std::string farAddress = Drawing("AC1015", {{2, dib}});
    // The four bytes at 0x0D give the preview's address; pointing it near 4 GB must give nothing
    // rather than read past the end.
    farAddress.replace(0x0D, 4, std::string("\xF0\xFF\xFF\xFF", 4));
    EXPECT_TRUE(ReadDwgPreviewBytes(farAddress).isNull());
}

void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Thumbnails, ExtractionByFileKind) {
    test::TempDir dir;
    WriteBytes(dir.File("plan.DWG"), Drawing("AC1015", {{2, Dib(40, 10)}}));
    WriteBytes(dir.File("old.dwg"), Drawing("AC1009", {{2, Dib(40, 10)}}));
    WriteBytes(dir.File("photo.png"), Png(10, 40));
    WriteBytes(dir.File("notes.txt"), "not a picture");
    // A named pipe would block a reader with no writer, so extraction must give nothing without
    // hanging.
    mkfifo(dir.File("pipe.dwg").c_str(), 0600);
    const QImage plan = ExtractCadThumbnail(dir.File("plan.DWG"), 200, false);
    // The 40 x 10 preview fits the 200 box as 200 x 50 from y = 75, so (100, 10) lies above it and
    // (100, 100) inside it.
    ASSERT_EQ(plan.size(), QSize(200, 200));
    EXPECT_EQ(plan.pixel(100, 10), qRgb(255, 255, 255)) << "outside the fitted rectangle";
    EXPECT_EQ(plan.pixel(100, 100), qRgb(0, 0, 255));
    // The 10 x 40 picture becomes 50 x 200 from x = 75, so (50, 50) is green.
    EXPECT_EQ(ExtractCadThumbnail(dir.File("photo.png"), 100, false).pixel(50, 50), qRgb(0, 255, 0));
    for (const char *none : {"old.dwg", "notes.txt", "pipe.dwg", "missing.dwg"})
        EXPECT_TRUE(ExtractCadThumbnail(dir.File(none), 200, false).isNull()) << none;
    // A zero box gives nothing.
    EXPECT_TRUE(ExtractCadThumbnail(dir.File("plan.DWG"), 0, false).isNull());
}

TEST(Thumbnails, ThumbnailCache) {
    test::TempDir dir;
    const char *before = std::getenv("XDG_CACHE_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
    // The space and the '#' must be percent-encoded in the URI.
    const std::string doc = dir.File("a b#1.dwg");
    WriteBytes(doc, "drawing");
    struct stat st {};
    ASSERT_EQ(stat(doc.c_str(), &st), 0);
    const std::string uri = ThumbnailUri(doc);
    EXPECT_EQ(uri.rfind("file:///", 0), 0u);
    EXPECT_NE(uri.find("a%20b%231.dwg"), std::string::npos);
    // The cache entry's name is the hex MD5 of the URI plus .png, placed under thumbnails/normal.
    const QString name =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex() + ".png";
    QDir().mkpath(QString::fromStdString(dir.File("cache/thumbnails/normal")));
    const QString png = QString::fromStdString(dir.File("cache/thumbnails/normal/")) + name;
    // Writes a 128 x 64 red PNG whose text chunks carry the URI and the modification time.
    auto writeThumb = [&](const std::string &thumbUri, long long mtime) {
        QImage image(128, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setText("Thumb::URI", QString::fromStdString(thumbUri));
        image.setText("Thumb::MTime", QString::number(mtime));
        return image.save(png, "PNG");
    };
    ASSERT_TRUE(writeThumb(uri, st.st_mtime));
    EXPECT_EQ(CachedThumbnail(doc).size(), QSize(128, 64));
    // With the cache allowed, 128 x 64 fits the 100 box as 100 x 50 from y = 25, so (50, 50) is
    // red.
    EXPECT_EQ(ExtractCadThumbnail(doc, 100, true).pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_TRUE(ExtractCadThumbnail(doc, 100, false).isNull()) << "the file itself has no picture";
    ASSERT_TRUE(writeThumb(uri, st.st_mtime - 1)); // stale
    EXPECT_TRUE(CachedThumbnail(doc).isNull());
    ASSERT_TRUE(writeThumb("file:///elsewhere.dwg", st.st_mtime));
    // An entry for another file is refused, even with the right time.
    EXPECT_TRUE(CachedThumbnail(doc).isNull());
    ASSERT_TRUE(writeThumb(uri, st.st_mtime));
    auto bytes = ReadFileBytes(png.toStdString());
    ASSERT_TRUE(bytes);
    WriteBytes(png.toStdString(), bytes->substr(0, bytes->size() / 2)); // truncated
    EXPECT_TRUE(CachedThumbnail(doc).isNull());
    // Restores or removes the variable, so later tests see the caller's cache.
    if (before)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

TEST(Thumbnails, ThreadsGiveTheSerialPictures) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i) {
        files.push_back(dir.File("d" + std::to_string(i) + ".dwg"));
        // Odd files are AC1018 and even ones AC1032, with DIBs of (3 + i) x (2 + i % 5).
        WriteBytes(files.back(), Drawing(i % 2 ? "AC1018" : "AC1032", {{2, Dib(3 + i, 2 + i % 5)}}));
    }
    std::vector<QImage> serial;
    for (const std::string &f : files)
        serial.push_back(ExtractCadThumbnail(f, 64, false));
    std::vector<QImage> parallel(files.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = t; i < files.size(); i += 4)
                parallel[i] = ExtractCadThumbnail(files[i], 64, false);
        });
    for (std::thread &t : threads)
        t.join();
    // Every serial picture exists, and each thread's picture equals it.
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(serial[i].isNull());
        EXPECT_EQ(parallel[i], serial[i]) << files[i];
    }
}

} // namespace
} // namespace wd
