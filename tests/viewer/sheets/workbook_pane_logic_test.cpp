/*
 * Tests the workbook pane's logic without widgets. Opening a file puts its sheets before the
 * pane's own sheets and drops only the empty placeholder, while a failing file leaves the pane
 * unchanged. Saving picks the writer by file extension and by Excel format name, and clearing or
 * deleting sheets keeps the grid-wide settings and the placeholder. On session sheets, a typed
 * vacation word becomes day hours, and the track bar recolours the rows of a clicked user.
 * ThreeSheets and SessionSheet build fixed inputs that several tests reuse.
 */
#include "viewer/main/sheets/workbook_pane_logic.h"

#include "components/workbook_files.h"
#include "platform/files/file_utils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

// Joins a file name to the temporary directory's path with a slash; the file need not exist, so
// the missing-file cases use it too.
std::string At(const QTemporaryDir &dir, const char *name) {
    return dir.path().toStdString() + "/" + name;
}

// Builds three 4x4 sheets named A, Sheet1 and C; the middle name equals the placeholder's name, so
// the open test can tell a real Sheet1 from the placeholder.
Workbook ThreeSheets() {
    Workbook wb;
    for (const char *name : {"A", "Sheet1", "C"}) {
        WbSheet s(name, 4, 4);
        SetTextCell(s, 1, 1, std::string("in ") + name);
        SetNumberCell(s, 2, 2, 12.5);
        // The formula doubles the 12.5 above it, so once evaluated it reads 25, which the open
        // test checks.
        SetFormulaCell(s, 2, 3, "=B2*2", 1);
        wb.sheets.push_back(std::move(s));
    }
    return wb;
}

TEST(WorkbookPane, OpenAddsTheFilesSheetsInOrderAndKeepsItsOwnSheet1) {
    QTemporaryDir dir;
    Workbook file = ThreeSheets();
    PaneSaveOptions options;
    ASSERT_TRUE(SavePaneFile(file, At(dir, "t.xls"), options).ok);

    Workbook pane = NewPaneWorkbook();
    WbSheet report("Sess_1", 3, 3);
    SetTextCell(report, 1, 1, "kept");
    // The report goes in at index 1, after the placeholder at 0, so the test can see the file's
    // sheets land before it.
    InsertSheet(pane, 1, report);
    ASSERT_TRUE(OpenPaneFile(pane, At(dir, "t.xls")).ok);
    std::vector<std::string> names;
    for (const WbSheet &s : pane.sheets)
        names.push_back(s.name);
    // The file's own Sheet1 stays; the empty placeholder goes; the report sheet is not cleared.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Sheet1", "C", "Sess_1"}));
    EXPECT_EQ(pane.sheets[1].Find(1, 1)->text, "in Sheet1");
    EXPECT_EQ(pane.sheets[3].Find(1, 1)->text, "kept");
    // After a successful open the first of the file's sheets is active, and no placeholder index
    // is kept (-1).
    EXPECT_EQ(pane.active, 0);
    EXPECT_EQ(pane.placeholder, -1);
    // Grown as the open step says: used 2 rows x 3 columns give 2+1+3 rows and 3+1+3 columns.
    EXPECT_EQ(pane.sheets[0].Rows(), 6);
    EXPECT_EQ(pane.sheets[0].Cols(), 7);
    EXPECT_EQ(pane.sheets[0].fixedRows, 2);
    EXPECT_EQ(CellValueAt(pane.sheets[0], 2, 3), CellValue::Num(25));
    // Opening again adds the sheets once more, clearing nothing.
    ASSERT_TRUE(OpenPaneFile(pane, At(dir, "t.xls")).ok);
    // 7 = the 4 sheets already there plus the file's 3 again; there is no placeholder left to drop
    // this time.
    EXPECT_EQ(pane.sheets.size(), 7u);
}

