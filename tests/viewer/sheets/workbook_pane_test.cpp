// The workbook pane's buttons through the dialog interface, and its print-out.
#include "components/workbook_files.h"
#include "components/workbook_grid.h"
#include "platform/files/file_utils.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/sheets/workbook_pane.h"

#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace wd {
namespace {

// Gives each test its own fake clock and prompter wired into a viewer context, plus a temporary
// directory. ctx is declared after clock and prompter because members are built in declaration
// order.
struct PaneFixture {
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    QTemporaryDir dir;
    std::string Path(const char *name) const { return dir.path().toStdString() + "/" + name; }
};

// Builds one Sess_1 sheet with two fixed rows, where Ann's row holds 8, 2.5 and a SUM in column 4
// that Recalculate makes 10.5; the widget test saves it as .xls and opens it through the pane.
Workbook FormulaWorkbook() {
    Workbook wb;
    WbSheet s("Sess_1", 6, 6);
    SetTextCell(s, 1, 1, "User");
    SetTextCell(s, 2, 1, "Ann");
    SetNumberCell(s, 2, 2, 8);
    SetNumberCell(s, 2, 3, 2.5);
    SetFormulaCell(s, 2, 4, "=SUM(B1:C1)", 2);
    s.fixedRows = 2;
    Recalculate(s);
    wb.sheets.push_back(std::move(s));
    return wb;
}

TEST(WorkbookPaneWidget, ButtonsCarryTheirCaptionsAndOpenSaveGoThroughTheDialogs) {
    PaneFixture f;
    WorkbookPane pane(f.ctx, nullptr);
    for (const char *caption : {"Open Spreadsheet...", "Save Spreadsheet...", "Print Spreadsheet..."}) {
        bool found = false;
        for (QPushButton *b : pane.findChildren<QPushButton *>())
            found |= b->text() == caption;
        EXPECT_TRUE(found) << caption;
    }
    Workbook file = FormulaWorkbook();
    std::string error;
    ASSERT_TRUE(SaveXlsFile(file, f.Path("in.xls"), BiffVersion::Biff8, "0.00", error));

    // fileAnswers queues what the fake file dialog returns, and nullopt answers as a cancelled
    // dialog; after it the workbook still has only its one placeholder sheet.
    f.prompter.fileAnswers = {std::nullopt}; // cancelled: nothing happens
    pane.Button3Click();
    EXPECT_EQ(f.ctx.ShadowWorkbook.sheets.size(), 1u);
    f.prompter.fileAnswers = {f.Path("in.xls")};
    pane.Button3Click();
    // The open replaced the placeholder instead of adding a sheet beside it, so the count stays 1.
    ASSERT_EQ(f.ctx.ShadowWorkbook.sheets.size(), 1u); // the placeholder went
    EXPECT_EQ(f.ctx.ShadowWorkbook.sheets[0].name, "Sess_1");
    // The filter pairs each caption with its pattern, separated by bars.
    EXPECT_EQ(f.prompter.fileQuestions.back().filter, "Excel Files (*.xls)|*.xls|Xml Files (*.xml)|*.xml");
    EXPECT_EQ(pane.Grid()->Tabs()->tabText(0), "Sess_1");
    // The grid shows the formula as its row labels name the rows, and its value.
    const QModelIndex cell = pane.Grid()->Model()->index(1, 3);
    EXPECT_EQ(cell.data(Qt::EditRole).toString(), "=SUM(B1:C1)");
    // 8 + 2.5 = 10.5, displayed with two decimals.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), "10.50");
    // Model row 1, Ann's row, is labelled 1, matching the B1:C1 her formula names, so labels and
    // formulas count rows alike.
    EXPECT_EQ(pane.Grid()->Model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 1);

    // A typed formula and number; then a save in the chosen format.
    ASSERT_TRUE(pane.Grid()->Model()->setData(pane.Grid()->Model()->index(1, 4), "=D1*2", Qt::EditRole));
    EXPECT_EQ(pane.Grid()->Model()->index(1, 4).data().toString(), "21.00");
    // The Excel format comes from the settings when the save runs; here it is Excel 5.
    f.ctx.reg.ExcelFormatName = "Excel 5";
    f.prompter.fileAnswers = {f.Path("out.xls")};
    pane.Button4Click();
    const std::optional<Workbook> back = OpenXlsFile(f.Path("out.xls"));
    ASSERT_TRUE(back);
    // Read back from the file, the formula sits at sheet cell (2,5), and FormulaText renders it as
    // D2*2, whereas the grid showed D1*2.
    EXPECT_EQ(FormulaText(back->sheets[0].Find(2, 5)->formula, 1), "D2*2");
    EXPECT_EQ(f.prompter.fileQuestions.back().save, true);

    // A damaged file: the message, and the pane as it was.
    WriteFileAtomic(f.Path("bad.xls"), "nonsense");
    f.prompter.fileAnswers = {f.Path("bad.xls")};
    pane.Button3Click();
    // The failed open reports through the prompter under the caption Open Error, and the workbook
    // keeps its one sheet.
    ASSERT_FALSE(f.prompter.shown.empty());
    EXPECT_EQ(f.prompter.shown.back().caption, "Open Error");
    EXPECT_EQ(f.prompter.shown.back().text, "Unable to open file");
    EXPECT_EQ(f.ctx.ShadowWorkbook.sheets.size(), 1u);
}

TEST(WorkbookPaneWidget, SearchBarFollowsTheSettingAndTheFootersClose) {
    PaneFixture f;
    WorkbookPane pane(f.ctx, nullptr);
    f.ctx.reg.SearchBar = true;
    // The setting reaches the check box and footer only through ShowRegValues, so it is set first
    // and then shown.
    pane.ShowRegValues(f.ctx.reg);
    EXPECT_TRUE(pane.SearchBarBox()->isChecked());
    EXPECT_TRUE(pane.Grid()->SearchFooterShown());
    // Closing the footer unticks the box too, and KeepRegValues then writes false back into the
    // settings.
    pane.AdvWorkBookGrid1SearchFooterClose();
    EXPECT_FALSE(pane.SearchBarBox()->isChecked());
    ViewerRegValues kept;
    pane.KeepRegValues(kept);
    EXPECT_FALSE(kept.SearchBar);
}

TEST(WorkbookPaneWidget, SheetChangeEnablesFindAndReplaceOnTaskAndActivitySheets) {
    PaneFixture f;
    WorkbookPane pane(f.ctx, nullptr);
    for (const char *name : {"Tasks_Jan", "Sess_1", "Activ_Jan"})
        f.ctx.ShadowWorkbook.sheets.emplace_back(name, 3, 3);
    // Reload rebuilds the grid from the shared workbook, which now holds the placeholder followed
    // by the three new sheets.
    pane.Reload();
    // Indices 0 to 3 are the placeholder, Tasks_Jan, Sess_1 and Activ_Jan; Find and Replace is
    // enabled only on 1 and 3.
    const bool expected[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        pane.AdvGridWorkbook1SheetChange(i);
        EXPECT_EQ(pane.FindReplaceButton()->isEnabled(), expected[i]) << i;
    }
}

TEST(WorkbookPaneWidget, PrintsTwoPagesToPdf) {
    PaneFixture f;
    WorkbookPane pane(f.ctx, nullptr);
    // 90 rows: a header, then numbers and doubling formulas in rows 2 to 89, enough for two A4
    // pages.
    WbSheet s("Long", 90, 5);
    s.fixedRows = 2;
    SetTextCell(s, 1, 1, "Header");
    for (int r = 2; r < 90; ++r) {
        SetNumberCell(s, r, 1, r);
        SetFormulaCell(s, r, 2, "=A" + std::to_string(r) + "*2", 1);
    }
    Recalculate(s);
    f.ctx.ShadowWorkbook.sheets = {s};
    // The sheet list is replaced outright, so the placeholder index is cleared by hand.
    f.ctx.ShadowWorkbook.placeholder = -1;
    pane.Reload();
    const std::string pdf = f.Path("print.pdf");
    int pages = 0;
    // askPrint receives the printer before printing; this one sends the output to an A4 PDF file
    // and returns true to go on.
    pane.askPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    };
    pane.Button9Click();
    const std::string bytes = ReadFileBytes(pdf).value_or("");
    // Each page object carries /Type /Page, and the page tree's /Type /Pages shares that prefix,
    // so matches followed by s are not counted.
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
}

