// How a sheet goes out as an HTML page and on paper. Kept with the workbook for the life of the
// viewer; the options page edits them, saving and printing read them.
#pragma once

namespace wd {

struct HtmlExportSettings {
    bool borders = true;  // cell borders in the table
    int cellPadding = 2;  // pixels
    bool heading = false; // the sheet's name as a heading above the table
};
inline constexpr int kMaxHtmlCellPadding = 20;

struct PrintSettings {
    bool landscape = false;
    bool gridLines = true;
    int marginMm = 10;
};
inline constexpr int kMaxPrintMarginMm = 50;

} // namespace wd