TEST(WorkbookPane, BadFilesLeaveThePaneAlone) {
    QTemporaryDir dir;
    // Both files exist but hold no workbook: 4096 bytes of 'x', and an XML text that opens with an
    // entity-declaring DOCTYPE.
    WriteFileAtomic(At(dir, "junk.xls"), std::string(4096, 'x'));
    WriteFileAtomic(At(dir, "bad.xml"), "<!DOCTYPE x [<!ENTITY a \"b\">]><Sheet/>");
    struct Case {
        const char *file, *message;
    } cases[] = {
        {"junk.xls", "Unable to open file"},
        {"missing.xls", "Unable to open file"},
        {"missing.xml", "XML file not found"},
        {"bad.xml", "XMLDOM Parsing error"},
    };
    // Each case starts from a fresh pane with a marked cell, so an open that touched the pane
    // would show as a changed count or text; the missing .xls and .xml files get different
    // messages, so the extension picks the reader before the file is looked for.
    for (const Case &c : cases) {
        Workbook pane = NewPaneWorkbook();
        SetTextCell(pane.sheets[0], 1, 1, "mine");
        const PaneFileResult r = OpenPaneFile(pane, At(dir, c.file));
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.message, c.message) << c.file;
        ASSERT_EQ(pane.sheets.size(), 1u);
        EXPECT_EQ(pane.sheets[0].Find(1, 1)->text, "mine");
    }
}

TEST(WorkbookPane, SaveByExtensionAndExcelFormat) {
    QTemporaryDir dir;
    Workbook pane = ThreeSheets();
    // The third sheet, C, is made active so the single-sheet formats can be checked for writing it
    // rather than the first.
    pane.active = 2;
    struct Case {
        const char *file, *format;
        const char *startsWith;
    } cases[] = {
        {"five.xls", "Excel 5", "\xD0\xCF\x11\xE0"},
        {"ninety.xls", "Excel 97", "\xD0\xCF\x11\xE0"},
        {"third.xls", "", "\xD0\xCF\x11\xE0"}, // the empty third item saves Excel 97
        {"all.rtf", "", "{\\rtf1"},
        {"one.html", "", "<!DOCTYPE html>"},
        {"one.xml", "", "<?xml"},
    };
    for (const Case &c : cases) {
        PaneSaveOptions options{c.format, 0, false};
        ASSERT_TRUE(SavePaneFile(pane, At(dir, c.file), options).ok) << c.file;
        const std::string bytes = ReadFileBytes(At(dir, c.file)).value_or("");
        // rfind with position 0 only matches at the very start, so it returns 0 exactly when the
        // file begins with the expected bytes.
        EXPECT_EQ(bytes.rfind(c.startsWith, 0), 0u) << c.file;
    }
    // Read back, the Excel 5 file and the one saved with an empty format name both hold all three
    // sheets.
    EXPECT_EQ(OpenXlsFile(At(dir, "five.xls"))->sheets.size(), 3u);
    EXPECT_EQ(OpenXlsFile(At(dir, "third.xls"))->sheets.size(), 3u);
    // HTML and XML hold the active sheet only.
    const std::string html = *ReadFileBytes(At(dir, "one.html"));
    EXPECT_NE(html.find("in C"), std::string::npos);
    EXPECT_EQ(html.find("in A"), std::string::npos);
    // The XML export names its sheet in a name attribute, and that name must be C, the active
    // sheet.
    EXPECT_NE(ReadFileBytes(At(dir, "one.xml"))->find("name=\"C\""), std::string::npos);
    // A sheet name Excel refuses: nothing written, the sheet named.
    pane.sheets[1].name = "bad/name";
    // {} gives default save options; the refusal happens before any file is created.
    const PaneFileResult bad = SavePaneFile(pane, At(dir, "bad.xls"), {});
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("bad/name"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(At(dir, "bad.xls")));
}

TEST(WorkbookPane, ClearAndDelete) {
    Workbook pane = ThreeSheets();
    // Non-default export and print settings are set before the clear, so the test can see that
    // ClearPane leaves them alone.
    pane.html.borders = false;
    pane.print.landscape = true;
    pane.active = 1; // a real sheet named Sheet1 can be deleted
    EXPECT_TRUE(DeleteActiveSheet(pane));
    EXPECT_EQ(pane.sheets.size(), 2u);
    ClearPane(pane);
    // The export and print settings are the grid's, not its sheets'.
    EXPECT_FALSE(pane.html.borders);
    EXPECT_TRUE(pane.print.landscape);
    ASSERT_EQ(pane.sheets.size(), 1u);
    EXPECT_EQ(pane.sheets[0].name, "Sheet1");
    // A last used row of 0 means the remaining placeholder holds no cells.
    EXPECT_EQ(pane.sheets[0].LastUsedRow(), 0);
    EXPECT_FALSE(DeleteActiveSheet(pane)); // the placeholder stays
    EXPECT_EQ(pane.sheets.size(), 1u);
}

