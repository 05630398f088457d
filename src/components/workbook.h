// The workbook model behind the workbook pane: sheets as tabs, each a grid of typed cells (text,
// number, formula) with colour, font, alignment and comment. Row 0 and column 0 are the fixed
// header cells; the first fixedRows rows do not scroll.
#pragma once

#include "components/sheet_output_settings.h"

#include "components/workbook_formula.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

enum class CellKind : uint8_t { Empty, Text, Number, Formula };
enum class CellAlign : uint8_t { Default, Left, Center, Right };

// Colours are $00BBGGRR; kNoCellColor leaves the grid's own colour.
inline constexpr uint32_t kNoCellColor = 0xFFFFFFFFu;

struct WbCell {
    CellKind kind = CellKind::Empty;
    std::string text;      // Text
    double number = 0;     // Number: the full value; formats only display it
    FormulaTokens formula; // Formula, bound to grid cells
    CellValue value;       // Formula: the result of the last recalculation
    bool formulaHidden = false;
    uint32_t color = kNoCellColor;
    uint32_t fontColor = kNoCellColor;
    int fontSize = 0; // points; 0 is the grid's own
    bool bold = false;
    CellAlign align = CellAlign::Default;
    std::string comment;
};

class WbSheet {
public:
    WbSheet() = default;
    WbSheet(std::string name, int rows, int cols);

    std::string name;
    int fixedRows = 1;
    std::vector<int> colWidths; // characters per grid column; 0 is the default width

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // Keeps the cells that stay inside.
    void Resize(int rows, int cols);
    void AppendRow() { Resize(rows_ + 1, cols_); }
    void AppendColumn() { Resize(rows_, cols_ + 1); }
    void Clear(); // every cell emptied, size kept
    // Cells inside the grid; At grows the grid to reach the cell.
    WbCell &At(int row, int col);
    const WbCell *Find(int row, int col) const;
    // Last row and column (from 1) holding a non-empty cell; 0 when none.
    int LastUsedRow() const;
    int LastUsedCol() const;

private:
    int rows_ = 0, cols_ = 0;
    std::vector<WbCell> cells_; // row after row
};

struct Workbook {
    std::vector<WbSheet> sheets;
    int active = 0;
    // The pane's empty placeholder sheet, known by which sheet it is (not by its name); -1: none.
    int placeholder = -1;
    std::string floatFormat = "0.00";
    HtmlExportSettings html;
    PrintSettings print;

    WbSheet &Active() { return sheets.at(active); }
    const WbSheet &Active() const { return sheets.at(active); }
};

// The pane's starting state: one empty placeholder sheet "Sheet1".
Workbook NewPaneWorkbook(int rows = 11, int cols = 6);
// Inserts a sheet at index and keeps the active and placeholder indexes on their sheets.
void InsertSheet(Workbook &wb, int index, WbSheet sheet);
void RemoveSheet(Workbook &wb, int index);
int FindSheet(const Workbook &wb, std::string_view name); // ignoring case; -1 when none

// "0.0" for precision 0 and 1, "0.00" for 2, "0.000" for 3.
std::string NumberFormatForPrecision(int precision);

void SetTextCell(WbSheet &sheet, int row, int col, std::string text);
void SetNumberCell(WbSheet &sheet, int row, int col, double number);
// Row numbers in text name grid rows under bindFixed fixed rows (see ParseFormula). False, and
// the cell unchanged, when the text is not a formula of the grammar.
bool SetFormulaCell(WbSheet &sheet, int row, int col, std::string_view text, int bindFixed);
// What the user typed: "=..." is a formula (under the sheet's fixed rows; one outside the grammar
// stays text), a number is a number cell, anything else text; an empty text empties the cell.
void SetTypedCell(WbSheet &sheet, int row, int col, std::string_view typed);

// The cell's value: a number, a text, a formula's result, or empty.
CellValue CellValueAt(const WbSheet &sheet, int row, int col);
// Shown text: numbers and numeric results in floatFormat, errors as their text.
std::string CellDisplayText(const WbSheet &sheet, int row, int col, std::string_view floatFormat);
// Text for the editor: "=" and the formula with rows numbered as the grid labels them
// (grid row r is r - fixedRows + 1), the number in full, or the text.
std::string CellEditText(const WbSheet &sheet, int row, int col);

// Characters the cell shows in numberFormat; numbers are measured without formatting them, which
// would cost more than the rest of a save.
int CellShownWidth(const WbSheet &sheet, int row, int col, std::string_view numberFormat);
// Each column as wide as its widest shown cell plus extraChars.
void AutoSizeColumns(WbSheet &sheet, std::string_view numberFormat, int extraChars);

// Computes every formula of the sheet; formulas that depend on themselves get the cycle error.
void Recalculate(WbSheet &sheet);

// Empty when the name can be written to a workbook file: 1 to 31 characters, none of : \ / ? * [ ].
std::string SheetNameProblem(std::string_view name);

} // namespace wd
