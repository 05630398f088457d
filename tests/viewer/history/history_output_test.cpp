/*
 * Tests the history output helpers: folder reports built from a document cache, report lines split
 * into numbered pages, line wrapping by a measure function, and printing tree and report lines to
 * PDF. The PDF tests rebuild the expected page count from the same layout functions the printers
 * use (TreePrintLayout for the tree, ReportPages for the report) at the printer's own page size
 * and font metrics. They then count the page objects in the written file. A separate test reads
 * the PDF back as text to check that wrapped words stay on the page.
 */
#include "viewer/main/history/history_output.h"

#include "support/other_readers.h"
#include "support/test_support.h"
#include "viewer/main/history/history_tree.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <gtest/gtest.h>

namespace wd {
namespace {

// FullPath is a plain concatenation, so the folder argument carries its own trailing separator.
TDocAndUsers Entry(const std::string &folder, const std::string &name, int edit, int elapsed) {
    TDocAndUsers e;
    e.Doc.Folder = folder;
    e.Doc.FileName = name;
    e.Doc.FullPath = folder + name;
    e.EditSeconds = edit;
    e.ElapsedSeconds = elapsed;
    return e;
}

// Trace for "/p": the cache holds b.dwg twice, a.dwg, and idle.dwg. Edit time is 5400 * 2 + 1080 =
// 11880 s, or 3.300 h; total time is 21600 * 3 = 64800 s, or 18.000 h; 3.3 / 18 rounds down to
// 18%. The duplicate counts in the folder total but gives one row, and rows come in name order.
// The "/P/" folder matches regardless of case, and "/p/sub/" does not match.
TEST(HistoryOutput, FolderReportLines) {
    DocCache cache;
    cache.AllDocsArray = {Entry("/p/", "b.dwg", 5400, 21600),     // 1.5 of 6 hours
                          Entry("/P/", "a.dwg", 1080, 21600),     // 0.3 of 6, folder in another case
                          Entry("/p/", "idle.dwg", 0, 0),         // no time: 100%
                          Entry("/p/sub/", "c.dwg", 3600, 3600),  // another folder
                          Entry("/p/", "hidden.dwg", 3600, 3600), // not in the list
                          Entry("/p/", "b.dwg", 5400, 21600)};    // twice in the cache: one row
    // Stands in for the file list's filter: any path containing "hidden" is left out of the
    // report.
    const auto listed = [](const std::string &path) { return path.find("hidden") == std::string::npos; };
    // Percentages are padded to two digits ("05%"). An entry with no elapsed time reports 100%
    // rather than dividing by zero.
    EXPECT_EQ(GetFileData(cache, "/p", listed, ReportTarget::Print, "5/8/2024"),
              (std::vector<std::string>{
                  "Report Generated 5/8/2024", "/p     Edit Time Hours     Total Time Hours     Percentage",
                  "Folder Total     3.300     18.000     18%", "", "a.dwg     0.300     6.000     05%",
                  "b.dwg     1.500     6.000     25%", "idle.dwg     0.000     0.000     100%"}));
    // The folder given with a trailing slash prints the same heading, "/p". The text target
    // separates fields with commas instead of five spaces.
    EXPECT_EQ(GetFileData(cache, "/p/", listed, ReportTarget::Text, "5/8/2024"),
              (std::vector<std::string>{"Report Generated 5/8/2024",
                                        "/p,Edit Time Hours,Total Time Hours,Percentage",
                                        "Folder Total,3.300,18.000,18%", "", "a.dwg,0.300,6.000,05%",
                                        "b.dwg,1.500,6.000,25%", "idle.dwg,0.000,0.000,100%"}));
    // A folder with no entries still gets the heading and a zero total of 100%.
    EXPECT_EQ(GetFileData(cache, "/empty", listed, ReportTarget::Print, "5/8/2024"),
              (std::vector<std::string>{"Report Generated 5/8/2024",
                                        "/empty     Edit Time Hours     Total Time Hours     Percentage",
                                        "Folder Total     0.000     0.000     100%", ""}));
    // An empty folder name yields no lines at all.
    EXPECT_TRUE(GetFileData(cache, "", listed, ReportTarget::Print, "5/8/2024").empty());
}

// Each line's y is the report top plus its index on the page times the line height. A page closes
// when the next line would end below the page height.
TEST(HistoryOutput, ReportPagesHoldTheLinesThatFit) {
    struct Case {
        int lines, lineHeight, pageHeight;
        std::vector<int> perPage;
    };
    // 130 lines at 63 per page give pages of 63, 63 and 4. The 300-high page forces one line per
    // page, even though it ends below the page.
    const Case cases[] = {
        {0, 100, 6600, {}},       {5, 100, 6600, {5}},
        {63, 100, 6600, {63}}, // 250 + 63 x 100 = 6550 ends above 6600
        {64, 100, 6600, {63, 1}}, {130, 100, 6600, {63, 63, 4}},
        {3, 100, 300, {1, 1, 1}}, // a page always takes one line
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.push_back("line " + std::to_string(i));
        const std::vector<ReportPage> pages = ReportPages(lines, c.lineHeight, c.pageHeight);
        // Zero lines give no pages, not one empty page.
        ASSERT_EQ(pages.size(), c.perPage.size()) << c.lines;
        // n counts lines across pages, so the lines must come out in their original order.
        int n = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].heading,
                      "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size()));
            ASSERT_EQ(static_cast<int>(pages[p].lines.size()), c.perPage[p]);
            for (size_t k = 0; k < pages[p].lines.size(); ++k, ++n) {
                EXPECT_EQ(pages[p].lines[k].first, "line " + std::to_string(n));
                EXPECT_EQ(pages[p].lines[k].second, kReportTop + static_cast<int>(k) * c.lineHeight);
                // 350 is the report top plus one 100-pixel line, the bottom of the single line
                // that a too-short page still holds.
                EXPECT_LE(pages[p].lines[k].second + c.lineHeight, std::max(c.pageHeight, 350));
            }
        }
    }
}

