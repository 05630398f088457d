/*
 * Checks the calendar and chart helpers behind the timeline report: week numbers and month grids,
 * the text a grid is saved as, the benchmark files SwitchMonth writes on leaving a month and reads
 * on return, and the session chart. BuildMonth makes the grid that CellFileText and ParseCellFile
 * round-trip and SwitchMonth saves under BenchmarkPath. Session lines pass through
 * SessionReportLines, then ReportSessionDaysOf, then ComputeSessionChart, with one user selection
 * filtering each stage.
 */
#include "viewer/reports/timeline.h"

#include "platform/files/file_utils.h"
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "support/test_support.h"
#include "viewer/main/sheets/report_day_lines.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace wd {
namespace {

using test::HistoryItem;

// Week 1 is the partial week holding 1 January, and each Sunday starts a new week. The
// expectations fit (day index in the year + weekday of 1 January, Sunday = 0) / 7 + 1. For
// example, 1 March 2024 is index 60 and 1 January 2024 is a Monday, so (60 + 1) / 7 + 1 = 9.
TEST(CalendarWeek, WeeksRunSundayToSaturdayFromFirstJanuary) {
    struct Case {
        int y, m, d, week;
    } cases[] = {
        {2023, 1, 1, 1},                     // a Sunday
        {2023, 1, 7, 1},    {2023, 1, 8, 2}, // the year starts on a Sunday: 8 January in week 2
        {2022, 1, 1, 1},                     // a Saturday
        {2022, 1, 2, 2},                     // the year starts on a Saturday: 2 January in week 2
        {2024, 12, 31, 53}, {2024, 3, 1, 9}, {2020, 12, 31, 53}, {2021, 1, 1, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalendarWeekNumber(EncodeDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST(CalendarMonth, MonthsCompareAsYearAndMonth) {
    // 2021 + 2 and 2020 + 3 both make 2023, so a key built from that sum would call these months
    // equal.
    EXPECT_FALSE(MonthOf(EncodeDate(2021, 2, 1)) == MonthOf(EncodeDate(2020, 3, 1))); // equal sums
    EXPECT_TRUE(MonthOf(EncodeDate(2021, 2, 1)) == MonthOf(EncodeDate(2021, 2, 28)));
}

// Returns the highest row from 1 up that has any non-empty cell, skipping row 0 and column 0,
// which hold the weekday names and week numbers. A grid with no dates gives 0.
int RowsUsed(const CalendarCells &c) {
    int rows = 0;
    for (int r = 1; r < kCalendarRows; ++r)
        for (int k = 1; k < kCalendarCols; ++k)
            if (!c.At(k, r).empty())
                rows = r;
    return rows;
}

// Row counts follow from the first weekday and the month's length. February 2015 starts on a
// Sunday with 28 days and fills rows 1 to 4 exactly. In January 2022, which starts on a Saturday,
// the 1st sits alone in column 7 and the 30th and 31st spill into row 6.
TEST(CalendarMonth, LayoutsByWeekday) {
    struct Case {
        MonthKey month;
        int rows;
        int firstCol;
        const char *lastDay;
        std::vector<std::string> weeks;
    } cases[] = {
        {{2020, 2}, 5, 7, "29", {"5", "6", "7", "8", "9", ""}},  // leap year, starts Saturday
        {{2015, 2}, 4, 1, "28", {"6", "7", "8", "9", "", ""}},   // non-leap, starts Sunday: four rows
        {{2022, 1}, 6, 7, "31", {"1", "2", "3", "4", "5", "6"}}, // starts Saturday: six rows
        {{2024, 12}, 5, 1, "31", {"49", "50", "51", "52", "53", ""}},
    };
    for (const Case &c : cases) {
        const CalendarCells cells = BuildMonth(c.month);
        EXPECT_EQ(RowsUsed(cells), c.rows) << c.month.year << "/" << c.month.month;
        EXPECT_EQ(cells.At(c.firstCol, 1), "1");
        EXPECT_EQ(cells.At(1, 0), "Sun");
        EXPECT_EQ(cells.At(7, 0), "Sat");
        bool found = false;
        for (int r = 1; r < kCalendarRows; ++r)
            for (int k = 1; k < kCalendarCols; ++k)
                found = found || cells.At(k, r) == c.lastDay;
        EXPECT_TRUE(found);
        // Column 0 holds each used row's week number. February 2020 opens in week 5: 1 February is
        // index 31 and 1 January 2020 is a Wednesday, so (31 + 3) / 7 + 1 = 5.
        for (int r = 1; r < kCalendarRows; ++r)
            EXPECT_EQ(cells.At(0, r), c.weeks[static_cast<size_t>(r - 1)]) << r;
    }
}

// The saved text opens with a "columns,rows" size line, then "cw col,width" lines and
// "col,row,text" lines. Inside the text, CR LF becomes a backslash-n pair and each backslash is
// doubled, so the path's own backslash-n reads back as two characters, not as a break.
TEST(CellFile, RoundTripKeepsBreaksAndBackslashes) {
    CalendarCells cells = BuildMonth({2024, 5});
    cells.At(3, 2) = "8\r\nKick-off\r\nC:\\plans\\n1\r\n";
    // The commas and quotes here come back whole, so a cell's text runs to the end of its line.
    cells.At(4, 2) = "9\r\n100% \"done\", 3,4\r\n";
    cells.colWidths[2] = 77;
    const std::string text = CellFileText(cells);
    EXPECT_EQ(text.substr(0, 5), "8,7\r\n");
    EXPECT_NE(text.find("cw 2,77\r\n"), std::string::npos);
    EXPECT_NE(text.find("3,2,8\\nKick-off\\nC:\\\\plans\\\\n1\\n\r\n"), std::string::npos);
    int skipped = -1;
    const std::optional<CalendarCells> back = ParseCellFile(text, &skipped);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cells, cells.cells);
    EXPECT_EQ(back->colWidths, cells.colWidths);
    EXPECT_EQ(skipped, 0);
}

TEST(CellFile, DamagedFilesAreSkippedOrRefused) {
    EXPECT_FALSE(ParseCellFile(""));
    EXPECT_FALSE(ParseCellFile("1,1,Sun\r\n")); // no size line
    EXPECT_FALSE(ParseCellFile("x,7\r\n0,0,a\r\n"));
    int skipped = 0;
    // Under the 8,7 size line, columns run 0 to 7 and rows 0 to 6. That makes five lines skipped:
    // column 9, row 7, row -1, a cell line with no text and a width for column 99.
    const auto c =
        ParseCellFile("8,7\r\n9,1,out\r\n1,7,out\r\n1,-1,x\r\n2,3\r\ncw 99,4\r\n2,3,ok\r\n", &skipped);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->At(2, 3), "ok");
    EXPECT_EQ(skipped, 5);
}

// The arguments are the data folder, the month shown (nullopt for none), its cells and the month
// to show.
TEST(Benchmarks, PreviousMonthIsWrittenAndReadBack) {
    test::TempDir dir;
    const std::string data = dir.Path() + "/data";
    MonthSwitch s = SwitchMonth(data, std::nullopt, {}, {2024, 5});
    EXPECT_TRUE(s.changed);
    EXPECT_FALSE(s.savedPrevious);
    EXPECT_EQ(s.cells.cells, BuildMonth({2024, 5}).cells);
    CalendarCells may = s.cells;
    may.At(4, 2) = "7\r\nReview\r\n";
    // Same month: nothing happens.
    EXPECT_FALSE(SwitchMonth(data, MonthKey{2024, 5}, may, {2024, 5}).changed);
    // Leaving May writes its edited cells. The file name carries the month unpadded, as in 2024_5.
    s = SwitchMonth(data, MonthKey{2024, 5}, may, {2024, 6});
    EXPECT_TRUE(s.savedPrevious);
    EXPECT_EQ(BenchmarkPath(data, {2024, 5}), data + "/BenchMarks/2024_5_BenchMarks.tbl");
    EXPECT_TRUE(TestMyFileExists(data + "/BenchMarks/2024_5_BenchMarks.tbl"));
    s = SwitchMonth(data, MonthKey{2024, 6}, s.cells, {2024, 5});
    EXPECT_EQ(s.cells.At(4, 2), "7\r\nReview\r\n");
    // A damaged file: the month is built and the problem reported.
    test::WriteTextFile(data + "/BenchMarks/2024_7_BenchMarks.tbl", "garbage\r\n");
    s = SwitchMonth(data, MonthKey{2024, 5}, s.cells, {2024, 7});
    EXPECT_EQ(s.cells.cells, BuildMonth({2024, 7}).cells);
    EXPECT_NE(s.problem.find("File contains no data or corrupt file "), std::string::npos);
}

// A plain file sits where the BenchMarks folder belongs, so saving May fails. June is still built
// and shown, and the failure is reported in problem.
TEST(Benchmarks, UnwritableFolderStillShowsTheNewMonth) {
    test::TempDir dir;
    const std::string data = dir.Path() + "/data";
    ASSERT_TRUE(ForceDirectoryPath(data));
    test::WriteTextFile(data + "/BenchMarks", "a file where the folder goes");
    const MonthSwitch s = SwitchMonth(data, MonthKey{2024, 5}, BuildMonth({2024, 5}), {2024, 6});
    EXPECT_TRUE(s.changed);
    EXPECT_FALSE(s.savedPrevious);
    EXPECT_FALSE(s.problem.empty());
    EXPECT_EQ(s.cells.cells, BuildMonth({2024, 6}).cells);
}

// Every line gets its own CR LF, the last one included.
TEST(Milestones, MemoLinesEachEndWithCrLf) {
    EXPECT_EQ(MilestoneText({"12", "Release"}), "12\r\nRelease\r\n");
    EXPECT_EQ(MilestoneText({}), "");
}

// The chart defaults below add 8 a day for Ann and 6 for Bob, and nothing for the Inactive Old.
std::vector<TUsers> Table() {
    return {{"Ann", "Active", 8, 40}, {"Bob", "Active", 6, 30}, {"Old", "Inactive", 5, 25}};
}

constexpr int kSat = 45416; // Saturday 4 May 2024

// Spans are day fractions, so ".2500-.5000" is a quarter day, or 6 hours.
StringList SessionLines(const std::vector<std::tuple<std::string, int, std::string>> &lines) {
    StringList l;
    for (const auto &[user, day, spans] : lines)
        l.Add(user + DaySerialText(day) + "=" + spans + "|");
    return l;
}

// The range ends at kSat + 1, so the kSat + 5 line drops out. The result opens with an entry whose
// DayNo is empty, then holds one entry per day, and Saturday carries both Ann's and Bob's spans.
TEST(SessionDays, OneEntryPerDayWithTheSelectedUsersSpans) {
    const StringList lines = SessionLines({{"Ann", kSat, "(.2500-.5000)"},
                                           {"Bob", kSat, "(.5000-.6250)"},
                                           {"Ann", kSat + 1, "(.2500-.3750)"},
                                           {"Ann", kSat + 5, "(.2500-.3750)"}});
    std::vector<THistory> days =
        ReportSessionDaysOf(SessionReportLines(lines, kSat, kSat + 1), Table(), {true, {}});
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].DayNo, "");
    EXPECT_EQ(days[1].Segments.size(), 2u);
    days = ReportSessionDaysOf(SessionReportLines(lines, kSat, kSat + 1), Table(), {false, {"Bob"}});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1].User, "Bob");
}

