// Workbook files on disk: .xls in both versions, written whole through a temporary file and a
// rename, read whole and checked before anything else sees them.
#pragma once

#include "components/biff_format.h"
#include "components/workbook.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// Recomputes each sheet's formulas, checks the workbook and writes the file; on failure error
// says why (naming the sheet) and nothing is written.
bool SaveXlsFile(Workbook &wb, const std::string &path, BiffVersion version, std::string_view numberFormat,
                 std::string &error);
// nullopt when the file cannot be read or is no workbook we can read.
std::optional<Workbook> OpenXlsFile(const std::string &path);

} // namespace wd