// The print dialog opens on the workbook's print settings: orientation and margins (a margin
// beyond the bound is cut to it).
TEST(WorkbookPaneWidget, PrintDialogStartsFromThePrintSettings) {
    struct Case {
        PrintSettings settings;
        QPageLayout::Orientation orientation;
        double margin;
    };
    // The first PrintSettings field chooses landscape and the third is the margin in millimetres;
    // 500 is cut to kMaxPrintMarginMm and -3 to 0.
    for (const Case &c : std::vector<Case>{{{false, true, 10}, QPageLayout::Portrait, 10},
                                           {{true, false, 25}, QPageLayout::Landscape, 25},
                                           {{true, true, 500}, QPageLayout::Landscape, kMaxPrintMarginMm},
                                           {{false, true, -3}, QPageLayout::Portrait, 0}}) {
        PaneFixture f;
        WorkbookPane pane(f.ctx, nullptr);
        f.ctx.ShadowWorkbook.print = c.settings;
        QPageLayout seen;
        pane.askPrint = [&](QPrinter &printer) {
            seen = printer.pageLayout();
            // Returning false stops the print once the layout has been recorded, so nothing is
            // printed.
            return false;
        };
        pane.Button9Click();
        EXPECT_EQ(seen.orientation(), c.orientation) << c.settings.marginMm;
        EXPECT_NEAR(seen.margins(QPageLayout::Millimeter).left(), c.margin, 0.01) << c.settings.marginMm;
        EXPECT_NEAR(seen.margins(QPageLayout::Millimeter).bottom(), c.margin, 0.01) << c.settings.marginMm;
    }
}

