// What the Excel 5 (BIFF5) and Excel 97 (BIFF8) writer and reader share: record ids, the
// default colour palette, error codes, code page 1252 and little-endian byte helpers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

enum class BiffVersion { Biff5, Biff8 };

namespace biff {
inline constexpr uint16_t kFormula = 0x0006, kEof = 0x000A, kFilePass = 0x002F, kFont = 0x0031,
                          kContinue = 0x003C, kWindow1 = 0x003D, kCodePage = 0x0042, kColInfo = 0x007D,
                          kBoundSheet = 0x0085, kPalette = 0x0092, kMulRk = 0x00BD, kMulBlank = 0x00BE,
                          kRString = 0x00D6, kXf = 0x00E0, kSst = 0x00FC, kLabelSst = 0x00FD, kBlank = 0x0201,
                          kDimensions = 0x0200, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205,
                          kString = 0x0207, kWindow2 = 0x023E, kRk = 0x027E, kFormat = 0x041E, kBof = 0x0809,
                          kDateMode = 0x0022;
// Payload limit of one record; longer data goes on in CONTINUE records.
inline constexpr size_t kMaxRecordData = 8224;
// Index of the first colour of the palette; 8 entries before it are fixed, 56 follow.
inline constexpr int kPaletteFirst = 8;
inline constexpr int kPaletteSize = 56;
} // namespace biff

// The default palette (index 8 on) as $00BBGGRR.
const std::array<uint32_t, biff::kPaletteSize> &DefaultBiffPalette();

// Error texts and their codes in files; unknown texts give #VALUE!'s code.
uint8_t BiffErrorCode(std::string_view errorText);
std::string BiffErrorText(uint8_t code);

// UTF-8 to code page 1252, "?" for characters it lacks; and back.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to UTF-16 code units and back (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view units);

// Little-endian appenders.
inline void Put8(std::string &out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
}
inline void Put16(std::string &out, unsigned v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
inline void Put32(std::string &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutDouble(std::string &out, double v);
// Readers; the caller has checked the length.
inline unsigned Get8(std::string_view s, size_t at) {
    return static_cast<unsigned char>(s[at]);
}
inline unsigned Get16(std::string_view s, size_t at) {
    return Get8(s, at) | Get8(s, at + 1) << 8;
}
inline uint32_t Get32(std::string_view s, size_t at) {
    return Get16(s, at) | uint32_t(Get16(s, at + 2)) << 16;
}
double GetDouble(std::string_view s, size_t at);

} // namespace wd