TEST(SessionChart, FooterWeekendsAndDefaults) {
    const StringList lines = SessionLines({{"Ann", kSat, "(.2500-.5000)"},
                                           {"Ann", kSat + 2, "(.2500-.5000)"},
                                           {"Bob", kSat + 2, "(.5000-.6250)"}});
    // Spent adds every span: Ann's 6 hours on Saturday and Monday plus Bob's 3 on Monday give 15.
    // The default adds the selected Active users' daily hours for each day that has sessions. That
    // is 14 for Saturday and 14 for Monday, giving 28 and 54%, or only Monday's 14 and 107%
    // without weekends. Bob alone gives 3 of 6, or 50%.
    struct Case {
        UserSelection sel;
        bool weekends;
        double spent, defaultTotal;
        double saturdayPoint;
        const char *footer;
    } cases[] = {
        {{true, {}},
         true,
         15,
         28.000001,
         6,
         "Weekly Hours Default: 28.00 Weekly Hours Spent: 15.00 Percent: 54%\r"
         "Showing results for all users"},
        // Saturday work raises the hours spent but adds no default day; its point is 0.
        {{true, {}},
         false,
         15,
         14.000001,
         0,
         "Weekly Hours Default: 14.00 Weekly Hours Spent: 15.00 Percent: 107%\r"
         "Showing results for all users"},
        {{false, {"Bob"}},
         true,
         3,
         6.000001,
         -1,
         "Weekly Hours Default: 6.00 Weekly Hours Spent: 3.00 Percent: 50%\r"
         "Showing results for user(s): Bob,"},
    };
    for (const Case &c : cases) {
        const SessionChart chart = ComputeSessionChart(
            ReportSessionDaysOf(SessionReportLines(lines, kSat, kSat + 6), Table(), c.sel), Table(), c.sel,
            c.weekends);
        EXPECT_NEAR(chart.spent, c.spent, 1e-6);
        EXPECT_NEAR(chart.defaultTotal, c.defaultTotal, 1e-9);
        EXPECT_EQ(chart.footer, c.footer);
        if (c.saturdayPoint >= 0) {
            ASSERT_FALSE(chart.points.empty());
            EXPECT_EQ(chart.points[0].day, kSat);
            EXPECT_NEAR(chart.points[0].hours, c.saturdayPoint, 1e-6);
        }
    }
}

// With no sessions the percent reads 0% rather than dividing by a zero default.
TEST(SessionChart, NoSessionsGiveZeroTotals) {
    const SessionChart chart = ComputeSessionChart({THistory{}}, Table(), {true, {}}, true);
    EXPECT_TRUE(chart.points.empty());
    EXPECT_EQ(chart.axisMax, 10);
    EXPECT_EQ(chart.footer, "Weekly Hours Default: 0.00 Weekly Hours Spent: 0.00 Percent: 0%\r"
                            "Showing results for all users");
}

} // namespace
} // namespace wd
