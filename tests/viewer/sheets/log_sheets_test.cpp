// The task and activity report sheets: range selection, layout, subtotals and the report buttons
// over an enciphered log.
#include "platform/files/file_utils.h"
#include "viewer/log_fixture.h"
#include "viewer/main/sheets/log_sheets.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

using test::At;
using test::Hours;

// Round-trips a record through its log line. The default roundTo of 0 keeps exact minutes, so 1:29
// stays 1 + 29/60 hours.
TTaskHistoryData Task(const std::string &user, const std::string &task, DateTime begin, int h, int m,
                      int roundTo = 0) {
    return ParseTaskLine(TaskRecordLine(user, task, "", begin, Hours(h, m)), roundTo);
}

// Returns "" for missing, empty, number and formula cells alike, so only text cells read back with
// content.
std::string Text(const WbSheet &s, int r, int c) {
    const WbCell *cell = s.Find(r, c);
    return cell && cell->kind == CellKind::Text ? cell->text : std::string();
}

// Goes through CellValueAt, so a formula cell gives its computed sum. Any non-number is flagged
// with its row and column.
double Number(const WbSheet &s, int r, int c) {
    const CellValue v = CellValueAt(s, r, c);
    EXPECT_EQ(v.kind, CellValue::Kind::Number) << r << "," << c;
    return v.number;
}

// The bounds carry time-of-day fractions (0.6 and 0.2), yet the cases show whole days are used.
// 12/31 00:00 is in, although it is before first + 0.6. 1/2 00:00 is in, 1/2 00:01 is out, and
// 12/30 23:59 is out.
TEST(LogSheets, RangeIncludesBothEndsAcrossMidnightAndNewYear) {
    const DateTime first = EncodeDate(2025, 12, 31), last = EncodeDate(2026, 1, 1);
    struct Case {
        DateTime begin;
        bool in;
    } cases[] = {
        {At(2025, 12, 30, 23, 59), false}, {At(2025, 12, 31, 0, 0), true}, {At(2025, 12, 31, 23, 30), true},
        {At(2026, 1, 1, 23, 30), true},    {At(2026, 1, 2, 0, 0), true},   {At(2026, 1, 2, 0, 1), false},
    };
    std::vector<TTaskHistoryData> records;
    for (const Case &c : cases)
        records.push_back(Task("Ann", "Design", c.begin, 1, 0));
    // A default record has begin 0, which lies far before the range, so it must be dropped.
    records.push_back(TTaskHistoryData{}); // a line that did not parse: begin 0
    const auto range = TaskRangeRecords(records, first + 0.6, last + 0.2);
    std::vector<bool> in(std::size(cases), false);
    for (const auto &r : range)
        for (size_t i = 0; i < std::size(cases); ++i)
            in[i] = in[i] || std::fabs(r.BeginDateTime - cases[i].begin) < 1e-6;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(in[i], cases[i].in) << i;
    // Four of the six cases are in; the unparsed record adds nothing.
    EXPECT_EQ(range.size(), 4u);
    // Dates in the name have no leading zeros. Activity sheets use the "Activ" prefix in place of
    // "Tasks".
    EXPECT_EQ(LogSheetName(LogSheetKind::Tasks, first, last), "Tasks_12-31-2025_to_1-1-2026");
    EXPECT_EQ(LogSheetName(LogSheetKind::Activity, first, last), "Activ_12-31-2025_to_1-1-2026");
}

