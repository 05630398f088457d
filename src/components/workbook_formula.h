// The workbook's formulas: numbers, A1 references and ranges, SUM, AVERAGE, MIN, MAX, COUNT,
// + - * /, unary minus and parentheses. A formula is kept as tokens in evaluation order (the order the Excel
// files use), with every reference bound to a grid cell; texts are made from the tokens on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// Sum stands for every function of ranges; the token's func says which.
enum class FormulaOp : uint8_t { Number, Ref, Area, Add, Sub, Mul, Div, Neg, Paren, Sum };
enum class FormulaFunc : uint8_t { Sum, Average, Min, Max, Count };

// A function's name and its number in Excel files; nullopt for a name or number not known.
struct FormulaFuncInfo {
    FormulaFunc func;
    const char *name;
    int excelNumber;
};
std::optional<FormulaFuncInfo> FormulaFuncNamed(std::string_view name);
std::optional<FormulaFuncInfo> FormulaFuncNumbered(int excelNumber);
FormulaFuncInfo FormulaFuncOf(FormulaFunc func);

// Grid rows and columns (row 0 and column 0 are the fixed header cells).
struct FormulaToken {
    FormulaOp op = FormulaOp::Number;
    double number = 0;                   // Number
    int row = 0, col = 0;                // Ref, Area (first corner)
    int row2 = 0, col2 = 0;              // Area (last corner)
    int args = 0;                        // Sum: number of arguments
    FormulaFunc func = FormulaFunc::Sum; // Sum: the function
};
using FormulaTokens = std::vector<FormulaToken>;

// Highest grid column and row a reference may name (column IV, row 65536).
inline constexpr int kFormulaMaxCol = 256;
inline constexpr int kFormulaMaxRow = 65536;

// Parses a formula text with or without its leading "=". A reference's row number n names grid
// row n + bindFixed - 1 (bindFixed 1: the file's numbering, where grid row r is file row r).
// Column letter A is grid column 1. nullopt on anything outside the grammar.
std::optional<FormulaTokens> ParseFormula(std::string_view text, int bindFixed);
// The formula text without "=", rows numbered as ParseFormula reads them with the same bindFixed.
// A row that would be numbered below 1 keeps its number (0 or less), which does not parse again.
std::string FormulaText(const FormulaTokens &tokens, int bindFixed);
// True when the tokens form one well-built expression (as a file may not).
bool FormulaIsSound(const FormulaTokens &tokens);

// A computed value. Errors carry their text ("#DIV/0!", "#VALUE!", "#CYCLE!").
struct CellValue {
    enum class Kind : uint8_t { Empty, Number, Text, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;
    static CellValue Num(double v) { return {Kind::Number, v, {}}; }
    static CellValue Txt(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    static CellValue Err(std::string t) { return {Kind::Error, 0, std::move(t)}; }
    bool operator==(const CellValue &) const = default;
};
inline const char *const kDivZeroError = "#DIV/0!";
inline const char *const kValueError = "#VALUE!";
inline const char *const kCycleError = "#CYCLE!";

// Evaluates the tokens over a grid of rows x cols cells; cellAt gives the value of a cell inside
// it, and cells past the grid's edge read empty.
CellValue EvaluateFormula(const FormulaTokens &tokens, int rows, int cols,
                          const std::function<CellValue(int row, int col)> &cellAt);

// The shortest text that reads back to the same double ("12.5", "1e-07").
std::string ShortestNumberText(double v);
// "A".."IV" for grid columns 1..256.
std::string ColumnLetters(int col);

} // namespace wd
