// Colours as the design stores them: 32-bit $00BBGGRR values (red in the low byte).
#pragma once

#include <cstdint>
#include <string>

namespace wd {

// Each of red, green and blue raised by 64, capped at 255.
uint32_t LightenColorBy64(uint32_t color);
// "RRGGBB" in upper-case hexadecimal.
std::string ColorToHexRGB(uint32_t color);

} // namespace wd
