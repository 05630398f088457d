#include "platform/color.h"

#include <algorithm>

namespace wd {

namespace {
uint32_t Channel(uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}
} // namespace

uint32_t LightenColorBy64(uint32_t color) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min<uint32_t>(Channel(color, shift) + 64, 255) << shift;
    return out;
}

std::string ColorToHexRGB(uint32_t color) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = Channel(color, shift);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace wd
