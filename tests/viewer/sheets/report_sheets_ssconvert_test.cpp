// Each report sheet saved as Excel 97 and recomputed by gnumeric's ssconvert, and by LibreOffice
// from Excel 97 and Excel 5, gives the values our grid shows: the formulas mean the same in other
// programs.
#include "components/workbook_files.h"
#include "support/other_readers.h"
#include "viewer/main/sheets/report_folder_sheets.h"
#include "viewer/main/sheets/report_week_grid.h"

#include "support/test_support.h"
#include "viewer/viewer_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace wd {
namespace {

using test::HistoryItem;

std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
    return test::ParseCsv(test::ReadTextFile(path));
}

// Compares every cell up to the last used one; numbers within the shown decimals.
void ExpectSameValues(const WbSheet &sheet, const std::vector<std::vector<std::string>> &csv, int decimals) {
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
                EXPECT_EQ(theirs, ours.text);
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

TEST(ReportSheetsInGnumeric, RecalculatedValuesEqualOurs) {
    const QString ssconvert = QStandardPaths::findExecutable("ssconvert");
    if (ssconvert.isEmpty()) {
        const char *ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "ssconvert is needed on CI";
        GTEST_SKIP() << "ssconvert not installed";
    }
    QTemporaryDir dir;
    for (const WbSheet &sheet : ReportSheets()) {
        Workbook wb;
        wb.sheets = {sheet};
        const std::string xls = dir.path().toStdString() + "/" + sheet.name + ".xls";
        const std::string csv = dir.path().toStdString() + "/" + sheet.name + ".csv";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, xls, BiffVersion::Biff8, "0.00", error)) << error;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GSETTINGS_BACKEND", "memory");
        p.setProcessEnvironment(env);
        p.start(ssconvert, {"--recalc", QString::fromStdString(xls), QString::fromStdString(csv)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ExpectSameValues(sheet, ReadCsv(csv), 2);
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

} // namespace
} // namespace wd
