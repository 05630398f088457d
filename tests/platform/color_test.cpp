/*
 * Checks that LightenColor and DarkenColor move each byte channel by the step, each stopping at 00
 * or FF on its own, and that ColorToHexRGB writes the low byte first, so 0x000000FF prints as red
 * "FF0000".
 */
#include "platform/color.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(Color, LightenCapsEachChannel) {
    EXPECT_EQ(LightenColor(0x00000000, 64), 0x00404040u);
    EXPECT_EQ(LightenColor(0x0004E29F, 64), 0x0044FFDFu); // R 9F+40=DF, G E2 capped, B 04+40
    EXPECT_EQ(LightenColor(0x00FFFFFF, 64), 0x00FFFFFFu);
    // C0+40 would be 100 and is capped at FF; BF+40 is exactly FF; 01+40 is 41.
    EXPECT_EQ(LightenColor(0x00C0BF01, 64), 0x00FFFF41u);
}

TEST(Color, LightenAndDarkenBySmallSteps) {
    struct Case {
        uint32_t color;
        int delta;
        uint32_t lighter, darker;
    } cases[] = {
        {0x00808080, 2, 0x00828282, 0x007E7E7E},
        {0x00FE0001, 2, 0x00FF0203, 0x00FC0000},
        {0x00FFFFFF, 5, 0x00FFFFFF, 0x00FAFAFA},
        {0x00123456, 0, 0x00123456, 0x00123456},
    };
    // For FE0001 by 2: lightening gives FF (capped), 02, 03; darkening gives FC, then 00 and 00,
    // both floored.
    for (const Case &c : cases) {
        EXPECT_EQ(LightenColor(c.color, c.delta), c.lighter) << std::hex << c.color;
        EXPECT_EQ(DarkenColor(c.color, c.delta), c.darker) << std::hex << c.color;
    }
}

TEST(Color, HexIsRedGreenBlue) {
    EXPECT_EQ(ColorToHexRGB(0x000000FF), "FF0000");
    EXPECT_EQ(ColorToHexRGB(0x0004E29F), "9FE204");
    EXPECT_EQ(ColorToHexRGB(0x00C0C0C0), "C0C0C0");
    EXPECT_EQ(ColorToHexRGB(0x00010A0B), "0B0A01");
}

} // namespace
} // namespace wd