TEST(LogSheets, UsersAreGroupedWithASubtotalEach) {
    const DateTime day = EncodeDate(2026, 3, 2);
    std::vector<TTaskHistoryData> range = {
        Task("A", "t1", day + 0.4, 1, 7, 15), Task("A", "t2", day + 0.5, 2, 0, 15),
        Task("A", "t3", day + 0.6, 0, 1, 15), Task("B", "t1", day + 0.4, 0, 30, 15),
        Task("B", "t4", day + 0.7, 1, 15, 15)};
    const WbSheet s = BuildTaskSheet(range, 2, "Tasks_x");
    // Two fixed rows: the headers in row 1 and an empty row 2.
    EXPECT_EQ(s.fixedRows, 2);
    EXPECT_EQ(s.Cols(), 9);
    const std::vector<std::string> headers = {"User Name",  "Task Name",    "Additional Info", "Date",
                                              "Begin Time", "Elapsed Time", "hh:mm:ss"};
    for (size_t c = 0; c < headers.size(); ++c) {
        EXPECT_EQ(Text(s, 1, static_cast<int>(c) + 1), headers[c]);
        EXPECT_EQ(s.Find(1, static_cast<int>(c) + 1)->color, 0x00FFFFFFu);
    }
    EXPECT_EQ(s.Find(2, 1)->kind, CellKind::Empty);
    // Records in rows 3 to 5, the subtotal over F2:F4 in row 6, row 7 empty, then B.
    for (int r : {3, 4, 5})
        EXPECT_EQ(Text(s, r, 1), "A") << r;
    EXPECT_EQ(Text(s, 3, 4), "3/2/2026");
    // The begin time day + 0.4 is 0.4 × 24 = 9.6 hours, which reads as 9:36 AM.
    EXPECT_EQ(Text(s, 3, 5), "9:36 AM");
    EXPECT_DOUBLE_EQ(Number(s, 3, 6), 1.25); // 1:07 up to the quarter
    EXPECT_DOUBLE_EQ(Number(s, 4, 6), 2.0);
    EXPECT_DOUBLE_EQ(Number(s, 5, 6), 0.25);
    EXPECT_EQ(Text(s, 3, 7), "1:15:00");
    ASSERT_EQ(s.Find(6, 6)->kind, CellKind::Formula);
    // The second argument of FormulaText is the precision passed to BuildTaskSheet. The subtotal
    // evaluates to 1.25 + 2 + 0.25 = 3.5, the sum of A's record rows 3 to 5.
    EXPECT_EQ(FormulaText(s.Find(6, 6)->formula, 2), "SUM(F2:F4)");
    EXPECT_DOUBLE_EQ(Number(s, 6, 6), 3.5);
    EXPECT_EQ(Text(s, 6, 7), "3:30:00");
    for (int c = 1; c < s.Cols(); ++c)
        EXPECT_EQ(s.Find(7, c)->kind, CellKind::Empty) << c;
    // B's block starts after the blank row 7: records in rows 8 and 9, subtotal 0.5 + 1.25 = 1.75
    // in row 10.
    EXPECT_EQ(Text(s, 8, 1), "B");
    EXPECT_EQ(Text(s, 9, 2), "t4");
    EXPECT_EQ(FormulaText(s.Find(10, 6)->formula, 2), "SUM(F7:F8)");
    EXPECT_DOUBLE_EQ(Number(s, 10, 6), 1.75);
    EXPECT_EQ(s.LastUsedRow(), 10);
}

TEST(LogSheets, OneUserKeepsItsRowsAndOneSubtotal) {
    const DateTime day = EncodeDate(2026, 3, 2);
    // A single user gives its record in row 3 and the subtotal in row 4, with no blank row after
    // the last block.
    const WbSheet s = BuildTaskSheet({Task("Solo", "Design", day + 0.4, 2, 30)}, 2, "Tasks_x");
    EXPECT_DOUBLE_EQ(Number(s, 3, 6), 2.5);
    EXPECT_EQ(FormulaText(s.Find(4, 6)->formula, 2), "SUM(F2:F2)");
    EXPECT_DOUBLE_EQ(Number(s, 4, 6), 2.5);
    EXPECT_EQ(s.LastUsedRow(), 4);
}

// Column F keeps exact hours at every precision. Only the header and text of column G change:
// whole hours ("Hrs.") at 0, hh:mm at 1, hh:mm:ss at 2 and at 3.
TEST(LogSheets, PrecisionSetsTheTimeColumn) {
    const DateTime day = EncodeDate(2026, 3, 2);
    struct Case {
        int precision;
        int h, m;
        const char *header, *time, *subtotal;
        double cell;
    } cases[] = {
        {0, 2, 30, "Hrs.", "3", "3", 2.5}, // whole hours: halves go up, in the rows and the totals
        {0, 1, 29, "Hrs.", "1", "1", 1 + 29 / 60.0},
        {1, 1, 20, "hh:mm", "1:20", "1:20", 1 + 1 / 3.0},
        {2, 1, 20, "hh:mm:ss", "1:20:00", "1:20:00", 1 + 1 / 3.0},
        {3, 0, 1, "hh:mm:ss", "0:01:00", "0:01:00", 1 / 60.0},
    };
    for (const Case &c : cases) {
        const WbSheet s = BuildTaskSheet({Task("A", "t", day + 0.4, c.h, c.m)}, c.precision, "Tasks_x");
        EXPECT_EQ(Text(s, 1, 7), c.header) << c.precision;
        EXPECT_EQ(Text(s, 3, 7), c.time) << c.precision << " " << c.h << ":" << c.m;
        EXPECT_NEAR(Number(s, 3, 6), c.cell, 1e-9) << c.precision;
        EXPECT_EQ(Text(s, 4, 7), c.subtotal) << c.precision << " " << c.h << ":" << c.m;
    }
}

