#include "viewer/main/figures/summary_grid.h"

namespace wd {

std::array<int, 5> SummaryLabelLefts(const std::array<int, 6> &w) {
    std::array<int, 5> left{};
    left[0] = w[0] + w[1] + 8;
    left[1] = left[0] + w[2];
    left[2] = left[1] + w[3];
    left[3] = left[2] + w[4];
    left[4] = left[3] + w[5];
    return left;
}

uint32_t UserSwatchColor(const std::vector<TUsers> &users, const std::string &name) {
    if (!name.empty())
        for (const TUsers &u : users)
            if (u.Name == name)
                return u.Color;
    return 0x00FFFFFF;
}

} // namespace wd
