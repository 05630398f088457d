/*
 * Keeps a sheet's cells row-major in one vector of rows_ x cols_. At grows the sheet on demand,
 * while Find only reads within bounds. Free functions fill cells by kind, give their display and
 * edit text, size columns and recalculate formulas in dependency order with cycle detection.
 * InsertSheet and RemoveSheet keep a workbook's active and placeholder indexes in step with its
 * sheets. LastUsedRow, LastUsedCol and AutoSizeColumns look only at rows and columns from 1 on.
 */
#include "components/workbook.h"

#include "platform/text/format.h"
#include "platform/text/text.h"

#include <algorithm>
#include <cmath>

namespace wd {

WbSheet::WbSheet(std::string sheetName, int rows, int cols) : name(std::move(sheetName)) {
    Resize(rows, cols);
}

void WbSheet::Resize(int rows, int cols) {
    // Negative sizes become 0. With an unchanged column count the row-major layout holds, so a
    // plain resize drops or appends whole rows.
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (cols == cols_) {
        cells_.resize(static_cast<size_t>(rows) * cols);
    } else {
        std::vector<WbCell> next(static_cast<size_t>(rows) * cols);
        // A new column count changes the stride, so cells are moved one by one. For example, going
        // from 3 x 2 to 3 x 4 moves cell (1, 1) from slot 3 to slot 5.
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c)
                next[static_cast<size_t>(r) * cols + c] =
                    std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
        cells_ = std::move(next);
    }
    rows_ = rows;
    cols_ = cols;
    // New columns get width 0.
    colWidths.resize(cols, 0);
}

void WbSheet::Clear() {
    // Clear keeps the size and the column widths.
    for (WbCell &c : cells_)
        c = WbCell{};
}

