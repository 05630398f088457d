// The bitmaps documents carry: device-independent bitmaps without a file header (DWG and OLE2
// previews) and the first bitmap record of a Windows metafile. Every size and offset is checked
// against the bytes given; pictures above kMaxPreviewSide pixels a side are refused.
#pragma once

#include <QImage>

#include <cstddef>
#include <string_view>

namespace wd {

inline constexpr int kMaxPreviewSide = 4096;
inline constexpr size_t kMaxPreviewBytes = 64u << 20;

// A null image when the bytes are no bitmap this reader accepts.
QImage ReadDib(std::string_view dib);
// The first bitmap drawn by the metafile (placeable header optional), or a null image.
QImage ReadWmfFirstBitmap(std::string_view wmf);

} // namespace wd
