// Each report sheet saved as Excel 97 and recomputed by gnumeric's ssconvert, and by LibreOffice
// from Excel 97 and Excel 5, gives the values our grid shows: the formulas mean the same in other
// programs. So does each sheet saved as HTML with "Save Formulas", in both; and LibreOffice Writer
// puts every column of the RTF on its pages.
#include "components/workbook_files.h"
#include "support/other_readers.h"
#include "viewer/main/sheets/report_folder_sheets.h"
#include "viewer/main/sheets/report_week_grid.h"
#include "viewer/main/sheets/workbook_pane_logic.h"

#include "support/test_support.h"
#include "viewer/viewer_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace wd {
namespace {

using test::HistoryItem;

std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
    return test::ParseCsv(test::ReadTextFile(path));
}

// Compares every cell up to the last used one; numbers within the shown decimals. Without texts
// only the numbers are held (a reader of HTML makes its own dates and percentages of texts).
void ExpectSameValues(const WbSheet &sheet, const std::vector<std::vector<std::string>> &csv, int decimals,
                      bool texts = true) {
    for (int r = 1; r <= sheet.LastUsedRow(); ++r)
        for (int c = 1; c <= sheet.LastUsedCol(); ++c) {
            const size_t ri = static_cast<size_t>(r - 1), ci = static_cast<size_t>(c - 1);
            const std::string theirs = ri < csv.size() && ci < csv[ri].size() ? csv[ri][ci] : std::string();
            const CellValue ours = CellValueAt(sheet, r, c);
            SCOPED_TRACE(sheet.name + " row " + std::to_string(r) + " col " + std::to_string(c));
            switch (ours.kind) {
            case CellValue::Kind::Number: {
                char *end = nullptr;
                const double v = std::strtod(theirs.c_str(), &end);
                ASSERT_FALSE(theirs.empty());
                EXPECT_EQ(*end, '\0') << theirs;
                EXPECT_NEAR(v, ours.number, 0.5 * std::pow(10.0, -decimals) + 1e-9);
                break;
            }
            case CellValue::Kind::Empty:
                EXPECT_EQ(theirs, "");
                break;
            default:
                if (texts) {
                    EXPECT_EQ(theirs, ours.text);
                }
            }
        }
}

std::vector<WbSheet> ReportSheets() {
    const std::vector<TUsers> users = {{"Ann", "Active", 7.5, 37.5, 0x000000FF},
                                       {"Bob", "Active", 8, 40, 0x0000FF00}};
    const std::vector<THistory> lines = {HistoryItem("Ann", 46022, {"(.9000-.9990)"}),
                                         HistoryItem("Ann", 46023, {"(.0010-.0500)", "(.3750-.4174)"}),
                                         HistoryItem("Bob", 46023, {"(.3750-.5000)"}),
                                         HistoryItem("Bob", 46030, {"(.3750-.6000)"})};
    std::vector<WbSheet> sheets;
    for (int maxDayColumns : {7, 35}) {
        WeekGridInputs in;
        in.firstDay = 46020;
        in.lastDay = 46031;
        in.maxDayColumns = maxDayColumns;
        in.roundUpMinutes = 15;
        in.tabs = {"All Users", "Ann", "Bob", "Cy"};
        in.users = &users;
        sheets.push_back(BuildWeekGridSheet(in, lines, "Sess_" + std::to_string(maxDayColumns)));
        in.kind = WeekGridKind::FileDetails;
        in.tabs = {"Ann"};
        in.docFileName = "a.dwg";
        in.docFullPath = "/p/a.dwg";
        in.docUsers = {{"Ann", 5400, 7200}};
        sheets.push_back(BuildWeekGridSheet(in, lines, "Det0" + std::to_string(maxDayColumns / 7) + "_x"));
    }
    std::vector<TDocAndUsers> docs(2);
    for (size_t i = 0; i < docs.size(); ++i) {
        docs[i].Doc.Folder = "/p/";
        docs[i].Doc.FileName = i ? "b.dwg" : "a.dwg";
        docs[i].Doc.FullPath = "/p/" + docs[i].Doc.FileName;
        docs[i].EditSeconds = 3600 * static_cast<int>(2 * i + 1);
        docs[i].ElapsedSeconds = 3600 * static_cast<int>(2 * i + 2);
        TUserData u;
        u.Name = "Ann";
        u.EditSeconds = docs[i].EditSeconds;
        u.ElapsedSeconds = docs[i].ElapsedSeconds;
        docs[i].Users = {u};
    }
    for (bool userData : {false, true}) {
        FolderReportInputs in;
        in.folder = "/p";
        in.includeUserData = userData;
        in.userStatus = [](const std::string &) { return std::string("Active"); };
        sheets.push_back(BuildFolderContentsSheet(in, docs, FolderSheetName(userData ? 2 : 1)));
    }
    HistoryReportInputs history;
    history.allUsersTab = true;
    sheets.push_back(BuildHistorySheet(history, lines, "Session_History"));
    return sheets;
}

// ssconvert --recalc from file to csv; the error text, empty on success.
std::string SsconvertRecalc(const std::string &file, const std::string &csv) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GSETTINGS_BACKEND", "memory");
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable("ssconvert"),
            {"--recalc", QString::fromStdString(file), QString::fromStdString(csv)});
    if (!p.waitForFinished(60000))
        return "ssconvert did not finish";
    return p.exitCode() == 0 ? std::string() : p.readAllStandardError().toStdString();
}

