// Files written by other programs open with their values and formulas.
#include "components/workbook_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

// Resolves a fixture under the directory named by WENDRAKE_SOURCE_DIR, whatever the working
// directory is.
std::string Fixture(const char *name) {
    return (std::filesystem::path(WENDRAKE_SOURCE_DIR) / "tests/fixtures/xls" / name).string();
}

// A formula cell renders as its edit text, an arrow and its value under 0.000, so one string
// checks both the parsed formula and the result. Any other cell gives only its shown text.
std::string Shown(const WbSheet &s, int r, int c) {
    const WbCell *cell = s.Find(r, c);
    if (cell && cell->kind == CellKind::Formula)
        return CellEditText(s, r, c) + " -> " + CellDisplayText(s, r, c, "0.000");
    return CellDisplayText(s, r, c, "0.000");
}

TEST(XlsFixtures, SsconvertExcel95And97) {
    for (const char *name : {"ssconvert_excel95.xls", "ssconvert_excel97.xls"}) {
        const std::optional<Workbook> wb = OpenXlsFile(Fixture(name));
        ASSERT_TRUE(wb) << name;
        ASSERT_EQ(wb->sheets.size(), 1u);
        const WbSheet &s = wb->sheets[0];
        struct Cell {
            int r, c;
            const char *shown;
        } cells[] = {
            {1, 1, "Item"},
            {2, 2, "2.500"},
            {2, 4, "=SUM(B2:C2) -> 5.500"},
            {3, 4, "=B3*2-C3/4 -> 2.750"},
            {4, 1,
             "\xC3\x9C"
             "bersicht"},
            {4, 4, "=(B2+B3)/(C4-5) -> #DIV/0!"},
            {5, 2, "x"},
            {5, 4, "=SUM(B2:C4) -> 10.750"},
        };
        for (const Cell &c : cells)
            EXPECT_EQ(Shown(s, c.r, c.c), c.shown) << name << " " << c.r << "," << c.c;
        // The hidden flag of D2's formula survives opening.
        EXPECT_TRUE(s.Find(2, 4)->formulaHidden);
    }
}

TEST(XlsFixtures, XlwtExcel97WithLooks) {
    const std::optional<Workbook> wb = OpenXlsFile(Fixture("xlwt_excel97.xls"));
    ASSERT_TRUE(wb);
    ASSERT_EQ(wb->sheets.size(), 2u);
    EXPECT_EQ(wb->sheets[0].name, "Tasks_Jan");
    EXPECT_EQ(wb->sheets[1].name, "Sheet1");
    const WbSheet &s = wb->sheets[0];
    EXPECT_EQ(Shown(s, 2, 4), "=SUM(B2:C2) -> 6.500");
    // The value is -617283.4375, rounded to three places.
    EXPECT_EQ(Shown(s, 3, 4), "=(B3+C3)*2/-4 -> -617283.438");
    EXPECT_EQ(Shown(s, 4, 4), "=B2/0 -> #DIV/0!");
    // AVERAGE is outside our formulas: the cell takes its stored result, which xlwt leaves empty.
    EXPECT_EQ(s.Find(5, 4)->kind, CellKind::Empty);
    EXPECT_EQ(Shown(s, 3, 1), "Caf\xC3\xA9 \xCE\xA9");
    EXPECT_EQ(Shown(s, 3, 2), "1234567.000");
    // Looks: a fill (black shows white), bold, 14 points, red.
    EXPECT_EQ(s.Find(1, 1)->bold, true);
    EXPECT_EQ(s.Find(1, 1)->fontSize, 14);
    EXPECT_EQ(s.Find(1, 1)->fontColor, 0x000000FFu);
    EXPECT_NE(s.Find(1, 1)->color, kNoCellColor);
    EXPECT_EQ(s.Find(2, 1)->color, 0x00FFFFFFu);
    // Cells without a fill hold kNoCellColor.
    EXPECT_EQ(s.Find(1, 2)->color, kNoCellColor);
    EXPECT_FALSE(s.Find(1, 2)->bold);
}

} // namespace
} // namespace wd
