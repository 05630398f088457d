// Reading a built sheet's cells in tests: a number (expected to be one) or a text.
#pragma once

#include "components/workbook.h"

#include <gtest/gtest.h>

#include <string>

namespace wd::test {

inline double Num(const WbSheet &s, int row, int col) {
    const CellValue v = CellValueAt(s, row, col);
    EXPECT_EQ(v.kind, CellValue::Kind::Number) << "row " << row << " col " << col << " " << v.text;
    return v.number;
}

inline std::string Text(const WbSheet &s, int row, int col) {
    return CellValueAt(s, row, col).text;
}

} // namespace wd::test
