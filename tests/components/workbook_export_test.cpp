/*
 * Checks the export routines on the sample workbook. SheetHtml escapes cell text and shows either
 * computed values or formula text, and it follows HtmlExportSettings. WorkbookRtf holds every
 * sheet with balanced groups and only ASCII bytes. SheetXml and LoadSheetXml round-trip cell
 * kinds, edit texts and values. LoadSheetXml refuses malformed or entity-bearing input with one
 * fixed message. Each test starts from SampleWorkbook and may overwrite cells with kNasty.
 */
#include "components/workbook_export.h"
#include "workbook_sample.h"

#include <gtest/gtest.h>

#include <vector>

namespace wd {
namespace {

// Mixes HTML markup, both quote kinds, braces, a backslash and multi-byte UTF-8, so one text
// exercises every export's escaping at once.
const char *const kNasty = "<b>&\"'{\\}</b> \xC3\xA9 \xE4\xB8\xAD";

TEST(WorkbookExport, HtmlEscapesAndShowsValuesOrFormulas) {
    Workbook wb = SampleWorkbook(false);
    WbSheet &a = wb.sheets[0];
    SetTextCell(a, 6, 1, kNasty);
    const std::string values = SheetHtml(a, "0.00", false);
    // Every markup character becomes an entity, while the braces, the backslash and the UTF-8
    // bytes pass through unchanged.
    EXPECT_NE(values.find("&lt;b&gt;&amp;&quot;&#39;{\\}&lt;/b&gt; \xC3\xA9"), std::string::npos);
    EXPECT_EQ(values.find("<b>&"), std::string::npos);
    // D2 holds =SUM(B1:C1) written under two fixed rows, so it reads grid row 2: 12.5 + 1/3 =
    // 12.833…, shown as 12.83 under 0.00.
    EXPECT_NE(values.find(">12.83</td>"), std::string::npos);
    // D4's =B2/(B3-B3) was written under one fixed row, so its rows are grid rows; B3-B3 is 0.
    EXPECT_NE(values.find(">#DIV/0!</td>"), std::string::npos);
    const std::string formulas = SheetHtml(a, "0.00", true);
    // Rows numbered as the table's own (grid row 2 is table row 2), not as the grid labels them.
    EXPECT_NE(formulas.find(">=SUM(B2:C2)</td>"), std::string::npos);
    // With formulas shown, D2's cell holds its formula instead of its value.
    EXPECT_EQ(formulas.find(">12.83</td>"), std::string::npos);
}

// The export settings: the defaults give the table as always; borders, padding (within its
// bound) and a heading of the escaped sheet name as set.
TEST(WorkbookExport, HtmlFollowsTheExportSettings) {
    Workbook wb = SampleWorkbook(false);
    WbSheet &a = wb.sheets[0];
    a.name = "A&B";
    // An empty settings argument must give exactly the output of the call without it.
    EXPECT_EQ(SheetHtml(a, "0.00", false, {}), SheetHtml(a, "0.00", false));
    EXPECT_NE(SheetHtml(a, "0.00", false).find("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"),
              std::string::npos);
    // The default settings give no heading.
    EXPECT_EQ(SheetHtml(a, "0.00", false).find("<h1>"), std::string::npos);
    struct Case {
        HtmlExportSettings settings;
        const char *table;
    };
    // The padding is clamped: 999 becomes 20 and -5 becomes 0. With borders off, the border
    // attribute is 0.
    for (const Case &c : std::vector<Case>{
             {{false, 0, true}, "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"},
             {{true, 7, true}, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"7\">"},
             {{true, 999, true}, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"20\">"},
             {{true, -5, true}, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">"},
         }) {
        const std::string html = SheetHtml(a, "0.00", false, c.settings);
        EXPECT_NE(html.find(c.table), std::string::npos) << c.table;
        // The heading holds the sheet name A&B escaped and sits directly before the table.
        EXPECT_NE(html.find("<h1>A&amp;B</h1>\n<table"), std::string::npos);
        EXPECT_NE(html.find(">12.83</td>"), std::string::npos);
    }
}

TEST(WorkbookExport, RtfHoldsEverySheetEscaped) {
    Workbook wb = SampleWorkbook(true);
    SetTextCell(wb.sheets[2], 2, 2, kNasty);
    const std::string rtf = WorkbookRtf(wb);
    // rfind at position 0 tests only whether the text starts with the RTF header.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    for (const char *part :
         {" A\\b0", " B\\u233?", " C\\b0", "\\{\\\\\\}", "\\u20013?", "12.83\\cell", "Vacation"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part;
    // Counts group depth and skips the character after each backslash, so escaped braces and
    // backslashes are not counted. The depth may never drop below zero and must end at zero.
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // Every byte must be below 0x80, so all non-ASCII text has to be written as escapes.
    for (unsigned char ch : rtf)
        EXPECT_LT(ch, 0x80);
}

TEST(WorkbookExport, XmlRoundTripKeepsTypesAndFileRows) {
    Workbook wb = SampleWorkbook(true);
    WbSheet &a = wb.sheets[0];
    SetTextCell(a, 6, 1, kNasty);
    SetTextCell(a, 6, 2, "=SUM(A1:A2)"); // a text that looks like a formula stays text
    SetTextCell(a, 6, 3, "12");          // and one that looks like a number
    const std::string xml = SheetXml(a);
    // D2's =SUM(B1:C1), written under two fixed rows, is saved with its grid rows as SUM(B2:C2),
    // without the leading =.
    EXPECT_NE(xml.find("<Column index=\"4\" type=\"formula\">SUM(B2:C2)</Column>"), std::string::npos) << xml;
    const XmlSheetResult back = LoadSheetXml(xml);
    ASSERT_TRUE(back.sheet) << back.error;
    EXPECT_EQ(back.sheet->name, "A");
    // The fixed-row count travels with the file.
    EXPECT_EQ(back.sheet->fixedRows, 2);
    for (int r = 1; r < a.Rows(); ++r)
        for (int c = 1; c < a.Cols(); ++c) {
            // A cell the loaded sheet lacks compares as Empty.
            const WbCell *out = back.sheet->Find(r, c);
            EXPECT_EQ(out ? out->kind : CellKind::Empty, a.Find(r, c)->kind) << r << "," << c;
            EXPECT_EQ(CellEditText(*back.sheet, r, c), CellEditText(a, r, c)) << r << "," << c;
            EXPECT_EQ(CellValueAt(*back.sheet, r, c), CellValueAt(a, r, c)) << r << "," << c;
        }
    // Sheet B of the wide sample holds LongSampleText, over 8,224 bytes, which must come back
    // whole.
    const XmlSheetResult wide = LoadSheetXml(SheetXml(wb.sheets[1]));
    ASSERT_TRUE(wide.sheet);
    EXPECT_EQ(wide.sheet->Find(2, 1)->text, LongSampleText());
}

TEST(WorkbookExport, BadXmlIsRefused) {
    // The inputs are: an empty text, a truncated tag, a wrong root, internal and external
    // DOCTYPEs, an undefined entity, row 0, a row above 65536, a column above 256, a Column
    // outside a Row, markup inside a Column, and a missing closing tag.
    const char *bad[] = {
        "",
        "<Sheet",
        "<Other/>",
        "<!DOCTYPE Sheet [<!ENTITY e \"boom\">]><Sheet><Row index=\"1\"><Column "
        "index=\"1\">&e;</Column></Row></Sheet>",
        "<!DOCTYPE Sheet SYSTEM \"file:///etc/passwd\"><Sheet/>",
        "<Sheet><Row index=\"1\"><Column index=\"1\">&undefined;</Column></Row></Sheet>",
        "<Sheet><Row index=\"0\"/></Sheet>",
        "<Sheet><Row index=\"65537\"/></Sheet>",
        "<Sheet><Row index=\"1\"><Column index=\"257\">x</Column></Row></Sheet>",
        "<Sheet><Column index=\"1\">x</Column></Sheet>",
        "<Sheet><Row index=\"1\"><Column index=\"1\"><b>x</b></Column></Row></Sheet>",
        "<Sheet><Row index=\"1\"><Column index=\"1\">x</Column></Row>",
    };
    for (const char *xml : bad) {
        const XmlSheetResult r = LoadSheetXml(xml);
        EXPECT_FALSE(r.sheet) << xml;
        // Every refusal gives the same message rather than a detail of what failed.
        EXPECT_EQ(r.error, "XMLDOM Parsing error") << xml;
    }
    // Columns may come in any order within a Row, and the predefined entities are decoded.
    const XmlSheetResult ok =
        LoadSheetXml("<Sheet name=\"S\"><Row index=\"2\"><Column index=\"3\" type=\"formula\">1/0</Column>"
                     "<Column index=\"1\">&lt;&amp;&gt;</Column></Row></Sheet>");
    ASSERT_TRUE(ok.sheet) << ok.error;
    EXPECT_EQ(ok.sheet->Find(2, 1)->text, "<&>");
    EXPECT_EQ(CellValueAt(*ok.sheet, 2, 3), CellValue::Err("#DIV/0!"));
    // Row 2 and column 3 in the file give Rows() 4 and Cols() 5.
    EXPECT_EQ(ok.sheet->Rows(), 4);
    EXPECT_EQ(ok.sheet->Cols(), 5);
}

} // namespace
} // namespace wd
