// Colours as the design stores them: 32-bit $00BBGGRR values (red in the low byte).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

// Each of red, green and blue raised by delta, at most 255.
uint32_t LightenColor(uint32_t color, int delta);
// Each of red, green and blue lowered by delta, at least 0.
uint32_t DarkenColor(uint32_t color, int delta);
// "RRGGBB" in upper-case hexadecimal.
std::string ColorToHexRGB(uint32_t color);

// The form library's text of a colour, as stored files hold it: one of the 16 basic colour names
// ("clRed") where the value is one of theirs, else "$" and eight upper-case hex digits.
std::string ColorToString(uint32_t color);
// Reads a basic colour name (any case), "$" hexadecimal or a decimal number (32 bits, a negative
// one as its two's complement); nullopt for anything else.
std::optional<uint32_t> StringToColor(std::string_view text);

} // namespace wd
