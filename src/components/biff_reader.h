// Reads Excel 5 (BIFF5) and Excel 97 (BIFF8) workbooks: values, formulas of our grammar (others
// as their stored result), fills, font size, colour and bold, column widths. Every length, index
// and token is checked; damaged, encrypted or oversized input gives nullopt.
#pragma once

#include "components/workbook.h"

#include <optional>
#include <string_view>

namespace wd {

// Largest .xls file and workbook stream read, and most cells of all sheets together.
inline constexpr size_t kMaxXlsBytes = 64u << 20;
inline constexpr size_t kMaxXlsCells = 4u << 20;

// File cell (row r, column c), both from 1, lands in grid cell (r, c). Each sheet is as large as
// its last non-empty row and column (plus the header row and column); formulas read are marked
// formula-hidden and computed.
std::optional<Workbook> ReadBiffStream(std::string_view stream);
// A whole .xls file: the compound file's "Workbook" or "Book" stream.
std::optional<Workbook> ReadXlsBytes(std::string_view fileBytes);

} // namespace wd
