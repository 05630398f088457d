// Writes a workbook as the workbook stream of an Excel 5 (BIFF5, code page 1252) or Excel 97
// (BIFF8, shared strings) file: values, formulas with their results, number format, the
// formula-hidden flag, cell looks and column widths. Empty cells are not written.
#pragma once

#include "components/biff_format.h"
#include "components/workbook.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// "Book" for Excel 5, "Workbook" for Excel 97.
std::string XlsStreamName(BiffVersion version);
// Empty when the workbook can be written in that version; else what stops it, naming the sheet:
// sheet names (1 to 31 characters, none of : \ / ? * [ ], unique ignoring case; for Excel 5 after
// the code-page conversion), at most 256 columns and 16,384 (Excel 5) or 65,536 rows up to the
// last non-empty cell, formulas that fit the file.
std::string CheckWorkbookForXls(const Workbook &wb, BiffVersion version);
// The stream's bytes; nullopt when the check above fails. Numbers and formulas carry numberFormat.
std::optional<std::string> BiffWorkbookStream(const Workbook &wb, BiffVersion version,
                                              std::string_view numberFormat);

} // namespace wd
