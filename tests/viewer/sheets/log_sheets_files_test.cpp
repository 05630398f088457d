// A task sheet in other programs: gnumeric and LibreOffice recompute the saved Excel file to our
// grid's values; and the sheet in the workbook pane (a picture of it when WENDRAKE_SHOT_DIR is set).
#include "components/workbook_files.h"
#include "components/workbook_grid.h"
#include "support/other_readers.h"
#include "viewer/log_fixture.h"
#include "viewer/main/sheets/log_sheets.h"
#include "viewer/main/sheets/workbook_pane.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace wd {
namespace {

using test::At;
using test::Hours;

// Builds five records by writing each row as a log line and parsing it back with rounding to 15
// minutes, so 1:07 becomes 1.25 hours. The 3/3 23:30 record runs past midnight. Ann, Bob and Carl
// give three user blocks, hence the three subtotal formulas that ExpectOurValues counts.
std::vector<TTaskHistoryData> SampleTasks() {
    std::vector<TTaskHistoryData> tasks;
    const struct {
        const char *user, *task;
        DateTime begin;
        int h, m;
    } rows[] = {{"=Ann", "Design", At(2026, 3, 2, 9, 0), 1, 7},
                {"=Ann", "Layout", At(2026, 3, 3, 23, 30), 2, 0},
                {"Bob", "Check", At(2026, 3, 4, 8, 15), 0, 20},
                {"Bob", "Design", At(2026, 3, 5, 13, 0), 3, 59},
                {"Carl", "Plot", At(2026, 3, 6, 7, 45), 0, 5}};
    // Formatting through TaskRecordLine and parsing with ParseTaskLine gives the same records the
    // viewer would read from a log file.
    for (const auto &r : rows)
        tasks.push_back(ParseTaskLine(TaskRecordLine(r.user, r.task, "", r.begin, Hours(r.h, r.m)), 15));
    return tasks;
}

// Every cell of the sheet as the other program wrote it; the three formulas are computed again.
void ExpectOurValues(const WbSheet &ours, const std::vector<std::vector<std::string>> &rows) {
    // An ASSERT rather than an EXPECT, so that rows[r - 1] below can never index past the parsed
    // CSV.
    ASSERT_EQ(static_cast<int>(rows.size()), ours.LastUsedRow());
    int formulas = 0;
    for (int r = 1; r <= ours.LastUsedRow(); ++r)
        for (int c = 1; c < ours.Cols(); ++c) {
            const auto &row = rows[static_cast<size_t>(r - 1)];
            const std::string theirs =
                static_cast<size_t>(c - 1) < row.size() ? row[static_cast<size_t>(c - 1)] : "";
            // CellValueAt yields the computed value of formula cells, so subtotals compare as
            // numbers.
            const CellValue v = CellValueAt(ours, r, c);
            formulas += ours.Find(r, c)->kind == CellKind::Formula;
            // The other program writes numbers as text, so they are parsed and compared within
            // 1e-9 rather than as strings; text cells must match exactly.
            if (v.kind == CellValue::Kind::Number)
                EXPECT_NEAR(std::strtod(theirs.c_str(), nullptr), v.number, 1e-9)
                    << r << "," << c << " " << theirs;
            else
                EXPECT_EQ(theirs, v.text) << r << "," << c;
        }
    // One subtotal per user block; three users give three formulas.
    EXPECT_EQ(formulas, 3);
}

// Saves the precision-2 task sheet as a BIFF8 .xls with float format "0.00" and returns the
// in-memory workbook that the reread CSV is checked against.
Workbook SavedTaskSheet(const std::string &xls) {
    Workbook wb;
    wb.sheets.push_back(BuildTaskSheet(SampleTasks(), 2, "Tasks_3-2-2026_to_3-8-2026"));
    std::string error;
    EXPECT_TRUE(SaveXlsFile(wb, xls, BiffVersion::Biff8, "0.00", error)) << error;
    return wb;
}

TEST(LogSheetFiles, GnumericRecomputesTheSavedTaskSheetToOurValues) {
    // Without ssconvert the test is skipped, except when CI is "true", where it fails instead so a
    // build machine cannot silently miss it.
    if (QStandardPaths::findExecutable("ssconvert").isEmpty()) {
        if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "ssconvert is missing";
        GTEST_SKIP() << "ssconvert is not installed";
    }
    QTemporaryDir dir;
    const std::string xls = dir.path().toStdString() + "/tasks.xls";
    const Workbook wb = SavedTaskSheet(xls);
    const QString csv = dir.path() + "/tasks.csv";
    QProcess p;
    // --recalc makes gnumeric compute the formulas itself. Raw format with quoting turned off
    // writes plain unformatted values that ParseCsv can split directly.
    p.start("ssconvert", {"--recalc", "-T", "Gnumeric_stf:stf_assistant", "-O",
                          "format=raw quoting-mode=never", QString::fromStdString(xls), csv});
    // Waits up to 60 seconds for the conversion to finish.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ExpectOurValues(wb.sheets[0], test::ParseCsv(file.readAll().toStdString()));
}

TEST(LogSheetFiles, LibreOfficeRecomputesTheSavedTaskSheetToOurValues) {
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    const std::string xls = dir.path().toStdString() + "/tasks.xls";
    const Workbook wb = SavedTaskSheet(xls);
    // An empty returned string means the conversion succeeded; it writes tasks.csv next to the
    // .xls from the first sheet.
    ASSERT_EQ(test::LibreOfficeConvert(xls, dir.path().toStdString(), test::kLibreOfficeCsvFirstSheet), "");
    QFile file(dir.path() + "/tasks.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ExpectOurValues(wb.sheets[0], test::ParseCsv(file.readAll().toStdString()));
}

TEST(LogSheetFiles, TheTaskSheetShowsInThePane) {
    test::LogFixture f;
    // Inserted at index 0 and made active, so Reload shows this sheet rather than the fixture's
    // placeholder.
    InsertSheet(f.ctx.ShadowWorkbook, 0, BuildTaskSheet(SampleTasks(), 2, "Tasks_3-2-2026_to_3-8-2026"));
    f.ctx.ShadowWorkbook.active = 0;
    WorkbookPane pane(f.ctx, nullptr);
    pane.Reload();
    EXPECT_TRUE(pane.FindReplaceButton()->isEnabled());
    const QAbstractItemModel *model = pane.Grid()->View()->model();
    // Model indices are zero-based while sheet rows are one-based: model row 2 is sheet row 3, the
    // first record row.
    EXPECT_EQ(model->index(2, 0).data().toString(), "=Ann");
    // Model (4, 5) is sheet row 5, column F: Ann's 1:07 rounded to 1.25 plus 2.0 gives 3.25.
    EXPECT_EQ(model->index(4, 5).data().toString(), "3.25"); // the first subtotal
    // A fixed size keeps the saved picture at the same dimensions each run.
    pane.resize(900, 360);
    if (const char *shot = std::getenv("WENDRAKE_SHOT_DIR"))
        pane.grab().save(QString(shot) + "/tasks_sheet.png");
}

} // namespace
} // namespace wd