TEST(ReportSheetsInGnumeric, RecalculatedValuesEqualOurs) {
    WD_REQUIRE_PROGRAM("ssconvert");
    QTemporaryDir dir;
    for (const WbSheet &sheet : ReportSheets()) {
        Workbook wb;
        wb.sheets = {sheet};
        const std::string xls = dir.path().toStdString() + "/" + sheet.name + ".xls";
        const std::string csv = dir.path().toStdString() + "/" + sheet.name + ".csv";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, xls, BiffVersion::Biff8, "0.00", error)) << error;
        ASSERT_EQ(SsconvertRecalc(xls, csv), "");
        ExpectSameValues(sheet, ReadCsv(csv), 2);
    }
}

// "Save Formulas": each sheet's HTML, its formulas computed again by gnumeric and by LibreOffice,
// gives our grid's values to the last digits (the numbers go in full beside the formulas).
TEST(ReportSheetsAsHtmlWithFormulas, GnumericAndLibreOfficeRecomputeOurValues) {
    WD_REQUIRE_PROGRAM("ssconvert");
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    for (const WbSheet &sheet : ReportSheets()) {
        SCOPED_TRACE(sheet.name);
        Workbook pane;
        pane.sheets = {sheet};
        const std::string html = folder + "/" + sheet.name + ".html";
        PaneSaveOptions options;
        options.saveFormulas = true;
        ASSERT_TRUE(SavePaneFile(pane, html, options).ok);
        ASSERT_NE(test::ReadTextFile(html).find(">=SUM("), std::string::npos);
        ASSERT_EQ(SsconvertRecalc(html, folder + "/" + sheet.name + "-gnumeric.csv"), "");
        ExpectSameValues(sheet, ReadCsv(folder + "/" + sheet.name + "-gnumeric.csv"), 9, false);
        ASSERT_EQ(test::LibreOfficeConvert(html, folder, test::kLibreOfficeCsvFirstSheet, "HTML (StarCalc)"),
                  "");
        ExpectSameValues(sheet, ReadCsv(folder + "/" + sheet.name + ".csv"), 9, false);
    }
}

// LibreOffice, a reader of its own make, recomputes the same values from Excel 97 and Excel 5.
TEST(ReportSheetsInLibreOffice, RecalculatedValuesEqualOurs) {
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    for (BiffVersion version : {BiffVersion::Biff8, BiffVersion::Biff5}) {
        const std::string base = version == BiffVersion::Biff8 ? "reports97" : "reports5";
        SCOPED_TRACE(base);
        Workbook wb;
        wb.sheets = ReportSheets();
        const std::string xls = dir.path().toStdString() + "/" + base + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, xls, version, "0.00", error)) << error;
        ASSERT_EQ(test::LibreOfficeConvert(xls, dir.path().toStdString(), test::kLibreOfficeCsvEverySheet),
                  "");
        for (const WbSheet &sheet : wb.sheets)
            ExpectSameValues(sheet,
                             ReadCsv(dir.path().toStdString() + "/" + base + "-" + sheet.name + ".csv"), 2);
    }
}

// The RTF of every report sheet in LibreOffice Writer, printed to PDF: every word of every cell is
// on a page (a column past the page's edge is lost there), none broken inside a cell too narrow.
// The widest sheet, of five weeks of days, goes on wider paper in a smaller font.
TEST(ReportSheetsInWriter, EveryCellOfTheRtfIsOnThePage) {
    WD_REQUIRE_LIBREOFFICE();
    WD_REQUIRE_PROGRAM("pdftotext");
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    Workbook pane;
    pane.sheets = ReportSheets();
    pane.floatFormat = "0.00";
    ASSERT_TRUE(SavePaneFile(pane, folder + "/reports.rtf", PaneSaveOptions{}).ok);
    ASSERT_EQ(test::LibreOfficeConvert(folder + "/reports.rtf", folder, "pdf", "Rich Text Format"), "");
    std::string error;
    const std::string text = test::PdfText(folder + "/reports.pdf", error);
    ASSERT_EQ(error, "") << "is LibreOffice Writer installed?";
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find_first_of(" \n\f", at);
        if (end != at)
            words.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(words.begin(), words.end());
    // Each word as often as the cells hold it: a word broken in a narrow cell is missing once.
    std::map<std::string, int> wanted;
    for (const WbSheet &sheet : pane.sheets)
        for (int r = 1; r <= sheet.LastUsedRow(); ++r)
            for (int c = 1; c <= sheet.LastUsedCol(); ++c) {
                const std::string shown = CellDisplayText(sheet, r, c, pane.floatFormat);
                for (size_t at = 0; at < shown.size();) {
                    const size_t end = std::min(shown.find(' ', at), shown.size());
                    if (end > at)
                        ++wanted[shown.substr(at, end - at)];
                    at = end + 1;
                }
            }
    ASSERT_GT(wanted.size(), 50u);
    for (const auto &[word, count] : wanted) {
        const auto [first, last] = std::equal_range(words.begin(), words.end(), word);
        EXPECT_GE(last - first, count) << word;
    }
}

} // namespace
} // namespace wd
