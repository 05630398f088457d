/*
 * Builds the sample workbook shared by the export tests. Sheet A holds texts, numbers, a comment,
 * formulas bound under one or two fixed rows, and cell looks. Sheet B has a non-ASCII name,
 * non-ASCII text and tiny and large numbers, plus two more texts when wide is set. Sheet C squares
 * a number. Sheets with formulas are recalculated before being moved in, and placeholder is -1, so
 * no sheet counts as the pane's placeholder.
 */
#include "workbook_sample.h"

namespace wd {

std::string LongSampleText() {
    std::string s;
    // Appends numbered lines until the text reaches 9000 bytes, passing 8,224.
    for (int i = 0; s.size() < 9000; ++i)
        s += "Zeile " + std::to_string(i) + " \xC3\xBC" + "ber; ";
    return s;
}

Workbook SampleWorkbook(bool wide) {
    Workbook wb;
    WbSheet a("A", 8, 8);
    a.fixedRows = 2;
    SetTextCell(a, 1, 1, "Name");
    SetTextCell(a, 1, 2, "Mon");
    SetTextCell(a, 1, 3, "Tue");
    SetTextCell(a, 1, 4, "Week");
    SetTextCell(a, 2, 1, "Ann");
    SetNumberCell(a, 2, 2, 12.5);
    SetNumberCell(a, 2, 3, 1.0 / 3);
    SetTextCell(a, 3, 1, "Bob");
    SetNumberCell(a, 3, 2, -4);
    SetTextCell(a, 3, 3, "Vacation");
    a.At(3, 3).comment = "Vacation";
    // Written as report builders do, under two fixed rows: grid rows 2 and 3.
    SetFormulaCell(a, 2, 4, "=SUM(B1:C1)", 2);
    SetFormulaCell(a, 3, 4, "=SUM(b2:C2)*2-(1+B2)/4", 2);
    SetFormulaCell(a, 4, 4, "=B2/(B3-B3)", 1);
    SetFormulaCell(a, 5, 4, "=A2+1", 1);
    SetFormulaCell(a, 6, 4, "=-D2", 1);
    a.At(2, 1).color = 0x00FFCC99;
    a.At(2, 1).bold = true;
    a.At(2, 1).fontSize = 14;
    a.At(3, 1).fontColor = 0x000000FF;
    Recalculate(a);
    wb.sheets.push_back(std::move(a));

    WbSheet b("B\xC3\xA9 \xE2\x82\xAC", 4, 4);
    SetTextCell(b, 1, 1, "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D");
    SetNumberCell(b, 2, 2, 1e-7);
    SetNumberCell(b, 3, 3, 123456789.125);
    if (wide) {
        SetTextCell(b, 1, 2, "\xCE\xA9mega \xE4\xB8\xAD");
        SetTextCell(b, 2, 1, LongSampleText());
    }
    wb.sheets.push_back(std::move(b));

    WbSheet c("C", 3, 3);
    SetNumberCell(c, 1, 1, 7);
    SetFormulaCell(c, 2, 1, "=A1*A1", 1);
    Recalculate(c);
    wb.sheets.push_back(std::move(c));
    wb.placeholder = -1;
    return wb;
}

} // namespace wd
