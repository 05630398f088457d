#include "components/biff_format.h"

#include <QList>
#include <QString>

#include <cstring>

namespace wd {

const std::array<uint32_t, biff::kPaletteSize> &DefaultBiffPalette() {
    // Written as RGB and turned into $00BBGGRR below.
    static const std::array<uint32_t, biff::kPaletteSize> palette = [] {
        const uint32_t rgb[biff::kPaletteSize] = {
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
            0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
            0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
            0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
            0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
            0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
        std::array<uint32_t, biff::kPaletteSize> out{};
        for (int i = 0; i < biff::kPaletteSize; ++i)
            out[i] = (rgb[i] >> 16 & 0xFF) | (rgb[i] & 0xFF00) | (rgb[i] & 0xFF) << 16;
        return out;
    }();
    return palette;
}

namespace {
struct ErrorName {
    uint8_t code;
    const char *text;
};
constexpr ErrorName kErrors[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                                 {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};

// Code page 1252 at 0x80..0x9F; the five unused bytes map to the same code point.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

uint8_t BiffErrorCode(std::string_view errorText) {
    for (const ErrorName &e : kErrors)
        if (errorText == e.text)
            return e.code;
    return 0x0F;
}

std::string BiffErrorText(uint8_t code) {
    for (const ErrorName &e : kErrors)
        if (code == e.code)
            return e.text;
    return "#VALUE!";
}

std::string Utf8ToCp1252(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    for (const char32_t cp : text.toUcs4()) {
        char byte = '?';
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            byte = static_cast<char>(cp);
        } else {
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] == cp)
                    byte = static_cast<char>(0x80 + i);
        }
        out.push_back(byte);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        units.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return Utf16ToUtf8(units);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
}

std::string Utf16ToUtf8(std::u16string_view units) {
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8().toStdString();
}

void PutDouble(std::string &out, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(out, static_cast<uint32_t>(bits));
    Put32(out, static_cast<uint32_t>(bits >> 32));
}

double GetDouble(std::string_view s, size_t at) {
    const uint64_t bits = Get32(s, at) | uint64_t(Get32(s, at + 4)) << 32;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace wd
