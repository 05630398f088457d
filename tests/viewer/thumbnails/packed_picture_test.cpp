// Packed pictures give the same pixels back, in a fraction of their room.
#include "viewer/main/thumbnails/packed_picture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace wd {
namespace {

// Black with twelve yellow slanted lines, so neighbouring pixels and rows differ, unlike a flat
// fill.
QImage Lines(QSize size, QImage::Format format) {
    QImage image(size, format);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::yellow);
    for (int i = 0; i < 12; ++i)
        painter.drawLine(i * 7, 0, size.width() - i * 5, size.height() - 1);
    return image;
}

TEST(PackedPicture, GivesTheSamePixelsBack) {
    QImage alpha = Lines({33, 20}, QImage::Format_ARGB32);
    // One semi-transparent pixel checks that alpha survives the round trip.
    alpha.setPixel(3, 4, qRgba(10, 20, 30, 40));
    QImage indexed(17, 9, QImage::Format_Indexed8);
    // With a two-colour table, pixel() returns table colours, so the comparison is by colour, not
    // by index.
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    indexed.setPixel(5, 5, 1);
    // 135 x 3 = 405 bytes a line are padded to 408, and 37 x 3 = 111 to 112, so the padding must
    // not leak into the pixels.
    const struct {
        const char *what;
        QImage image;
    } cases[] = {
        {"24-bit, lines padded to 32 bits", Lines({135, 135}, QImage::Format_RGB888)},
        {"24-bit, odd width", Lines({37, 11}, QImage::Format_RGB888)},
        {"32-bit with alpha", alpha},
        {"a colour table", indexed},
        {"one pixel", Lines({1, 1}, QImage::Format_RGB32)},
    };
    for (const auto &c : cases) {
        const QImage back = UnpackPicture(PackPicture(c.image));
        ASSERT_EQ(back.size(), c.image.size()) << c.what;
        // Every pixel is compared, and ASSERT stops at the first difference.
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                ASSERT_EQ(back.pixel(x, y), c.image.pixel(x, y)) << c.what << " at " << x << "," << y;
    }
}

TEST(PackedPicture, AThumbnailTakesAFractionOfItsPixels) {
    const QImage image = Lines({135, 135}, QImage::Format_RGB888);
    const PackedPicture packed = PackPicture(image);
    // The test checks capacity, not size, so spare reserved room counts too. The picture takes 408
    // x 135 = 55080 bytes, and a quarter of that is 13770.
    EXPECT_LT(packed.pixels.capacity(), image.sizeInBytes() / 4);
}

TEST(PackedPicture, NothingOrDamageGivesNoPicture) {
    EXPECT_TRUE(PackPicture(QImage()).IsNull());
    EXPECT_TRUE(UnpackPicture(PackedPicture{}).isNull());
    PackedPicture cut = PackPicture(Lines({40, 30}, QImage::Format_RGB888));
    // Ten bytes short of what 40 x 30 needs.
    cut.pixels.chop(10);
    EXPECT_TRUE(UnpackPicture(cut).isNull());
    PackedPicture other = PackPicture(Lines({40, 30}, QImage::Format_RGB888));
    // The pixels of a 40 x 30 picture under a 41 x 30 size do not match, so nothing comes back.
    other.size = {41, 30};
    EXPECT_TRUE(UnpackPicture(other).isNull());
}

} // namespace
} // namespace wd
