/*
 * Tests the formula engine of the workbook model: how typed formulas are parsed and shown, and
 * which texts outside the grammar are refused. It also checks how formula rows bind to the
 * fixed-row count in force when written. It evaluates operators, SUM, AVERAGE, MIN, MAX and COUNT
 * with their rules for texts and errors, cycle marking, long dependency chains, display formats,
 * sheet-name checks and the placeholder sheet. Most cases build a fresh ValuesSheet, type a
 * formula with SetTypedCell, call Recalculate and then read CellValueAt.
 */
#include "components/workbook.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// A report-like sheet: row 1 headers, values in E..K of grid rows 2..4.
WbSheet ValuesSheet(int fixedRows) {
    WbSheet s("Sess_1", 8, 14);
    // This decides how the rows of formulas typed later are read. Callers pass 1 or 2.
    s.fixedRows = fixedRows;
    for (int c = 5; c <= 11; ++c) {
        SetNumberCell(s, 2, c, c);     // 5..11: sum 56
        SetNumberCell(s, 3, c, c * 2); // sum 112
        SetNumberCell(s, 4, c, 0.5);   // sum 3.5
    }
    SetTextCell(s, 1, 5, "Mon");
    return s;
}

TEST(WorkbookFormula, ParsesAndShowsInEveryCaseAndNesting) {
    struct Case {
        const char *typed, *shown;
    } cases[] = {
        {"=SUM(E3:K3)", "=SUM(E3:K3)"},
        {"=sum(e3:k3)", "=SUM(E3:K3)"},
        {"=Sum( E3 : K3 , sUm(E2,2) )", "=SUM(E3:K3,SUM(E2,2))"},
        {"=-(E2+3)*2/-E3", "=-(E2+3)*2/-E3"},
        {"=$E$2-1.5", "=E2-1.5"},
        {"=SUM()", "=SUM()"},
        {"=1e3", "=1000"},
        {"=average(E2:K2)+Min(E2,1)*max(e3:k3)-count(E2:K4)",
         "=AVERAGE(E2:K2)+MIN(E2,1)*MAX(E3:K3)-COUNT(E2:K4)"},
    };
    // Each case gets a fresh sheet. The shown text comes back in canonical form: upper-case names,
    // no spaces or $ signs, and 1e3 written as 1000.
    for (const Case &c : cases) {
        WbSheet s = ValuesSheet(2);
        SetTypedCell(s, 5, 1, c.typed);
        EXPECT_EQ(s.Find(5, 1)->kind, CellKind::Formula) << c.typed;
        EXPECT_EQ(CellEditText(s, 5, 1), c.shown) << c.typed;
    }
}

TEST(WorkbookFormula, RefusesTextOutsideTheGrammar) {
    // In order, these are: a bare =, an unclosed call, a bare range, a trailing operator, row 0,
    // column IW, an unknown function, two references with no operator, unbalanced parentheses, a
    // malformed number, an empty range end, and a row past the limit. Each stays text when typed.
    for (const char *text : {"=", "=SUM(E3:K3", "=E3:K3", "=1+", "=A0", "=IW1", "=STDEV(A1)", "=A1 B1",
                             "=((((1)))", "=1..2", "=SUM(A1:)", "=A1000000"}) {
        EXPECT_FALSE(ParseFormula(text, 1)) << text;
        WbSheet s("S", 3, 3);
        SetTypedCell(s, 1, 1, text);
        EXPECT_EQ(s.Find(1, 1)->kind, CellKind::Text) << text;
    }
    // Nesting of 500 parentheses and a run of 300 unary minuses are both refused.
    EXPECT_FALSE(ParseFormula(std::string(500, '(') + "1" + std::string(500, ')'), 1));
    EXPECT_FALSE(ParseFormula("=" + std::string(300, '-') + "1", 1));
}

