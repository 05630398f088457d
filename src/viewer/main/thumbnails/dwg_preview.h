// The preview picture a drawing carries (R13, AC1012, and every later release): its address at
// byte 0x0D leads to a sentinel and a table of entries, of which a BMP (a DIB) or PNG entry is
// the picture. Older drawings carry none.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wd {

// Reads exactly len bytes at offset into out; false when the file has not so many.
using ReadBytesAt = std::function<bool(uint64_t offset, size_t len, std::string &out)>;

QImage ReadDwgPreview(const ReadBytesAt &read);
QImage ReadDwgPreviewBytes(std::string_view file);
// Only a regular file is opened; a null image for anything else.
QImage ReadDwgPreviewFile(const std::string &path);

// The image in the bytes when its size stays within the preview limits, else a null image.
QImage DecodeBoundedImage(std::string_view bytes, const char *format = nullptr);
// The same for a regular file's bytes (never a FIFO, device or folder).
QImage ReadBoundedImageFile(const std::string &path, const char *format = nullptr);

} // namespace wd
