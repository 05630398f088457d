#include "platform/color.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(Color, LightenBy64CapsEachChannel) {
    EXPECT_EQ(LightenColorBy64(0x00000000), 0x00404040u);
    EXPECT_EQ(LightenColorBy64(0x0004E29F), 0x0044FFDFu); // R 9F+40=DF, G E2 capped, B 04+40
    EXPECT_EQ(LightenColorBy64(0x00FFFFFF), 0x00FFFFFFu);
    EXPECT_EQ(LightenColorBy64(0x00C0BF01), 0x00FFFF41u);
}

TEST(Color, HexIsRedGreenBlue) {
    EXPECT_EQ(ColorToHexRGB(0x000000FF), "FF0000");
    EXPECT_EQ(ColorToHexRGB(0x0004E29F), "9FE204");
    EXPECT_EQ(ColorToHexRGB(0x00C0C0C0), "C0C0C0");
    EXPECT_EQ(ColorToHexRGB(0x00010A0B), "0B0A01");
}

} // namespace
} // namespace wd