// Rows of a formula follow the fixed-row count under which it was written and never move; the
// grid shows them as its row labels, files as their own rows.
TEST(WorkbookFormula, RowsBindWhenWrittenAndShowAsTheLabels) {
    struct Case {
        int bindFixed, showFixed;
        const char *written, *shown, *file;
        double value;
    } cases[] = {
        {1, 1, "=SUM(E3:K3)", "=SUM(E3:K3)", "SUM(E3:K3)", 112},
        {1, 2, "=SUM(E3:K3)", "=SUM(E2:K2)", "SUM(E3:K3)", 112},
        {2, 2, "=SUM(E3:K3)", "=SUM(E3:K3)", "SUM(E4:K4)", 3.5},
        {2, 1, "=SUM(E2:K2)", "=SUM(E3:K3)", "SUM(E3:K3)", 112},
        {2, 2, "=E2*2", "=E2*2", "E3*2", 20},
    };
    // Case 3 is written as =SUM(E3:K3) under two fixed rows, meaning grid row 4, so its file form
    // is SUM(E4:K4) and its value is 3.5. Case 2 binds under one fixed row (grid row 3, 112) and,
    // shown under two, displays as E2:K2.
    for (const Case &c : cases) {
        WbSheet s = ValuesSheet(c.bindFixed);
        ASSERT_TRUE(SetFormulaCell(s, 6, 2, c.written, c.bindFixed));
        Recalculate(s);
        // Changing fixedRows after writing alters only how the formula is shown, never the cells
        // it reads.
        s.fixedRows = c.showFixed;
        EXPECT_EQ(CellEditText(s, 6, 2), c.shown) << c.written;
        EXPECT_EQ(FormulaText(s.Find(6, 2)->formula, 1), c.file) << c.written;
        Recalculate(s);
        EXPECT_EQ(CellValueAt(s, 6, 2), CellValue::Num(c.value)) << c.written;
        // What the grid shows is typed back to the same cells.
        SetTypedCell(s, 7, 2, CellEditText(s, 6, 2));
        // Retyping the shown text under the current fixedRows must reach the same cells, so the
        // file forms match.
        EXPECT_EQ(s.Find(7, 2)->formula.size(), s.Find(6, 2)->formula.size());
        EXPECT_EQ(FormulaText(s.Find(7, 2)->formula, 1), c.file);
    }
}

TEST(WorkbookFormula, ValuesAndErrors) {
    struct Case {
        const char *formula;
        CellValue expected;
    } cases[] = {
        {"=1+2*3", CellValue::Num(7)},
        {"=(1+2)*3", CellValue::Num(9)},
        {"=-2*-3", CellValue::Num(6)},
        {"=10/4", CellValue::Num(2.5)},
        {"=1/0", CellValue::Err("#DIV/0!")},
        {"=1/(E2-5)", CellValue::Err("#DIV/0!")},
        {"=SUM(E2:K2)", CellValue::Num(56)},
        {"=SUM(E1:K2)", CellValue::Num(56)},          // the text Mon in the range is ignored
        {"=E1+1", CellValue::Err("#VALUE!")},         // text that is no number
        {"=B1+1", CellValue::Num(3.5)},               // text "2.5" counts as the number
        {"=SUM(B1)", CellValue::Num(0)},              // a referenced text is left out of SUM
        {"=C1*2", CellValue::Num(0)},                 // an empty cell is 0
        {"=Z100+SUM(M1:IV65536)", CellValue::Num(0)}, // past the edge: empty
        {"=SUM(E2:K2,1/0)", CellValue::Err("#DIV/0!")},
        {"=SUM(E1:E2)+SUM(D1)", CellValue::Num(5)},
        {"=A1", CellValue::Txt("head")},
        {"=AVERAGE(E2:K2)", CellValue::Num(8)},    // 56 / 7
        {"=AVERAGE(E1:E2,B1)", CellValue::Num(5)}, // texts left out
        {"=AVERAGE(M1:M3)", CellValue::Err("#DIV/0!")},
        {"=MIN(E2:K3)", CellValue::Num(5)},
        {"=MAX(E2:K3,30)", CellValue::Num(30)},
        {"=MIN(M1:M3)+MAX(M1:M3)", CellValue::Num(0)},
        {"=COUNT(E1:K3)", CellValue::Num(14)}, // Mon is not counted
        {"=COUNT(E2,1/0)", CellValue::Num(1)}, // nor is an error
        {"=MAX(E2:K2,1/0)", CellValue::Err("#DIV/0!")},
    };
    // Each case uses one fixed row, so the formula's rows are grid rows. SUM(E1:E2)+SUM(D1) gives
    // 5 because the text Mon is skipped, E2 is 5 and the empty D1 adds 0.
    for (const Case &c : cases) {
        WbSheet s = ValuesSheet(1);
        // B1 is text that reads as a number, so arithmetic takes it as 2.5 while SUM and AVERAGE
        // leave it out.
        SetTextCell(s, 1, 2, "2.5");
        SetTextCell(s, 1, 1, "head");
        SetTypedCell(s, 6, 1, c.formula);
        // A formula that failed to parse would stay text and leave no formula value to compare.
        ASSERT_EQ(s.Find(6, 1)->kind, CellKind::Formula) << c.formula;
        Recalculate(s);
        EXPECT_EQ(CellValueAt(s, 6, 1), c.expected) << c.formula;
    }
}

TEST(WorkbookFormula, ErrorsCarryThroughOtherFormulas) {
    WbSheet s("S", 6, 6);
    SetTypedCell(s, 1, 1, "=1/0");
    SetTypedCell(s, 2, 1, "=A1+1");
    SetTypedCell(s, 3, 1, "=SUM(A1:A2)");
    Recalculate(s);
    // The error from A1 passes unchanged through A2's addition and A3's SUM.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(CellValueAt(s, r, 1), CellValue::Err("#DIV/0!")) << r;
    // An error shows as its own text whatever the number format.
    EXPECT_EQ(CellDisplayText(s, 3, 1, "0.00"), "#DIV/0!");
}

