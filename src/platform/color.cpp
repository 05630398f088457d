#include "platform/color.h"

#include <algorithm>

namespace wd {

namespace {
uint32_t Channel(uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}
} // namespace

namespace {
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
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = Channel(color, shift);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace wd
