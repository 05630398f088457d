// Splits a fuzz input into parts: the first byte picks options, the parts are separated by 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wd::fuzz {

struct Input {
    uint8_t options = 0;
    std::vector<std::string> parts;

    Input(const uint8_t *data, size_t size) {
        std::string_view all(reinterpret_cast<const char *>(data), size);
        if (!all.empty()) {
            options = static_cast<uint8_t>(all[0]);
            all.remove_prefix(1);
        }
        for (;;) {
            size_t cut = all.find('\xFF');
            parts.emplace_back(all.substr(0, cut));
            if (cut == std::string_view::npos)
                break;
            all.remove_prefix(cut + 1);
        }
    }
    // Part i, or empty.
    const std::string &Part(size_t i) const {
        static const std::string none;
        return i < parts.size() ? parts[i] : none;
    }
};

} // namespace wd::fuzz