TEST(WorkbookFormula, CyclesAreReportedAndOthersStillCompute) {
    WbSheet s("S", 8, 4);
    SetTypedCell(s, 1, 1, "=B1+1");
    SetTypedCell(s, 1, 2, "=A1*2");
    SetTypedCell(s, 2, 1, "=A2");           // itself
    SetTypedCell(s, 3, 1, "=SUM(A1:B1)+5"); // reads a cycle
    SetTypedCell(s, 4, 1, "=SUM(C1:C3)");
    SetNumberCell(s, 1, 3, 4);
    // A1 and B1 read each other and A2 reads itself. A3 only reads the cycle yet is marked too. A4
    // sums C1 = 4 with two empty cells, so it gives 4.
    Recalculate(s);
    EXPECT_EQ(CellValueAt(s, 1, 1), CellValue::Err("#CYCLE!"));
    EXPECT_EQ(CellValueAt(s, 1, 2), CellValue::Err("#CYCLE!"));
    EXPECT_EQ(CellValueAt(s, 2, 1), CellValue::Err("#CYCLE!"));
    EXPECT_EQ(CellValueAt(s, 3, 1), CellValue::Err("#CYCLE!"));
    EXPECT_EQ(CellValueAt(s, 4, 1), CellValue::Num(4));
}

TEST(WorkbookFormula, ValuesStayStableAcrossRecalculations) {
    WbSheet s("S", 3000, 3);
    SetNumberCell(s, 1, 1, 1.25);
    // A long chain (deeper than any call stack would take) computed in order of its inputs.
    for (int r = 2; r < 3000; ++r)
        SetTypedCell(s, r, 1, "=A" + std::to_string(r - 1) + "+1");
    // A1..A2999 run from 1.25 to 2999.25 in steps of 1, so their sum is (first + last) × 2999 / 2,
    // divided here by A2999.
    SetTypedCell(s, 1, 2, "=SUM(A1:A2999)/A2999");
    // Three passes must give identical values, so nothing left from one pass may change the next.
    for (int i = 0; i < 3; ++i) {
        Recalculate(s);
        EXPECT_EQ(CellValueAt(s, 2999, 1), CellValue::Num(2999.25));
        EXPECT_DOUBLE_EQ(CellValueAt(s, 1, 2).number, (1.25 + 2999.25) * 2999 / 2 / 2999.25);
    }
}

TEST(WorkbookFormula, NumbersKeepFullValuesAndFormatsOnlyDisplay) {
    WbSheet s("S", 3, 3);
    SetTypedCell(s, 1, 1, "12.3456");
    SetTypedCell(s, 1, 2, "Vacation");
    SetTypedCell(s, 2, 1, "=A1*2");
    Recalculate(s);
    EXPECT_EQ(s.Find(1, 1)->kind, CellKind::Number);
    EXPECT_EQ(s.Find(1, 2)->kind, CellKind::Text);
    // Formats round only the display. 12.3456 shows as 12.3 under 0.0, while its edit text and the
    // value A2 doubles keep every digit (24.6912).
    EXPECT_EQ(CellDisplayText(s, 1, 1, "0.0"), "12.3");
    EXPECT_EQ(CellDisplayText(s, 2, 1, "0.00"), "24.69");
    EXPECT_EQ(CellEditText(s, 1, 1), "12.3456");
    EXPECT_EQ(CellValueAt(s, 2, 1), CellValue::Num(24.6912));
}

TEST(WorkbookFormula, SheetNames) {
    for (const char *good : {"A", "Sess_1", "Tasks_Jan 2026", "1234567890123456789012345678901", "Öl"})
        EXPECT_EQ(SheetNameProblem(good), "") << good;
    for (const char *bad : {"", "12345678901234567890123456789012", "a:b", "a/b", "a\\b", "a?", "a*", "[a]"})
        EXPECT_NE(SheetNameProblem(bad), "") << bad;
}

TEST(WorkbookModel, PlaceholderIsKnownByPositionNotName) {
    Workbook wb = NewPaneWorkbook();
    InsertSheet(wb, 0, WbSheet("Sheet1", 3, 3)); // a file's own Sheet1
    InsertSheet(wb, 0, WbSheet("A", 3, 3));
    // Two insertions in front move the placeholder's index from 0 to 2.
    EXPECT_EQ(wb.placeholder, 2);
    // Removing by that index drops the pane's sheet and leaves the file's Sheet1 at index 1.
    // FindSheet matches it regardless of case.
    RemoveSheet(wb, wb.placeholder);
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[1].name, "Sheet1");
    EXPECT_EQ(wb.placeholder, -1);
    EXPECT_EQ(FindSheet(wb, "sheet1"), 1);
}

} // namespace
} // namespace wd
