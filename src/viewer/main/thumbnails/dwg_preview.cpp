/*
 * Finds and decodes the preview picture embedded in a drawing, and decodes images within size
 * limits for the other readers. ReadDwgPreview reads only through a ReadBytesAt callback. It reads
 * the version code and address at the start, then the sentinel and entry count at that address,
 * then the 9-byte entries, and returns the first BMP or PNG entry that decodes.
 * ReadDwgPreviewBytes and ReadDwgPreviewFile supply that callback over a memory buffer or an open
 * descriptor.
 */
#include "viewer/main/thumbnails/dwg_preview.h"

#include "platform/files/file_utils.h"
#include "viewer/main/thumbnails/dib_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>
#include <sys/stat.h>

namespace wd {

namespace {

constexpr unsigned char kSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                         0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr uint64_t kAddressAt = 0x0D;
constexpr uint32_t kMaxEntries = 16;
constexpr int kFirstReleaseWithPreview = 1012;
enum : uint8_t { kEntryBmp = 2, kEntryPng = 6 };

// Little-endian, like the file's fields.
uint32_t U32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// "AC1012" gives 1012; anything else 0.
int ReleaseNumber(std::string_view code) {
    if (code.size() != 6 || code.substr(0, 2) != "AC")
        return 0;
    int n = 0;
    for (char c : code.substr(2)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

QImage DecodeBoundedImage(std::string_view bytes, const char *format) {
    if (bytes.empty() || bytes.size() > kMaxPreviewBytes)
        return {};
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The reader reports the size from the image header before decoding, so an oversized or
    // unknown-size picture is refused without decoding its pixels.
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPreviewSide || size.height() > kMaxPreviewSide)
        return {};
    return reader.read();
}

QImage ReadBoundedImageFile(const std::string &path, const char *format) {
    UniqueFd fd = OpenRegularFile(path);
    struct stat st {};
    std::string bytes;
    // The size is taken from the opened descriptor; empty files and those above the byte limit are
    // not read.
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || st.st_size <= 0 ||
        uint64_t(st.st_size) > kMaxPreviewBytes ||
        !ReadAt(fd.Get(), 0, static_cast<size_t>(st.st_size), bytes))
        return {};
    return DecodeBoundedImage(bytes, format);
}

QImage ReadDwgPreview(const ReadBytesAt &read) {
    std::string head;
    // The first 17 bytes hold the six-byte code and the 4-byte address at 0x0D.
    if (!read(0, kAddressAt + 4, head) ||
        ReleaseNumber(std::string_view(head).substr(0, 6)) < kFirstReleaseWithPreview)
        return {};
    const uint64_t at = U32(head, kAddressAt);
    std::string table;
    if (!read(at, sizeof kSentinel + 5, table) || std::memcmp(table.data(), kSentinel, sizeof kSentinel) != 0)
        return {};
    // The byte after the sentinel and four more bytes gives the entry count, capped at 16.
    const uint32_t entries = static_cast<uint8_t>(table[sizeof kSentinel + 4]);
    if (entries == 0 || entries > kMaxEntries)
        return {};
    std::string list;
    // Entries follow the count as a code byte, a 32-bit start and a 32-bit size; 3 entries read 27
    // bytes.
    if (!read(at + sizeof kSentinel + 5, size_t(entries) * 9, list))
        return {};
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t code = static_cast<uint8_t>(list[i * 9]);
        const uint64_t start = U32(list, i * 9 + 1);
        const uint32_t size = U32(list, i * 9 + 5);
        // Other entry kinds, empty or oversized entries, and unreadable ones are skipped.
        if ((code != kEntryBmp && code != kEntryPng) || size == 0 || size > kMaxPreviewBytes)
            continue;
        std::string picture;
        if (!read(start, size, picture))
            continue;
        QImage image = code == kEntryBmp ? ReadDib(picture) : DecodeBoundedImage(picture, "PNG");
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage ReadDwgPreviewBytes(std::string_view file) {
    return ReadDwgPreview([file](uint64_t offset, size_t len, std::string &out) {
        // Written as a difference, so offset plus len cannot overflow.
        if (offset > file.size() || len > file.size() - offset)
            return false;
        out.assign(file.substr(offset, len));
        return true;
    });
}

QImage ReadDwgPreviewFile(const std::string &path) {
    UniqueFd fd = OpenRegularFile(path);
    if (fd.Get() < 0)
        return {};
    // fd stays open for the whole call, since the callback only borrows it.
    return ReadDwgPreview(
        [&fd](uint64_t offset, size_t len, std::string &out) { return ReadAt(fd.Get(), offset, len, out); });
}

} // namespace wd
