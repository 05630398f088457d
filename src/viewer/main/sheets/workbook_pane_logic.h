// What the workbook pane's commands do to its workbook (`ShadowWorkbook`), without windows:
// opening and saving files, clearing and deleting sheets, the vacation words and the colour
// track bar.
#pragma once

#include "components/workbook.h"

#include <string>
#include <string_view>

namespace wd {

// Words of the session sheets' combo editor; a chosen word becomes the cell's comment.
inline constexpr const char *kComboWords[] = {"", "Vacation", "Holiday", "Personal"};

// Open: .xls or .xml by the file's extension. The file is read whole and checked first; on
// failure the pane is unchanged and the result is the message to show. An .xls adds its sheets
// in the file's order before the pane's own (none is cleared), each grown by one empty row and
// column per used column, with two fixed rows, and removes the pane's empty placeholder sheet.
// An .xml replaces the active sheet's cells.
struct PaneFileResult {
    bool ok = false;
    std::string caption, message; // what to show on failure
};
PaneFileResult OpenPaneFile(Workbook &pane, const std::string &path);
void AddOpenedSheets(Workbook &pane, Workbook opened);

struct PaneSaveOptions {
    std::string excelFormatName; // "Excel 5" saves Excel 5; anything else Excel 97
    int displayPrecision = 2;
    bool saveFormulas = false;
};
// Save: .xls and .rtf every sheet, .html/.htm and .xml the active sheet; written whole through
// a temporary file and a rename.
PaneFileResult SavePaneFile(Workbook &pane, const std::string &path, const PaneSaveOptions &options);

// "Clear": one empty placeholder sheet "Sheet1" is left.
void ClearPane(Workbook &pane);
// "Delete": removes the active sheet unless it is the placeholder; false when nothing changed.
bool DeleteActiveSheet(Workbook &pane);

// On a sheet whose name contains "Sess_": a combo editor when the row has a text in column 1 and
// the cell is empty, or when the cell's comment is one of the words.
bool UsesComboEditor(const WbSheet &sheet, int row, int col);
// After an edit of (row, col): one of the words becomes the number in column 2 of the row (a
// whole number) with the word as comment; then two fixed rows and a recalculation.
void CellEditDone(WbSheet &sheet, int row, int col);

// The colour track bar (1..255, rest 127).
struct TrackBarState {
    int clickedRow = 0;
    int lastPosition = 0;
    uint32_t buttonColor = 0x00FFFFFF;
};
// A click on a data row: the row the bar will colour and its colour.
void TrackBarCellClicked(TrackBarState &state, const WbSheet &sheet, int row);
// Moved to position p: darker or lighter by p / 50 than the button's colour; every row sharing
// the clicked row's column-1 colour, and the clicked row, take it across. Nothing before a click
// on a data row.
void TrackBarMoved(TrackBarState &state, WbSheet &sheet, int position);

} // namespace wd