WbCell &WbSheet::At(int row, int col) {
    // Growing keeps every existing cell; At(5, 2) on a 3 x 3 sheet makes it 6 x 3. Growth can
    // reallocate, so a reference from an earlier At may no longer be valid.
    if (row >= rows_ || col >= cols_)
        Resize(std::max(rows_, row + 1), std::max(cols_, col + 1));
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

const WbCell *WbSheet::Find(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return nullptr;
    return &cells_[static_cast<size_t>(row) * cols_ + col];
}

int WbSheet::LastUsedRow() const {
    // Scans from the bottom and skips row 0 and column 0. The result is 0 when no cell beyond them
    // is used.
    for (int r = rows_ - 1; r >= 1; --r)
        for (int c = 1; c < cols_; ++c)
            if (cells_[static_cast<size_t>(r) * cols_ + c].kind != CellKind::Empty)
                return r;
    return 0;
}

int WbSheet::LastUsedCol() const {
    int last = 0;
    for (int r = 1; r < rows_; ++r)
        for (int c = cols_ - 1; c > last; --c)
            if (cells_[static_cast<size_t>(r) * cols_ + c].kind != CellKind::Empty) {
                last = c;
                break;
            }
    return last;
}

Workbook NewPaneWorkbook(int rows, int cols) {
    Workbook wb;
    wb.sheets.emplace_back("Sheet1", rows, cols);
    wb.placeholder = 0;
    return wb;
}

void InsertSheet(Workbook &wb, int index, WbSheet sheet) {
    index = std::clamp(index, 0, static_cast<int>(wb.sheets.size()));
    wb.sheets.insert(wb.sheets.begin() + index, std::move(sheet));
    // The active index moves up when a sheet lands at or before it, except for the first sheet of
    // an empty workbook. For example, active 2 with an insert at 1 becomes 3.
    if (wb.active >= index && wb.sheets.size() > 1)
        ++wb.active;
    // A placeholder of -1 stays -1, since index is at least 0.
    if (wb.placeholder >= index)
        ++wb.placeholder;
}

void RemoveSheet(Workbook &wb, int index) {
    if (index < 0 || index >= static_cast<int>(wb.sheets.size()))
        return;
    wb.sheets.erase(wb.sheets.begin() + index);
    // Removing the placeholder sheet sets the placeholder to -1.
    if (wb.placeholder == index)
        wb.placeholder = -1;
    else if (wb.placeholder > index)
        --wb.placeholder;
    // The active index drops by one when a sheet before it goes or when it falls off the end. For
    // example, with 3 sheets and active 2, removing sheet 2 makes active 1.
    if (wb.active > index || wb.active >= static_cast<int>(wb.sheets.size()))
        wb.active = std::max(0, wb.active - 1);
}

int FindSheet(const Workbook &wb, std::string_view name) {
    // Returns the first case-insensitive match, or -1.
    for (size_t i = 0; i < wb.sheets.size(); ++i)
        if (SameText(wb.sheets[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::string NumberFormatForPrecision(int precision) {
    if (precision == 3)
        return "0.000";
    if (precision == 2)
        return "0.00";
    // Any other precision, such as 0 or 5, gives one decimal.
    return "0.0";
}

namespace {
// Keeps the cell's look; replaces what it holds.
WbCell &Refill(WbSheet &sheet, int row, int col, CellKind kind) {
    // At may grow the sheet. Only the content fields are reset; the rest of the cell is left as it
    // was.
    WbCell &cell = sheet.At(row, col);
    cell.kind = kind;
    cell.text.clear();
    cell.number = 0;
    cell.formula.clear();
    cell.value = {};
    return cell;
}

} // namespace

void SetTextCell(WbSheet &sheet, int row, int col, std::string text) {
    if (text.empty()) {
        // Empty text leaves an Empty cell, not an empty Text cell.
        Refill(sheet, row, col, CellKind::Empty);
        return;
    }
    Refill(sheet, row, col, CellKind::Text).text = std::move(text);
}

void SetNumberCell(WbSheet &sheet, int row, int col, double number) {
    Refill(sheet, row, col, CellKind::Number).number = number;
}

bool SetFormulaCell(WbSheet &sheet, int row, int col, std::string_view text, int bindFixed) {
    std::optional<FormulaTokens> tokens = ParseFormula(text, bindFixed);
    if (!tokens)
        return false;
    Refill(sheet, row, col, CellKind::Formula).formula = std::move(*tokens);
    return true;
}

void SetTypedCell(WbSheet &sheet, int row, int col, std::string_view typed) {
    // Input starting with '=' that fails to parse falls through to the number and text cases.
    if (!typed.empty() && typed.front() == '=' && SetFormulaCell(sheet, row, col, typed, sheet.fixedRows))
        return;
    // Input that is blank after trimming is never a number, so whitespace is stored as text.
    if (const std::optional<double> d = ParseFloat(typed); d && !Trim(typed).empty()) {
        SetNumberCell(sheet, row, col, *d);
        return;
    }
    SetTextCell(sheet, row, col, std::string(typed));
}

CellValue CellValueAt(const WbSheet &sheet, int row, int col) {
    const WbCell *cell = sheet.Find(row, col);
    if (!cell)
        return {};
    switch (cell->kind) {
    case CellKind::Text:
        return CellValue::Txt(cell->text);
    case CellKind::Number:
        return CellValue::Num(cell->number);
    case CellKind::Formula:
        // Formula cells return the value from the last Recalculate; nothing is evaluated here.
        return cell->value;
    default:
        return {};
    }
}

std::string CellDisplayText(const WbSheet &sheet, int row, int col, std::string_view floatFormat) {
    const CellValue v = CellValueAt(sheet, row, col);
    switch (v.kind) {
    case CellValue::Kind::Number:
        return FormatFloat(floatFormat, v.number);
    case CellValue::Kind::Empty:
        return {};
    default:
        return v.text;
    }
}

int CellShownWidth(const WbSheet &sheet, int row, int col, std::string_view numberFormat) {
    const CellValue v = CellValueAt(sheet, row, col);
    if (v.kind != CellValue::Kind::Number)
        return static_cast<int>(std::count_if(v.text.begin(), v.text.end(), [](char ch) {
            return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        }));
    double whole = std::fabs(v.number);
    int digits = 1;
    // The cap of 309 digits covers the largest double and stops the loop for infinity.
    while (whole >= 10 && digits < 309) {
        whole /= 10;
        ++digits;
    }
    const size_t point = numberFormat.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(numberFormat.size() - point);
    // For example, -1234.5 with "0.00" gives 4 digits, 3 for the point and two decimals, and 1 for
    // the sign: 8, the length of "-1234.50".
    return digits + decimals + (v.number < 0 ? 1 : 0);
}

void AutoSizeColumns(WbSheet &sheet, std::string_view numberFormat, int extraChars) {
    // Widths restart at 0, and row 0 and column 0 are never measured.
    sheet.colWidths.assign(static_cast<size_t>(sheet.Cols()), 0);
    for (int r = 1; r < sheet.Rows(); ++r)
        for (int c = 1; c < sheet.Cols(); ++c)
            if (sheet.Find(r, c)->kind != CellKind::Empty)
                sheet.colWidths[static_cast<size_t>(c)] =
                    std::max(sheet.colWidths[static_cast<size_t>(c)],
                             CellShownWidth(sheet, r, c, numberFormat) + extraChars);
}

std::string CellEditText(const WbSheet &sheet, int row, int col) {
    const WbCell *cell = sheet.Find(row, col);
    if (!cell)
        return {};
    switch (cell->kind) {
    case CellKind::Text:
        return cell->text;
    case CellKind::Number:
        return ShortestNumberText(cell->number);
    case CellKind::Formula:
        // The '=' prefix lets SetTypedCell parse the text again with the same fixedRows.
        return "=" + FormulaText(cell->formula, sheet.fixedRows);
    default:
        return {};
    }
}

void Recalculate(WbSheet &sheet) {
    const int rows = sheet.Rows(), cols = sheet.Cols();
    auto index = [cols](int r, int c) { return static_cast<size_t>(r) * cols + c; };
    // Formula cells that a formula reads, found once per cell.
    auto formulaInputs = [&](const WbCell &cell) {
        std::vector<size_t> in;
        for (const FormulaToken &t : cell.formula) {
            if (t.op != FormulaOp::Ref && t.op != FormulaOp::Area)
                continue;
            // References are clipped to the sheet, so a range past the edge reads only the cells
            // that exist.
            const int r2 = std::min(t.op == FormulaOp::Ref ? t.row : t.row2, rows - 1);
            const int c2 = std::min(t.op == FormulaOp::Ref ? t.col : t.col2, cols - 1);
            for (int r = t.row; r <= r2; ++r)
                for (int c = t.col; c <= c2; ++c)
                    if (sheet.Find(r, c)->kind == CellKind::Formula)
                        in.push_back(index(r, c));
        }
        return in;
    };
    // Depth-first over the formulas with an explicit stack: a cell is computed after its inputs;
    // meeting a cell still on the stack is a cycle.
    enum : uint8_t { Unseen, Open, Done };
    std::vector<uint8_t> state(static_cast<size_t>(rows) * cols, Unseen);
    std::vector<char> inCycle(state.size(), 0);
    auto cellAt = [&](int r, int c) -> CellValue {
        // Cycle members read as an error, so a formula reading one gets that error too.
        if (inCycle[index(r, c)])
            return CellValue::Err(kCycleError);
        return CellValueAt(sheet, r, c);
    };
    struct Frame {
        size_t cell;
        std::vector<size_t> inputs;
        size_t next = 0;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Each formula cell not yet reached starts a new depth-first walk.
            if (sheet.Find(r, c)->kind != CellKind::Formula || state[index(r, c)] != Unseen)
                continue;
            std::vector<Frame> stack;
            state[index(r, c)] = Open;
            stack.push_back({index(r, c), formulaInputs(*sheet.Find(r, c))});
            while (!stack.empty()) {
                // f is fetched again on every pass because push_back may move the frames.
                Frame &f = stack.back();
                if (f.next < f.inputs.size()) {
                    const size_t in = f.inputs[f.next++];
                    // For example, with A1 reading B1 and B1 reading A1, B1 finds A1 still open,
                    // and both are marked.
                    if (state[in] == Open) {
                        // Every cell on the stack from that one up is part of the cycle.
                        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                            inCycle[it->cell] = 1;
                            if (it->cell == in)
                                break;
                        }
                    } else if (state[in] == Unseen) {
                        state[in] = Open;
                        const WbCell *cell =
                            sheet.Find(static_cast<int>(in / cols), static_cast<int>(in % cols));
                        stack.push_back({in, formulaInputs(*cell)});
                    }
                    continue;
                }
                const int fr = static_cast<int>(f.cell / cols), fc = static_cast<int>(f.cell % cols);
                WbCell &cell = sheet.At(fr, fc);
                // A cell is evaluated only after all its inputs have been popped, so cellAt sees
                // their fresh values.
                cell.value = inCycle[f.cell] ? CellValue::Err(kCycleError)
                                             : EvaluateFormula(cell.formula, rows, cols, cellAt);
                state[f.cell] = Done;
                stack.pop_back();
            }
        }
}

std::string SheetNameProblem(std::string_view name) {
    size_t chars = 0;
    // Counts UTF-8 code points, so the limit of 31 is in characters, not bytes.
    for (unsigned char ch : name)
        if ((ch & 0xC0) != 0x80)
            ++chars;
    if (chars < 1 || chars > 31)
        return "A sheet name must have 1 to 31 characters";
    if (name.find_first_of(":\\/?*[]") != std::string_view::npos)
        return "A sheet name must not contain any of : \\ / ? * [ ]";
    return {};
}

} // namespace wd
