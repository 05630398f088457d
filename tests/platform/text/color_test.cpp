/*
 * Checks the colour helpers on 32-bit values laid out as 0x00BBGGRR: lightening and darkening each
 * channel with clamping, hex text in red-green-blue order, and conversion to and from basic names
 * or '$' hex text.
 */
#include "platform/text/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace wd {
namespace {

TEST(Color, LightenCapsEachChannel) {
    EXPECT_EQ(LightenColor(0x00000000, 64), 0x00404040u);
    EXPECT_EQ(LightenColor(0x0004E29F, 64), 0x0044FFDFu); // R 9F+40=DF, G E2 capped, B 04+40
    EXPECT_EQ(LightenColor(0x00FFFFFF, 64), 0x00FFFFFFu);
    // Blue C0+40 passes FF and is capped, green BF+40 lands exactly on FF, and red 01+40 gives 41.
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
    // For 0x00FE0001 with delta 2, lightening caps blue at FF, while darkening clamps green 00 and
    // red 01 at 0 and takes blue from FE to FC.
    for (const Case &c : cases) {
        EXPECT_EQ(LightenColor(c.color, c.delta), c.lighter) << std::hex << c.color;
        EXPECT_EQ(DarkenColor(c.color, c.delta), c.darker) << std::hex << c.color;
    }
}

TEST(Color, HexIsRedGreenBlue) {
    EXPECT_EQ(ColorToHexRGB(0x000000FF), "FF0000");
    // The bytes come out in reverse of their storage: 0x0004E29F gives red 9F, green E2, blue 04.
    EXPECT_EQ(ColorToHexRGB(0x0004E29F), "9FE204");
    EXPECT_EQ(ColorToHexRGB(0x00C0C0C0), "C0C0C0");
    EXPECT_EQ(ColorToHexRGB(0x00010A0B), "0B0A01");
}

TEST(Color, TextIsABasicNameElseEightHexDigits) {
    const std::pair<uint32_t, const char *> cases[] = {
        {0x000000FF, "clRed"},     {0x00000000, "clBlack"},   {0x00FFFFFF, "clWhite"},
        {0x00808000, "clTeal"},    {0x00C0C0C0, "clSilver"},  {0x00FF00FF, "clFuchsia"},
        {0x00C48861, "$00C48861"}, {0x0004E29F, "$0004E29F"}, {0xFF000005, "$FF000005"},
    };
    // Basic colours become their names and any other value becomes '$' plus eight hex digits, even
    // with a nonzero high byte; each text must read back to the same value.
    for (const auto &[color, text] : cases) {
        EXPECT_EQ(ColorToString(color), text);
        EXPECT_EQ(StringToColor(text), color) << text;
    }
}

TEST(Color, TextReadsNamesHexAndDecimalStrictly) {
    const std::pair<const char *, std::optional<uint32_t>> cases[] = {
        {"clred", 0x000000FFu}, {"CLAQUA", 0x00FFFF00u},      {"320159", 320159u},
        {"$ff", 0xFFu},         {"-16777201", 0xFF00000Fu},   {" $00C48861 ", 0x00C48861u},
        {"", std::nullopt},     {"clPink", std::nullopt},     {"0xFF", std::nullopt},
        {"12.5", std::nullopt}, {"$1FFFFFFFF", std::nullopt}, {"4294967296", std::nullopt},
        {"nan", std::nullopt},  {"$", std::nullopt},          {"8|40", std::nullopt},
    };
    // Names ignore case and outer spaces are trimmed. Decimal may be negative and wraps into 32
    // bits (-16777201 gives 0xFF00000F). A 0x prefix, a fraction, more than 32 bits, a bare '$'
    // and stray characters are all refused.
    for (const auto &[text, color] : cases)
        EXPECT_EQ(StringToColor(text), color) << text;
}

} // namespace
} // namespace wd
