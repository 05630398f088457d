/*
 * Turns raw bitmap bytes into QImages for previews. ReadDib parses a core (12-byte) or info (40 to
 * 124 byte) header and checks bit depth, compression, palette and pixel sizes against the given
 * bytes. It then prepends a 14-byte file header and lets Qt's BMP decoder read the pixels.
 * ReadWmfFirstBitmap walks the metafile records and hands the bitmap of the first record that
 * carries one to ReadDib. U16 and U32 read little-endian values; callers check bounds before each
 * read.
 */
#include "viewer/main/thumbnails/dib_image.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace wd {

namespace {

uint32_t U16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(std::string_view b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Appends v as four little-endian bytes.
void PutU32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

} // namespace

QImage ReadDib(std::string_view dib) {
    // 12 bytes cover the core header; longer headers are checked against the size below.
    if (dib.size() < 12 || dib.size() > kMaxPreviewBytes)
        return {};
    const uint32_t headerSize = U32(dib, 0);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kBiRgb, colours = 0, entrySize = 4, masks = 0;
    // Core header: 16-bit unsigned sides and 3-byte palette entries.
    if (headerSize == 12) {
        width = U16(dib, 4);
        height = U16(dib, 6);
        if (U16(dib, 8) != 1)
            return {};
        bits = U16(dib, 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && dib.size() >= headerSize) {
        // Info headers: signed sides; a negative height means the rows are stored top down.
        width = static_cast<int32_t>(U32(dib, 4));
        height = static_cast<int32_t>(U32(dib, 8));
        if (U16(dib, 12) != 1)
            return {};
        bits = U16(dib, 14);
        compression = U32(dib, 16);
        colours = U32(dib, 32);
        // With a plain 40-byte header, the three 32-bit channel masks follow it, taking 12 bytes.
        if (compression == kBiBitfields && headerSize == 40)
            masks = 12;
    } else {
        return {};
    }
    const int64_t rows = std::llabs(height);
    if (width <= 0 || width > kMaxPreviewSide || rows == 0 || rows > kMaxPreviewSide)
        return {};
    const bool rle = compression == kBiRle8 || compression == kBiRle4;
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return {};
    }
    // Compression must match the depth, and RLE data must be stored bottom up.
    if ((compression == kBiRle8 && bits != 8) || (compression == kBiRle4 && bits != 4) ||
        (compression == kBiBitfields && bits != 16 && bits != 32) ||
        (compression != kBiRgb && !rle && compression != kBiBitfields) || (rle && height < 0))
        return {};
    // Only depths up to 8 have a palette: 4 bits allow 16 entries. Larger depths get 0 entries,
    // whatever the header says.
    const uint32_t maxColours = bits <= 8 ? 1u << bits : 0;
    if (colours == 0 || colours > maxColours)
        colours = maxColours;
    // Pixels start after the header, masks and palette. Example: a 40-byte header with 256 colours
    // of 4 bytes gives 1064.
    const uint64_t pixelOffset = uint64_t(headerSize) + masks + uint64_t(colours) * entrySize;
    if (pixelOffset > dib.size())
        return {};
    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, rounded up to 32 bytes. RLE
    // data has no fixed size, so only uncompressed pixels are checked.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (!rle && stride * uint64_t(rows) > dib.size() - pixelOffset)
        return {};
    // A file header in front makes it a BMP file for Qt's decoder.
    std::string file = "BM";
    // Total file size, two reserved words, then the pixel offset, each shifted by the 14-byte file
    // header.
    PutU32(file, static_cast<uint32_t>(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, static_cast<uint32_t>(14 + pixelOffset));
    file.append(dib);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar *>(file.data()), static_cast<int>(file.size()),
                            "BMP"))
        return {};
    return image;
}

QImage ReadWmfFirstBitmap(std::string_view wmf) {
    if (wmf.size() > kMaxPreviewBytes)
        return {};
    size_t pos = 0;
    // A leading key marks a 22-byte placeable header in front of the standard header.
    if (wmf.size() >= 22 && U32(wmf, 0) == 0x9AC6CDD7u)
        pos = 22; // placeable header
    if (wmf.size() < pos + 18)
        return {};
    // Header size in 16-bit words; at least 9, which is the 18 bytes just checked.
    const uint32_t headerWords = U16(wmf, pos + 2);
    if (headerWords < 9)
        return {};
    pos += size_t(headerWords) * 2;
    while (pos + 6 <= wmf.size()) {
        // Record length in words at its start, function at byte 4. A zero function, or a length
        // outside the remaining bytes, ends the search with a null image.
        const uint64_t bytes = uint64_t(U32(wmf, pos)) * 2;
        const uint32_t function = U16(wmf, pos + 4);
        if (bytes < 6 || bytes > wmf.size() - pos || function == 0)
            return {};
        // Offset of the bitmap after the record's size and function, by record kind.
        size_t dibAt = 0;
        // A record whose length is 3 words plus the count in the function's high byte carries no
        // bitmap; for 0x0940 that is 12 words, 24 bytes.
        const bool withBitmap = bytes != uint64_t((function >> 8) + 3) * 2;
        if (function == 0x0940 && withBitmap)
            dibAt = 16; // DIBBITBLT
        else if (function == 0x0B41 && withBitmap)
            dibAt = 20; // DIBSTRETCHBLT
        else if (function == 0x0F43)
            dibAt = 22; // STRETCHDIB
        else if (function == 0x0D33)
            dibAt = 18; // SETDIBTODEV
        // Only when bytes remain after the parameters; a bitmap that fails to decode lets the walk
        // continue.
        if (dibAt && 6 + dibAt < bytes) {
            QImage image = ReadDib(wmf.substr(pos + 6 + dibAt, bytes - 6 - dibAt));
            if (!image.isNull())
                return image;
        }
        pos += bytes;
    }
    return {};
}

} // namespace wd
