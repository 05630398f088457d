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

// The colour of the swatch beside a row whose user cell reads name: the first user of the table
// with that exact, non-empty name; white ($00FFFFFF) when there is none.
uint32_t UserSwatchColor(const std::vector<TUsers> &users, const std::string &name);

} // namespace wd
