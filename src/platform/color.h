// Colours as the design stores them: 32-bit $00BBGGRR values (red in the low byte).
#pragma once

#include <cstdint>
#include <string>

namespace wd {

// Each of red, green and blue raised by delta, at most 255.
uint32_t LightenColor(uint32_t color, int delta);
// Each of red, green and blue lowered by delta, at least 0.
uint32_t DarkenColor(uint32_t color, int delta);
// "RRGGBB" in upper-case hexadecimal.
std::string ColorToHexRGB(uint32_t color);

} // namespace wd
