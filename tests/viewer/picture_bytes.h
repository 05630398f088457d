// Pictures built byte by byte for the readers' tests.
#pragma once

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace wd::test {

inline void Put16(std::string &b, uint32_t v) {
    b += static_cast<char>(v);
    b += static_cast<char>(v >> 8);
}
inline void Put32(std::string &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit bottom-up DIB of w x h: the left column in one colour, the rest in another.
inline std::string Dib(int w, int h, QRgb left, QRgb rest) {
    std::string b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 24);
    b += std::string(24, '\0');
    const size_t stride = static_cast<size_t>((w * 3 + 3) / 4 * 4);
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const QRgb c = x == 0 ? left : rest;
            row += {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)), static_cast<char>(qRed(c))};
        }
        row.resize(stride, '\0');
        b += row;
    }
    return b;
}

inline std::string Png(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A drawing of the release code with a preview table of the given entries at 0x40.
struct Entry {
    uint8_t code;
    std::string data;
    uint32_t claimedSize = 0; // 0: the data's size
};
inline std::string Drawing(const std::string &code, const std::vector<Entry> &entries) {
    std::string b = code;
    b.resize(0x0D, '\0');
    Put32(b, 0x40);
    b.resize(0x40, '\0');
    b += std::string("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
    Put32(b, 0);
    b += static_cast<char>(entries.size());
    uint32_t at = static_cast<uint32_t>(b.size() + entries.size() * 9);
    for (const Entry &e : entries) {
        b += static_cast<char>(e.code);
        Put32(b, at);
        Put32(b, e.claimedSize ? e.claimedSize : static_cast<uint32_t>(e.data.size()));
        at += static_cast<uint32_t>(e.data.size());
    }
    for (const Entry &e : entries)
        b += e.data;
    return b;
}

} // namespace wd::test
