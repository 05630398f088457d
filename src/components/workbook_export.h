// Workbook text formats: RTF (every sheet), HTML (one sheet) and our XML layout of one sheet
// (docs/workbook_files.md), written with every cell text escaped; the XML read back.
#pragma once

#include "components/workbook.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

std::string WorkbookRtf(const Workbook &wb);
// Shown values, or with withFormulas the formulas with the file's row numbers and the numbers in
// full, as a spreadsheet reads them back.
std::string SheetHtml(const WbSheet &sheet, std::string_view floatFormat, bool withFormulas,
                      const HtmlExportSettings &settings = {});
// Formulas name file rows (grid row r is row r), numbers are written in full.
std::string SheetXml(const WbSheet &sheet);

struct XmlSheetResult {
    std::optional<WbSheet> sheet;
    std::string error; // empty when sheet is set
};
// Our XML layout. A DTD, entity references other than the predefined five, elements out of
// place, indexes outside the sheet or more cells than a workbook file may hold are refused.
XmlSheetResult LoadSheetXml(std::string_view bytes);

} // namespace wd