// The measure here counts bytes, so width is in bytes. Joining the pieces must give back the line,
// so spaces stay on the end of the piece they close and nothing is dropped.
TEST(HistoryOutput, WrapLinesInsideTheColumn) {
    const auto chars = [](const std::string &s) { return static_cast<int>(s.size()); };
    struct Case {
        std::string line;
        int width;
        std::vector<std::string> expected;
    };
    // At width 20, "Begin: 09:00:00 am  " fills exactly 20 bytes, so the break falls after the two
    // spaces. At width 17, the first piece stops at 16, because adding "am" would make 18. A word
    // wider than the column is cut at the width, and a two-byte character is never split: four
    // bytes hold two of them.
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"", 10, {""}},
        {"Begin: 09:00:00 am  -  End: 10:00:00 am", 20, {"Begin: 09:00:00 am  ", "-  End: 10:00:00 am"}},
        {"Begin: 09:00:00 am  -  End: 10:00:00 am", 17, {"Begin: 09:00:00 ", "am  -  End: ", "10:00:00 am"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 4, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}}, // whole characters
    };
    for (const Case &c : cases) {
        const std::vector<std::string> got = WrapLines({c.line}, c.width, chars);
        EXPECT_EQ(got, c.expected) << c.line;
        std::string joined;
        for (const std::string &g : got)
            joined += g;
        EXPECT_EQ(joined, c.line);
    }
}

