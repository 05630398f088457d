/*
 * Layout arithmetic for the summary panel. It places the label columns from the grid's column
 * widths and squeezes those labels into a narrow panel. It also shrinks grid columns in a fixed
 * order down to their needs, and looks up a user's swatch colour. FitUserColumn is GiveWayInOrder
 * applied to two columns.
 */
#include "viewer/main/figures/summary_grid.h"

#include <algorithm>

namespace wd {

std::array<int, 5> SummaryLabelLefts(const std::array<int, 6> &w) {
    std::array<int, 5> left{};
    // The first label starts after grid columns 0 and 1 plus 8 pixels, and each later label adds
    // the width of the next grid column. Example: widths 20,100,60,60,50,80 give lefts
    // 128,188,248,298,378.
    left[0] = w[0] + w[1] + 8;
    left[1] = left[0] + w[2];
    left[2] = left[1] + w[3];
    left[3] = left[2] + w[4];
    left[4] = left[3] + w[5];
    return left;
}

std::array<LabelBox, 5> FitSummaryLabels(const std::array<int, 5> &lefts, int lastWidth,
                                         const std::array<int, 5> &needs, int room) {
    std::array<int, 5> at = lefts;
    // Going right to left, each column moves left until its text ends before the next column's
    // start, or before room for the last column.
    for (int c = 4, limit = room; c >= 0; --c) {
        at[c] = std::min(at[c], limit - needs[c]);
        limit = at[c];
    }
    // Going left to right, no column starts left of the first grid-aligned edge or inside the text
    // before it.
    at[0] = std::max(at[0], lefts[0]);
    for (size_t c = 1; c < at.size(); ++c)
        at[c] = std::max(at[c], at[c - 1] + needs[c - 1]);
    if (at[4] + needs[4] > room) {
        // Too narrow even side by side: the short texts keep their room, the long ones share
        // what is left.
        std::array<size_t, 5> order{0, 1, 2, 3, 4};
        // A stable sort by need, so the smallest needs are served first and equal needs keep their
        // column order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return needs[a] < needs[b]; });
        std::array<int, 5> width{};
        int left = std::max(0, room - lefts[0]);
        for (size_t k = 0; k < order.size(); ++k) {
            // Each column gets at most an equal share of what is still left. Example: 100 pixels
            // and needs 10,20,50,60,70 give widths 10, 20, 23, 23 and 24.
            width[order[k]] = std::min(needs[order[k]], left / static_cast<int>(order.size() - k));
            left -= width[order[k]];
        }
        // at[0] keeps the value from the passes above, and the other columns follow one after
        // another.
        for (size_t c = 1; c < at.size(); ++c)
            at[c] = at[c - 1] + width[c - 1];
    }
    std::array<LabelBox, 5> boxes{};
    for (size_t c = 0; c < at.size(); ++c) {
        // Each box reaches the next column's left edge, and the last box is lastWidth wide. Every
        // box is clipped to room and is at least 1 pixel wide.
        const int width = c + 1 < at.size() ? at[c + 1] - at[c] : lastWidth;
        boxes[c] = {at[c], std::max(1, std::min(width, room - at[c]))};
    }
    return boxes;
}

int FitUserColumn(int userWidth, int need, int others, int room) {
    // The other columns' need equals their width, and the order {1} lets only the user column give
    // way.
    return GiveWayInOrder({others, userWidth}, {others, need}, {1}, room)[1];
}

std::vector<int> GiveWayInOrder(const std::vector<int> &wanted, const std::vector<int> &needs,
                                const std::vector<size_t> &order, int room) {
    std::vector<int> widths(wanted.size());
    // No column starts narrower than its need.
    for (size_t c = 0; c < wanted.size(); ++c)
        widths[c] = std::max(wanted[c], needs[c]);
    int over = 0;
    for (int w : widths)
        over += w;
    // over is the excess beyond room. When it is zero or below, the loop gives nothing back.
    over -= room;
    for (size_t c : order) {
        if (over <= 0)
            break;
        // Each column gives up at most the amount it has above its need. Example: widths 200,150,
        // needs 100,120 and room 300 make over 50, and column 0 gives up all 50.
        const int give = std::min(over, widths[c] - needs[c]);
        widths[c] -= give;
        over -= give;
    }
    return widths;
}

uint32_t UserSwatchColor(const std::vector<TUsers> &users, const std::string &name) {
    if (!name.empty())
        for (const TUsers &u : users)
            if (u.Name == name)
                return u.Color;
    // A row with no name, or with a name matching no user, gets a white swatch.
    return 0x00FFFFFF;
}

} // namespace wd