TEST(LogSheets, ActivitySheetHasItsOwnColumnsAndNamesStayText) {
    const DateTime day = EncodeDate(2026, 3, 2);
    std::vector<TActivityHistoryData> range = {
        ParseActivityLine(ActivityRecordLine("=SUM(A1)", "=a.dwg|Drafting", "", day + 0.5, Hours(0, 45)), 0)};
    const WbSheet s = BuildActivitySheet(range, 2, "Activ_x");
    EXPECT_EQ(s.Cols(), 10);
    EXPECT_EQ(Text(s, 1, 4), "Additional Information");
    EXPECT_EQ(Text(s, 1, 8), "hh:mm:ss");
    EXPECT_EQ(Text(s, 3, 1), "=SUM(A1)");
    EXPECT_EQ(Text(s, 3, 2), "=a.dwg");
    EXPECT_EQ(Text(s, 3, 5), "3/2/2026");
    // 0:45 is 0.75 hours. In this sheet the hours sit in column G, one column right of the task
    // sheet's F.
    EXPECT_DOUBLE_EQ(Number(s, 3, 7), 0.75);
    EXPECT_EQ(FormulaText(s.Find(4, 7)->formula, 2), "SUM(G2:G2)");
}

TEST(LogSheets, TaskReportLoadsTheLogOnceAndAddsOneSheet) {
    test::LogFixture f;
    const DateTime day = EncodeDate(2026, 3, 2);
    // An empty log gives false and exactly one message.
    EXPECT_FALSE(Button15Click(f.ctx, day, day + 6));
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].text, "No recorded task found.");
    EXPECT_EQ(f.prompter.shown[0].caption, "Wendrake Viewer Message.");

    // Only in the "Session Log" folder; one line of another installation.
    ASSERT_TRUE(ForceDirectoryPath(f.dir.File("Session Log")));
    const std::string stored =
        f.Stored({TaskRecordLine("Ann", "Design", "", At(2026, 3, 3, 9, 0), Hours(1, 0)),
                  TaskRecordLine("Bob", "Layout", "note", At(2026, 3, 4, 23, 30), Hours(0, 40)),
                  TaskRecordLine("Ann", "Check", "", At(2026, 2, 1, 9, 0), Hours(1, 0))}) +
        f.Stored({TaskRecordLine("Zed", "Other", "", At(2026, 3, 3, 9, 0), Hours(5, 0))}, "Other-code");
    ASSERT_TRUE(WriteFileAtomic(f.dir.File("Session Log/Tasks.dat"), stored));
    const int before = f.ctx.ShadowWorkbook.active;
    // A range with no records returns false and leaves the active sheet unchanged. The log is
    // still loaded, and only the three lines of this installation count.
    EXPECT_FALSE(Button15Click(f.ctx, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 7)));
    EXPECT_EQ(f.prompter.shown.back().text, "No tasks in this calendar range to display");
    EXPECT_EQ(f.ctx.ShadowWorkbook.active, before);
    EXPECT_EQ(f.ctx.TaskLogLines.Count(), 3);

    // March 2–8 takes Ann on 3/3 and Bob on 3/4 but not Ann's 2/1 line. That gives Ann in row 3,
    // her subtotal in 4, a blank row 5, Bob in 6 and his subtotal in 7.
    ASSERT_TRUE(Button15Click(f.ctx, day, day + 6));
    const Workbook &wb = f.ctx.ShadowWorkbook;
    // The new report replaces the placeholder sheet rather than adding beside it.
    ASSERT_EQ(wb.sheets.size(), 1u); // the placeholder went
    EXPECT_EQ(wb.active, 0);
    const WbSheet &s = wb.sheets[0];
    EXPECT_EQ(s.name, "Tasks_3-2-2026_to_3-8-2026");
    EXPECT_EQ(Text(s, 3, 1), "Ann");
    EXPECT_EQ(Text(s, 3, 2), "Design");
    EXPECT_EQ(Text(s, 6, 1), "Bob");
    EXPECT_EQ(Text(s, 6, 3), "note");
    EXPECT_EQ(s.LastUsedRow(), 7);
    for (int r = 1; r <= s.LastUsedRow(); ++r)
        EXPECT_NE(Text(s, r, 1), "Zed");

    // The same range again: the sheet exists, nothing happens.
    const size_t shown = f.prompter.shown.size();
    // The sheet name for this range already exists, so the click returns false with no new
    // message.
    EXPECT_FALSE(Button15Click(f.ctx, day, day + 6));
    EXPECT_EQ(f.ctx.ShadowWorkbook.sheets.size(), 1u);
    EXPECT_EQ(f.prompter.shown.size(), shown);
}

TEST(LogSheets, ActivityReportWithoutRecordsSaysSo) {
    test::LogFixture f;
    // Only a damaged line is stored, so no record parses and the workbook keeps its single
    // placeholder sheet.
    ASSERT_TRUE(WriteFileAtomic(f.dir.File("Activity.dat"), f.Stored({"damaged|line"})));
    EXPECT_FALSE(Button16Click(f.ctx, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8)));
    EXPECT_EQ(f.prompter.shown.back().text, "Activity has not been recorded as yet.");
    EXPECT_EQ(f.ctx.ShadowWorkbook.sheets.size(), 1u);
}

} // namespace
} // namespace wd