// "/Type /Page" is a prefix of "/Type /Pages", so the page-tree objects are subtracted from the
// match count. Returns -1 when the file cannot be opened.
int PdfPages(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return static_cast<int>(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

// Prints short and long line sets as both tree and report. It checks that the PDF has the page
// count the layouts predict, and that only the long set runs past one page.
TEST(HistoryOutput, PrintoutsToPdf) {
    test::TempDir dir;
    // The printer is returned by pointer so the loop can destroy it before the file is read.
    const auto print = [](const std::string &path) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(path));
        printer->setResolution(600);
        return printer;
    };
    std::vector<std::string> few{"caption", "", "All Users  Total Time: 1.00 Hrs."}, many;
    for (int i = 0; i < 300; ++i)
        many.push_back("ann  5/" + std::to_string(i % 28 + 1) + "/2024    Day Total Time: 01:00:00");
    // The pages the layouts give for the printer's page and font; the PDF has that many.
    const auto expectedPages = [&](bool tree, const std::vector<std::string> &lines, const QFont &font) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        // Uses the same 600 dpi paint area as the printer that writes the file, so the expected
        // count matches what was printed.
        const QSize page = printer.pageLayout().paintRectPixels(600).size();
        if (tree) {
            const QFontMetrics fm(font, &printer);
            const auto layout = TreePrintLayout(static_cast<int>(lines.size()), fm.height(), page.width(),
                                                page.height(), 600, 600);
            // The page of the last placed line, plus one, is the page count. This needs at least
            // one line.
            return layout.back().page + 1;
        }
        const QFontMetrics fm(QFont(), &printer);
        // Bounds on lines per page check that the default font measures sensibly on this printer,
        // not just that the counts agree.
        const int perPage = (page.height() - kReportTop) / fm.lineSpacing();
        EXPECT_GT(perPage, 40) << "a readable page";
        EXPECT_LT(perPage, 100);
        return static_cast<int>(ReportPages(lines, fm.lineSpacing(), page.height()).size());
    };
    struct Case {
        const char *name;
        bool tree;
        const std::vector<std::string> *lines;
    };
    const Case cases[] = {{"tree-few.pdf", true, &few},
                          {"tree-many.pdf", true, &many},
                          {"report-few.pdf", false, &few},
                          {"report-many.pdf", false, &many}};
    QFont font("Arial");
    font.setPointSize(10);
    for (const Case &c : cases) {
        const std::string path = dir.File(c.name);
        auto printer = print(path);
        ASSERT_TRUE(c.tree ? PrintTreeLines(*c.lines, font, *printer) : PrintReportLines(*c.lines, *printer))
            << c.name;
        // Destroys the printer so that it no longer holds the PDF when PdfPages reads it.
        printer.reset();
        const int pages = expectedPages(c.tree, *c.lines, font);
        EXPECT_EQ(PdfPages(path), pages) << c.name;
        EXPECT_EQ(pages > 1, c.lines == &many) << c.name;
    }
}

// Lines longer than the page or the tree's column wrap: every word of them is on the page
// (pdftotext reads only what lies on one).
TEST(HistoryOutput, LongLinesWrapOnThePage) {
    // pdftotext is needed to read the PDF back as text.
    WD_REQUIRE_PROGRAM("pdftotext");
    test::TempDir dir;
    // Twelve nested levels make a heading line longer than the page width, so it must wrap.
    std::string folder = "/projects";
    for (int i = 0; i < 12; ++i)
        folder += "/level" + std::to_string(i) + " tower block";
    const std::vector<std::string> lines = {
        "Report Generated 5/8/2024", folder + "     Edit Time Hours     Total Time Hours     Percentage",
        "Folder Total     1.000     2.000     50%"};
    QFont font("DejaVu Sans");
    font.setPointSize(12);
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "report");
        const std::string path = dir.File(tree ? "tree.pdf" : "report.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            printer.setResolution(600);
            ASSERT_TRUE(tree ? PrintTreeLines(lines, font, printer) : PrintReportLines(lines, printer));
        }
        std::string error;
        const std::string printed = test::PdfText(path, error);
        ASSERT_EQ(error, "");
        for (const std::string &line : lines)
            for (size_t at = 0; at < line.size();) {
                const size_t end = std::min(line.find(' ', at), line.size());
                const std::string word = line.substr(at, end - at);
                at = end + 1;
                // A word longer than the tree's column is cut where the column ends.
                if (word.size() < 12) {
                    EXPECT_NE(printed.find(word), std::string::npos) << word;
                }
            }
        // "level11" is only part of the word "block/level11", so the word check skips it; finding
        // it shows the end of the long line was printed.
        EXPECT_NE(printed.find("level11"), std::string::npos);
    }
}

} // namespace
} // namespace wd