WbSheet SessionSheet() {
    WbSheet s("Sess_Week", 5, 10);
    SetTextCell(s, 1, 1, "User");
    SetTextCell(s, 2, 1, "Ann");
    SetNumberCell(s, 2, 2, 8.0);
    SetNumberCell(s, 2, 3, 7.5);
    SetFormulaCell(s, 2, 9, "=SUM(C1:H1)", 2);
    s.fixedRows = 2;
    s.At(2, 1).color = 0x00808080;
    s.At(3, 1).color = 0x00808080;
    s.At(4, 1).color = 0x00112233;
    SetTextCell(s, 3, 1, "Bob");
    Recalculate(s);
    return s;
}

TEST(WorkbookPane, VacationWordBecomesTheDayHoursWithAComment) {
    WbSheet s = SessionSheet();
    // Row 2, column 4 is empty, its row has a name in column 1, and the sheet is a Sess_ sheet;
    // each following false check drops one of these conditions.
    EXPECT_TRUE(UsesComboEditor(s, 2, 4));
    EXPECT_FALSE(UsesComboEditor(s, 2, 3)); // not empty
    EXPECT_FALSE(UsesComboEditor(s, 4, 4)); // no text in column 1
    SetTypedCell(s, 2, 4, "Vacation");
    // Finishing the edit turns the word into a number cell of 8 and keeps the word as its comment.
    CellEditDone(s, 2, 4);
    EXPECT_EQ(s.Find(2, 4)->kind, CellKind::Number);
    EXPECT_EQ(CellValueAt(s, 2, 4), CellValue::Num(8));
    EXPECT_EQ(s.Find(2, 4)->comment, "Vacation");
    EXPECT_EQ(CellValueAt(s, 2, 9), CellValue::Num(15.5)); // the week total includes the 8
    // Though no longer empty, the converted cell keeps the combo editor.
    EXPECT_TRUE(UsesComboEditor(s, 2, 4));
    WbSheet other = SessionSheet();
    other.name = "Tasks_1";
    EXPECT_FALSE(UsesComboEditor(other, 2, 4));
}

TEST(WorkbookPane, TrackBarWaitsForADataRowThenColoursItsUsersRows) {
    WbSheet s = SessionSheet();
    TrackBarState bar;
    // A move before any data row was clicked changes no colour.
    TrackBarMoved(bar, s, 140); // before any click: nothing changes
    EXPECT_EQ(s.Find(2, 1)->color, 0x00808080u);
    TrackBarCellClicked(bar, s, 1); // a fixed row is no data row
    TrackBarMoved(bar, s, 140);
    EXPECT_EQ(s.Find(2, 1)->color, 0x00808080u);
    // Resetting the state forgets the click on the fixed row, so the next click starts fresh.
    bar = {};
    TrackBarCellClicked(bar, s, 2);
    TrackBarMoved(bar, s, 140);
    // Rows 2 and 3 shared grey 0x00808080 in column 1, and at position 140 every column from 1 to
    // 9 of both rows becomes 0x00828282; row 4's own colour is untouched.
    for (int r : {2, 3})
        for (int c = 1; c < s.Cols(); ++c)
            EXPECT_EQ(s.Find(r, c)->color, 0x00828282u) << r << "," << c;
    EXPECT_EQ(s.Find(4, 1)->color, 0x00112233u);
    TrackBarMoved(bar, s, 100); // lower than before: darker by 2
    // Going from 140 to 100 takes the rows from 0x00828282 back to 0x00808080.
    EXPECT_EQ(s.Find(3, 5)->color, 0x00808080u);
}

} // namespace
} // namespace wd
