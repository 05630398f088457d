// Colours are stored as the design stores them ($00BBGGRR); these turn them into Qt's colours for
// painting and back.
#pragma once

#include <QColor>

#include <cstdint>

namespace wd {

inline QColor ToQColor(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor &c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

} // namespace wd
