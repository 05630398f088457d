// The file summary grid's layout rules: the figure labels below it line up with its columns, and
// its first column shows each row's user colour.
#pragma once

#include "viewer/main/core/users.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wd {

// Left edges of the five label columns (edit, total, percent, average edit, average total) from
// the widths of the grid's columns 0 to 5.
std::array<int, 5> SummaryLabelLefts(const std::array<int, 6> &columnWidths);

struct LabelBox {
    int left = 0, width = 0;
    bool operator==(const LabelBox &) const = default;
};

// The label columns inside a panel room pixels wide: at lefts (the last lastWidth wide) while
// every text ends inside; otherwise those at the right are pulled left as far as their texts
// (needs: the widest text of each column and its gap) ask, never into the text before them nor
// left of the first column; when even that is too wide, the columns of short texts keep their
// need and the others share the rest equally. A box narrower than its need elides its texts.
std::array<LabelBox, 5> FitSummaryLabels(const std::array<int, 5> &lefts, int lastWidth,
                                         const std::array<int, 5> &needs, int room);

// The width of the "User" column in a viewport room pixels wide beside the other columns (others
// pixels together): the user's own width while everything fits, else narrower, down to need (its
// header, its names and the titles under it), so the columns at the right come into view; never
// below need, so a long name stays whole and the grid scrolls instead.
int FitUserColumn(int userWidth, int need, int others, int room);

// Column widths in a viewport room pixels wide: the wanted widths while they fit; otherwise the
// columns give way one after another in order (each down to its need) until they fit, and no
// column goes below its need, so the grid scrolls sideways only when even the needs do not fit.
std::vector<int> GiveWayInOrder(const std::vector<int> &wanted, const std::vector<int> &needs,
                                const std::vector<size_t> &order, int room);

// The colour of the swatch beside a row whose user cell reads name: the first user of the table
// with that exact, non-empty name; white ($00FFFFFF) when there is none.
uint32_t UserSwatchColor(const std::vector<TUsers> &users, const std::string &name);

} // namespace wd
