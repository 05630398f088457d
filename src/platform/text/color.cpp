/*
 * Converts colours held as $00BBGGRR words: per-channel lightening and darkening, RRGGBB hex, and
 * the form library's text, with the 16 basic names looked up in one table in both directions.
 */
#include "platform/text/color.h"

#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace wd {

namespace {
// The byte of color at bit offset shift: 0 for red, 8 for green, 16 for blue.
uint32_t Channel(uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}
struct NamedColor {
    const char *name;
    uint32_t value;
};

constexpr std::array<NamedColor, 16> kBasicColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
}};
} // namespace

namespace {
// Only the three low bytes are rebuilt, so the top byte comes out zero. Example: 0x10F0FF
// lightened by 32 gives red 255, green 255 (0x110 clamped) and blue 0x30, which is 0x30FFFF.
uint32_t ShiftChannels(uint32_t color, int delta) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::clamp(static_cast<int>(Channel(color, shift)) + delta, 0, 255))
               << shift;
    return out;
}
} // namespace

uint32_t LightenColor(uint32_t color, int delta) {
    return ShiftChannels(color, delta);
}

uint32_t DarkenColor(uint32_t color, int delta) {
    return ShiftChannels(color, -delta);
}

std::string ColorToHexRGB(uint32_t color) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Red comes first because shift 0 is the low byte, so 0x0000FF gives "FF0000".
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = Channel(color, shift);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string ColorToString(uint32_t color) {
    // The first table entry with the value wins; a value with a non-zero top byte never matches
    // and takes the hex form, such as $00123456 for 0x123456.
    for (const NamedColor &c : kBasicColors)
        if (c.value == color)
            return c.name;
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
    return text;
}

std::optional<uint32_t> StringToColor(std::string_view text) {
    const std::string t = Trim(text);
    for (const NamedColor &c : kBasicColors)
        if (SameText(t, c.name))
            return c.value;
    // "0x" is C's spelling, not the form library's.
    if (t.find_first_of("xX") != std::string::npos)
        return std::nullopt;
    long long v = 0;
    if (!TryStrToInt(t, v))
        return std::nullopt;
    // For the "$" form only the upper bound is checked.
    if (!t.empty() && t[0] == '$')
        return v <= 0xFFFFFFFFLL ? std::optional<uint32_t>(static_cast<uint32_t>(v)) : std::nullopt;
    // Decimals may span both the signed and the unsigned 32-bit range; the cast wraps a negative
    // value, so -1 becomes 0xFFFFFFFF.
    if (v < INT32_MIN || v > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<uint32_t>(v);
}

} // namespace wd