// Rows count from 1, and the first header rows repeat on each page. Worked case: 100 / 10 = 10
// rows per page, so 1 header row plus 9 data rows gives 2-10, 11-19 and 20-20. With a page 15
// high, only one data row fits after the header, and 0 rows give no page.
TEST(PrintPages, RowsSplitWithTheHeaderOnEveryPage) {
    struct Case {
        int rows, rowHeight, pageHeight, header;
        std::vector<std::pair<int, int>> pages;
    } cases[] = {
        {10, 10, 100, 1, {{2, 10}}},
        {20, 10, 100, 1, {{2, 10}, {11, 19}, {20, 20}}},
        {5, 10, 15, 1, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {3, 10, 100, 0, {{1, 3}}},
        {0, 10, 100, 1, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, int>> got;
        for (const PrintPage &p : PrintPageRows(c.rows, c.rowHeight, c.pageHeight, c.header))
            got.push_back({p.firstRow, p.lastRow});
        EXPECT_EQ(got, c.pages) << c.rows << " " << c.pageHeight;
    }
}

// After the repeated columns, the rest of the page width is filled left to right. With A at 50 on
// a 140 page, 90 remains: 40+40 fits but a third 40 does not, so the bands are 2-3 and 4-5. A
// column of 150 is too wide to repeat and becomes its own band, and a column wider than the rest
// still makes one band. With only the repeated column there is a single empty band, 2-1.
TEST(PrintPages, ColumnsBeyondThePageGoToFurtherBandsAfterTheRepeatedOnes) {
    struct Case {
        std::vector<int> widths; // from column 1
        int pageWidth, repeat;
        std::vector<std::pair<int, int>> bands;
    } cases[] = {
        {{50, 20, 20}, 200, 1, {{2, 3}}},                 // all on one page
        {{50, 40, 40, 40, 40}, 140, 1, {{2, 3}, {4, 5}}}, // A repeated on both
        {{50, 100, 40}, 140, 1, {{2, 2}, {3, 3}}},        // a wide column alone
        {{50, 200, 40}, 140, 1, {{2, 2}, {3, 3}}},        // wider than the page: still one band
        {{150, 40, 40}, 140, 1, {{1, 1}, {2, 3}}},        // A too wide to repeat
        {{50}, 140, 1, {{2, 1}}},                         // only the repeated column
        {{40, 40, 40}, 80, 0, {{1, 2}, {3, 3}}},
        {{}, 80, 1, {}},
    };
    for (const Case &c : cases) {
        // Column 0 gets width 0, so the case widths line up with columns 1 onward.
        std::vector<int> widths = {0};
        widths.insert(widths.end(), c.widths.begin(), c.widths.end());
        std::vector<std::pair<int, int>> got;
        for (const PrintBand &b : PrintColumnBands(widths, c.pageWidth, c.repeat))
            got.push_back({b.firstCol, b.lastCol});
        EXPECT_EQ(got, c.bands) << c.widths.size() << " " << c.pageWidth;
    }
}

} // namespace
} // namespace wd
