/*
 * Checks the week-grid report from its layout through to the commands that build it.
 * WeekGridLayout splits a day range into blocks of weeks, and DaySpanHours turns a day's stored
 * spans into hours, rounding up when asked. BuildWeekGridSheet lays users out by tab with day
 * values, sums and ratio formulas, in a session kind and a file-details kind. The command tests
 * drive Button5Click and SpinEdit2Change on a ViewerContext fed with text lines, and GetUserProps
 * must read the user lines before any report is asked for. ReportSessionDaysOf is checked on its
 * own and through the reports page, which fills the context without adding a sheet.
 */
#include "viewer/main/sheets/report_week_grid.h"

#include "platform/text/format.h"
#include "viewer/main/sheets/report_commands.h"
#include "viewer/main/sheets/report_day_lines.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/sheet_cells.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

using test::HistoryItem;
using test::Num;
using test::Text;

// kJan1 is kDec29 + 3, so in a grid starting on kDec29 New Year's Day is day index 3, column
// DayCol(3).
constexpr int kDec29 = 46020; // Monday 12/29/2025
constexpr int kJan1 = 46023;  // Thursday 1/1/2026

// Every case starts on a Monday, so weeks line up with the range. weeksPerBlock comes out as
// maxDayColumns / 7, and blocks is the weeks rounded up to whole blocks: 400 days is 57.1 weeks,
// which makes 58 one-week blocks, or 11.4 five-week blocks and so 12.
TEST(WeekGridLayout, BlocksOfTheRange) {
    struct Case {
        int days, maxDayColumns, weeksPerBlock, blocks;
    } cases[] = {{10, 7, 1, 2},  {3, 35, 5, 1},   {7, 7, 1, 1},    {14, 14, 2, 1},
                 {15, 14, 2, 2}, {400, 7, 1, 58}, {400, 35, 5, 12}};
    for (const Case &c : cases) {
        const WeekGridShape s = WeekGridLayout(kDec29, kDec29 + c.days - 1, c.maxDayColumns);
        EXPECT_EQ(s.weeksPerBlock, c.weeksPerBlock) << c.days << "/" << c.maxDayColumns;
        EXPECT_EQ(s.blocks, c.blocks) << c.days << "/" << c.maxDayColumns;
    }
}

// 9:00-10:00 as stored (.3750-.4167) is 1.0008 hours.
constexpr double kStoredHour = .0417 * 24;

// Spans are fractions of a day, and hours are their length × 24. With a round-up step the length
// rises to the next step unless it lies only seconds above one. .3750-.4174 is .0424 day, about 61
// minutes, so it gives 1.25 at 15 and 2 at 60, while .3750-.4167 is about 3 s over the hour and
// stays 1. A step of 0 keeps the stored length, a malformed span gives no value, and an empty list
// gives 0.
TEST(DaySpanHours, StoredTotalAndRoundUpFromTheNearMinute) {
    struct Case {
        std::vector<std::string> spans;
        int roundUp;
        std::optional<double> hours;
    } cases[] = {
        {{"(.3750-.4167)"}, 15, 1.0},  // 9:00-10:00 stored with four decimals stays one hour
        {{"(.3750-.4174)"}, 15, 1.25}, // 1 h 01 min
        {{"(.3333-.4167)"}, 15, 2.0},  // exactly 2 h
        {{"(.3750-.4167)", "(.5000-.5104)"}, 0, .0521 * 24}, // as stored, not whole minutes
        {{"(.3750-.4174)"}, 0, .0424 * 24},
        {{"(.3750-.4174)"}, 60, 2.0},
        {{"(.5000-.5003)"}, 0, .0003 * 24},            // 26 s is not 0
        {{"(.5000-.5003)"}, 15, .25},                  // and still rises one step
        {{"(.5000-.5001)"}, 15, 0.0},                  // 9 s of a day: within a span's slack of 0
        {{"(.3750-.4167)", "(.5000-.5417)"}, 15, 2.0}, // two hours, each stored 3 s long
        {{"(.37x0-.4174)"}, 15, std::nullopt},
        {{}, 15, 0.0},
        // Spans of two sessions of one user that overlap count their common time once.
        {{"(.2500-.5000)", "(.3750-.4375)", "(.5000-.6250)"}, 0, 9.0},
        {{"(.5000-.6250)", "(.2500-.5000)", "(.4000-.5500)"}, 0, 9.0},
        {{"(.2500-.5000)", "(.2500-.5000)"}, 0, 6.0},
        // A reversed span covers nothing, it takes nothing from the day.
        {{"(.2500-.5000)", "(.6000-.5000)"}, 0, 6.0},
    };
    for (const Case &c : cases) {
        const std::optional<double> h = DaySpanHours(c.spans, c.roundUp);
        // A malformed span must give no value at all, so presence is compared before the number is
        // read.
        ASSERT_EQ(h.has_value(), c.hours.has_value());
        if (h) {
            EXPECT_NEAR(*h, *c.hours, 1e-9) << c.spans.size() << " " << c.roundUp;
        }
    }
}

// Range names are month-day-year without leading zeros, joined by _to_. Details prefixes pad the
// number to two digits.
TEST(WeekGridNames, RangeAndDetailsNumbers) {
    EXPECT_EQ(RangeSheetName(kDec29, kJan1 + 3), "12-29-2025_to_1-4-2026");
    EXPECT_EQ(DetailsSheetPrefix(1), "Det01_");
    EXPECT_EQ(DetailsSheetPrefix(9), "Det09_");
    EXPECT_EQ(DetailsSheetPrefix(10), "Det10_");
    EXPECT_EQ(DetailsSheetPrefix(11), "Det11_");
}

// The inputs keep a pointer to users, so the table must outlive every BuildWeekGridSheet call made
// with them. kind and maxDayColumns keep their defaults, which give one week a block, as DayCol
// assumes.
WeekGridInputs SessionInputs(int first, int last, std::vector<std::string> tabs,
                             const std::vector<TUsers> &users) {
    WeekGridInputs in;
    in.firstDay = first;
    in.lastDay = last;
    in.tabs = std::move(tabs);
    in.users = &users;
    in.defaultColor = 0x00123456;
    return in;
}

// Grid column of day index i of block 0 (one week a block).
int DayCol(int i) {
    // Each week takes ten columns after the four leading ones: seven days, then the week total and
    // ratio among the rest. DayCol(3) is 8, column H, as in =SUM(H4:H6), and day 7 would start the
    // next week at column 15.
    return 4 + 10 * (i / 7) + i % 7 + 1;
}

// Four tabs give rows 4 to 7 under the two fixed header rows. Cy has no entry in users, and Bob's
// line ten days on falls outside the seven-day range.
TEST(WeekGridSheet, ManyUsersAcrossNewYear) {
    const std::vector<TUsers> users = {{"Ann", "Active", 7.5, 37.5, 0x000000FF},
                                       {"Bob", "Active", 8, 40, 0x0000FF00}};
    // Monday 12/29/2025 to Sunday 1/4/2026: one week, New Year's day on Thursday.
    WeekGridInputs in = SessionInputs(kDec29, kDec29 + 6, {"All Users", "Ann", "Bob", "Cy"}, users);
    const std::vector<THistory> lines = {
        HistoryItem("Ann", kDec29 + 2, {"(.9000-.9990)"}), // New Year's Eve, late
        HistoryItem("Ann", kJan1, {"(.0010-.0500)", "(.3750-.4167)"}),
        HistoryItem("Bob", kJan1, {"(.3750-.5000)"}),
        HistoryItem("Bob", kJan1 + 10, {"(.3750-.5000)"}), // after the range: no column
    };
    const WbSheet s = BuildWeekGridSheet(in, lines, "Sess_x");
    EXPECT_EQ(s.fixedRows, 2);
    EXPECT_EQ(s.Cols(), 16);
    EXPECT_EQ(s.Rows(), 10);
    EXPECT_EQ(Text(s, 1, 1), "Session Detail Report");
    EXPECT_EQ(Text(s, 2, 1), "From 12/29/2025 To 1/4/2026");
    EXPECT_EQ(Text(s, 1, DayCol(0)), "Mon");
    EXPECT_EQ(Text(s, 1, DayCol(3)), "Thur");
    EXPECT_EQ(Text(s, 1, DayCol(6)), "Sun");
    EXPECT_EQ(Text(s, 2, DayCol(2)), "12/31/2025");
    EXPECT_EQ(Text(s, 2, DayCol(3)), "1/1/2026");
    // Rows: All Users 4, Ann 5, Bob 6, Cy 7.
    EXPECT_EQ(Text(s, 5, 1), "Ann");
    // Day values are the stored spans × 24, not whole minutes.
    EXPECT_NEAR(Num(s, 5, DayCol(2)), 0.099 * 24, 1e-9);
    // Ann's two Jan 1 spans add up: .0500 - .0010 = .049 plus .4167 - .3750 = .0417. Her late New
    // Year's Eve span before it is .9990 - .9000 = .099.
    EXPECT_NEAR(Num(s, 5, DayCol(3)), (0.049 + .0417) * 24, 1e-9);
    // .5000 - .3750 is .125 day, exactly 3 hours.
    EXPECT_NEAR(Num(s, 6, DayCol(3)), 3.0, 1e-9);
    EXPECT_EQ(s.Find(6, DayCol(4))->kind, CellKind::Empty);
    // The standard day and week hours come from Ann's users entry, and each cell carries a comment
    // that names it.
    EXPECT_NEAR(Num(s, 5, 2), 7.5, 1e-9);
    EXPECT_EQ(s.Find(5, 2)->comment, "Standard Day Hours");
    EXPECT_NEAR(Num(s, 5, 3), 37.5, 1e-9);
    EXPECT_EQ(s.Find(5, 3)->comment, "Standard Week Hours");
    // Week total and ratio over the week's standard hours (all seven days inside).
    const double annWeek = Num(s, 5, DayCol(2)) + Num(s, 5, DayCol(3));
    // Ann's only days are Wednesday and Thursday, so the week total is their sum.
    EXPECT_NEAR(Num(s, 5, 12), annWeek, 1e-9);
    EXPECT_NEAR(Num(s, 5, 13), annWeek / 37.5, 1e-9);
    // Formula references run one row below the grid rows that Text and Num use: Ann's ratio at
    // grid row 5 reads L4/C4.
    EXPECT_EQ(CellEditText(s, 5, 13), "=SUM(L4/C4)");
    // All Users sums the rows below, also the day columns and the standard hours.
    EXPECT_NEAR(Num(s, 4, DayCol(3)), Num(s, 5, DayCol(3)) + 3.0, 1e-9);
    // 15.5 is Ann's 7.5 plus Bob's 8; Cy adds no standard hours.
    EXPECT_NEAR(Num(s, 4, 2), 15.5, 1e-9);
    // H4:H6 in formula rows is Ann, Bob and Cy at grid rows 5 to 7, in column DayCol(3).
    EXPECT_EQ(CellEditText(s, 4, DayCol(3)), "=SUM(H4:H6)");
    // A tab without day lines: no colour, no hours, still summed.
    EXPECT_EQ(s.Find(7, 1)->color, kNoCellColor);
    EXPECT_EQ(s.Find(7, 2)->kind, CellKind::Empty);
    EXPECT_EQ(s.Find(5, 1)->color, 0x000000FFu);
    // Ann's users colour is on her day cells as well as on her name.
    EXPECT_EQ(s.Find(5, 9)->color, 0x000000FFu);
    EXPECT_EQ(s.Find(4, 1)->color, kAllUsersRowColor);
}

// With a single tab and no All Users tab, Ann takes row 4, the first data row, and her ratio
// divides by her 40 week hours.
TEST(WeekGridSheet, OneUserKeepsItsValuesInTheFirstRow) {
    const std::vector<TUsers> users = {{"Ann", "Active", 8, 40, 0x000000FF}};
    WeekGridInputs in = SessionInputs(kDec29, kDec29 + 6, {"Ann"}, users);
    const WbSheet s = BuildWeekGridSheet(in, {HistoryItem("Ann", kDec29, {"(.3750-.4167)"})}, "Sess_x");
    EXPECT_EQ(Text(s, 4, 1), "Ann");
    EXPECT_NEAR(Num(s, 4, DayCol(0)), kStoredHour, 1e-9);
    EXPECT_NEAR(Num(s, 4, 2), 8, 1e-9);
    EXPECT_NEAR(Num(s, 4, 12), kStoredHour, 1e-9);
    EXPECT_NEAR(Num(s, 4, 13), kStoredHour / 40, 1e-9);
    EXPECT_EQ(s.Find(4, DayCol(0))->kind, CellKind::Number);
}

// When a week of a block holds fewer days of the range, the ratio divides by the day hours in
// column B times those days instead of by the week hours in column C. A week with no days gets a
// factor of 0.
TEST(WeekGridSheet, PartWeeksDivideByTheirDays) {
    const std::vector<TUsers> users;
    struct Case {
        int days, maxDayColumns;
        int row, col;
        std::string ratio;
    } cases[] = {
        // 10 days a week a block: the second block's week has three days.
        {10, 7, 12, 13, "=SUM(L11/(B11*3))"},
        {10, 7, 4, 13, "=SUM(L3/C3)"},
        // 3 days in five-week blocks: weeks 2 to 5 have none.
        {3, 35, 4, 13, "=SUM(L3/(B3*3))"},
        {3, 35, 4, 23, "=SUM(V3/(B3*0))"},
    };
    for (const Case &c : cases) {
        WeekGridInputs in = SessionInputs(kDec29, kDec29 + c.days - 1, {"All Users", "Ann", "Bob"}, users);
        in.maxDayColumns = c.maxDayColumns;
        const WbSheet s =
            BuildWeekGridSheet(in, {HistoryItem("Ann", kDec29 + c.days - 1, {"(.3750-.4167)"})}, "x");
        EXPECT_EQ(CellEditText(s, c.row, c.col), c.ratio) << c.days << "/" << c.maxDayColumns;
    }
    // users is empty here, so no row has standard hours, and Bob's ratio shows the division error.
    WeekGridInputs in = SessionInputs(kDec29, kDec29 + 9, {"All Users", "Ann", "Bob"}, users);
    const WbSheet s = BuildWeekGridSheet(in, {HistoryItem("Ann", kDec29 + 9, {"(.3750-.4167)"})}, "x");
    // Second block: dates only for its first three days; the last day's value there.
    EXPECT_EQ(Text(s, 9, 5), "1/5/2026");
    EXPECT_EQ(Text(s, 9, 7), "1/7/2026");
    EXPECT_EQ(s.Find(9, 8)->kind, CellKind::Empty);
    // Row 12 is Ann's row in the second block, and column 7 is that block's third day, kDec29 + 9.
    EXPECT_NEAR(Num(s, 12, 7), kStoredHour, 1e-9);
    EXPECT_EQ(CellValueAt(s, 13, 13).text, kDivZeroError); // Bob: no standard hours
}

// docUsers give edit and elapsed seconds per user, shown as hours in columns 2 and 3: 1800 s is
// 0.5 and 3600 s is 1.0. Bob has seconds but no day line, so his row stays empty. Fourteen day
// columns put two weeks in a block, so a second Week Totals heading appears at column 22.
TEST(WeekGridSheet, FileDetailsColumnsFromTheCache) {
    const std::vector<TUsers> users = {{"Ann", "Active", 8, 40, 0x000000FF}};
    WeekGridInputs in = SessionInputs(kDec29, kDec29 + 13, {"All Users", "Ann", "Bob"}, users);
    in.kind = WeekGridKind::FileDetails;
    in.maxDayColumns = 14;
    in.docFileName = "a.dwg";
    in.docFullPath = "/p/a.dwg";
    in.docUsers = {{"Ann", 1800, 3600}, {"Bob", 7200, 7200}};
    const WbSheet s = BuildWeekGridSheet(in, {HistoryItem("Ann", kDec29, {"(.3750-.4167)"})}, "Det01_x");
    EXPECT_EQ(Text(s, 1, 1), "a.dwg");
    EXPECT_EQ(s.Find(1, 1)->comment, "/p/a.dwg");
    EXPECT_EQ(Text(s, 1, 2), "Edit Time");
    EXPECT_EQ(Text(s, 1, 12), "Week Totals");
    EXPECT_EQ(Text(s, 2, 22), "Week Totals");
    EXPECT_NEAR(Num(s, 5, 2), 0.5, 1e-9);
    EXPECT_NEAR(Num(s, 5, 3), 1.0, 1e-9);
    EXPECT_EQ(s.Find(6, 2)->kind, CellKind::Empty);   // Bob has no day line
    EXPECT_EQ(CellEditText(s, 4, 12), "=SUM(L4:L5)"); // "Week Totals" has a header: summed
}

// Names that start with = are stored as text cells and still match their day lines, so the =1/0
// user gets the stored hour.
TEST(WeekGridSheet, NamesThatLookLikeFormulasStayText) {
    const std::vector<TUsers> users;
    WeekGridInputs in = SessionInputs(kDec29, kDec29 + 6, {"All Users", "=SUM(B1:B9)", "=1/0"}, users);
    const WbSheet s = BuildWeekGridSheet(in, {HistoryItem("=1/0", kDec29, {"(.3750-.4167)"})}, "Sess_x");
    EXPECT_EQ(s.Find(5, 1)->kind, CellKind::Text);
    EXPECT_EQ(Text(s, 5, 1), "=SUM(B1:B9)");
    EXPECT_EQ(s.Find(6, 1)->kind, CellKind::Text);
    EXPECT_NEAR(Num(s, 6, DayCol(0)), kStoredHour, 1e-9);
}

// clock and prompter are declared before ctx, so they are built before ctx takes them; moving ctx
// above them would hand it unbuilt objects. GetUserProps must follow the user lines so that Ann
// and Bob have their day and week hours.
struct CommandSetup {
    CommandSetup() : ctx(clock, prompter) {
        ctx.UserLines.Add("Ann=Active|255|8.00|40.00|");
        ctx.UserLines.Add("Bob=Active|65280|8.00|40.00|");
        GetUserProps(ctx);
    }
    // This is the session request for a range, with both users under an All Users tab, so Ann
    // lands on grid row 5.
    WeekReportRequest Session(int first, int last) const {
        WeekReportRequest r;
        r.firstDay = first;
        r.lastDay = last;
        r.tabs = {"All Users", "Ann", "Bob"};
        return r;
    }
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx;
};

// One request runs through each stop in order: no lines at all, then only a line after the range,
// then a line inside it, then a second build that is refused once SessionReportMade is set.
TEST(SessionReportCommand, BuildsOnceAndStopsLeaveTheActiveSheet) {
    CommandSetup s;
    WbSheet own("Mine", 4, 4);
    SetFormulaCell(own, 2, 2, "=A2", 1);
    InsertSheet(s.ctx.ShadowWorkbook, 0, own);
    s.ctx.ShadowWorkbook.active = 0;

    // No lines: the message, and the active sheet keeps its one fixed row.
    EXPECT_FALSE(Button5Click(s.ctx, s.Session(kDec29, kDec29 + 6)).built);
    ASSERT_EQ(s.prompter.shown.size(), 1u);
    EXPECT_EQ(s.prompter.shown[0].text, kNoDataInRange);
    EXPECT_EQ(s.prompter.shown[0].caption, kViewerMessageCaption);
    EXPECT_EQ(s.ctx.ShadowWorkbook.Active().fixedRows, 1);

    // Day 46040 is after kDec29 + 6, so there are session lines but none in the range.
    s.ctx.SessionLines.Add("Ann46040=(.3750-.4167)|");
    EXPECT_FALSE(Button5Click(s.ctx, s.Session(kDec29, kDec29 + 6)).built);
    EXPECT_EQ(s.prompter.shown.back().text, kNoSessionData);

    s.ctx.SessionLines.Add("Ann46021=(.3750-.4174)|");
    s.ctx.reg.RoundTo = 15;
    // .3750-.4174 is about 61 minutes, which rounds up to 1.25 at 15-minute steps and to 1.5 at
    // 30.
    const ReportOutcome made = Button5Click(s.ctx, s.Session(kDec29, kDec29 + 6));
    ASSERT_TRUE(made.built);
    EXPECT_EQ(made.sheetName, "Sess_12-29-2025_to_1-4-2026");
    EXPECT_TRUE(s.ctx.SessionReportMade);
    // The new sheet goes in front and becomes active, pushing Mine to index 1, and no Sheet1 is
    // left behind.
    EXPECT_EQ(s.ctx.ShadowWorkbook.active, 0);
    EXPECT_EQ(FindSheet(s.ctx.ShadowWorkbook, "Sheet1"), -1);
    EXPECT_NEAR(Num(s.ctx.ShadowWorkbook.Active(), 5, DayCol(1)), 1.25, 1e-9);
    const size_t sheets = s.ctx.ShadowWorkbook.sheets.size();
    EXPECT_FALSE(Button5Click(s.ctx, s.Session(kDec29, kDec29 + 6)).built);
    EXPECT_EQ(s.ctx.ShadowWorkbook.sheets.size(), sheets);

    // A round-up change deletes the session sheet; the rebuild shows the new rounding.
    s.ctx.reg.RoundTo = 30;
    EXPECT_EQ(SpinEdit2Change(s.ctx), RoundUpRebuild::Session);
    EXPECT_EQ(FindSheet(s.ctx.ShadowWorkbook, made.sheetName), -1);
    ASSERT_TRUE(Button5Click(s.ctx, s.Session(kDec29, kDec29 + 6)).built);
    EXPECT_NEAR(Num(s.ctx.ShadowWorkbook.Active(), 5, DayCol(1)), 1.5, 1e-9);
    EXPECT_EQ(FindSheet(s.ctx.ShadowWorkbook, "Mine"), 1);
}

// The active sheet's name prefix picks what a round-up change rebuilds. Any rebuild deletes that
// sheet, Tasks also empties TaskLogLines, and a details sheet is left alone.
TEST(SessionReportCommand, RoundUpChangeByTheActiveSheetsName) {
    struct Case {
        const char *name;
        RoundUpRebuild rebuild;
    } cases[] = {{"Sess_1", RoundUpRebuild::Session},
                 {"xTasks_1", RoundUpRebuild::Tasks},
                 {"Activ_1", RoundUpRebuild::Activity},
                 {"Det01_1", RoundUpRebuild::None}};
    for (const Case &c : cases) {
        CommandSetup s;
        s.ctx.TaskLogLines.Add("t");
        AddReportSheet(s.ctx.ShadowWorkbook, WbSheet(c.name, 3, 3));
        EXPECT_EQ(SpinEdit2Change(s.ctx), c.rebuild) << c.name;
        EXPECT_EQ(FindSheet(s.ctx.ShadowWorkbook, c.name) >= 0, c.rebuild == RoundUpRebuild::None) << c.name;
        EXPECT_EQ(s.ctx.TaskLogLines.Empty(), c.rebuild == RoundUpRebuild::Tasks) << c.name;
    }
}

// An empty file list stops the build with its own message before any document line is read. After
// that, each build has a new lastDay, and the sheets are numbered 1 to 10 in the order built.
// File-details builds leave SessionReportMade false.
TEST(FileDetailsCommand, NumbersItsSheets) {
    CommandSetup s;
    s.ctx.common.settings.LinePrefix = "P";
    WeekReportRequest r = s.Session(kDec29, kDec29 + 6);
    r.sender = ReportSender::FileDetails;
    r.docPath = "/p/a.dwg";
    r.fileListEmpty = true;
    EXPECT_FALSE(Button5Click(s.ctx, r).built);
    EXPECT_EQ(s.prompter.shown.back().text, kNoFilesListed);
    r.fileListEmpty = false;
    s.ctx.CurrentDocLines.Add("P03?Ann46021=(.3750-.4167)|");
    for (int n = 1; n <= 10; ++n) {
        r.lastDay = kDec29 + 6 + n;
        const ReportOutcome o = Button5Click(s.ctx, r);
        ASSERT_TRUE(o.built);
        EXPECT_EQ(o.sheetName.substr(0, 6), DetailsSheetPrefix(n));
    }
    EXPECT_EQ(Text(s.ctx.ShadowWorkbook.Active(), 1, 1), "a.dwg");
    EXPECT_FALSE(s.ctx.SessionReportMade);
}

// Index 0 holds the spans of the lines left out, except that an empty selection gives none.
// Selecting Bob, for example, leaves out Ann's two lines, the ann line, Cy's and Old's, which
// makes 5. Names match the table without regard to case, so the ann line is kept along with Ann's.
TEST(ReportSessionDays, OneEntryPerDayOfTheIncludedUsers) {
    const std::vector<TUsers> table = {
        {"Ann", "Active"}, {"Bob", "Active"}, {"Cy", "Active"}, {"Old", "Inactive"}};
    const std::vector<THistory> lines = {
        HistoryItem("Ann", 46021, {"(.1000-.2000)"}), HistoryItem("Bob", 46021, {"(.3000-.4000)"}),
        HistoryItem("Bob", 46022, {"(.5000-.6000)"}), HistoryItem("Cy", 46022, {"(.7000-.8000)"}),
        HistoryItem("Ann", 46023, {"(.2000-.2500)"}), HistoryItem("Old", 46023, {"(.3000-.3500)"}),
        HistoryItem("ann", 46024, {"(.4000-.4500)"})};
    struct Case {
        UserSelection sel;
        std::vector<std::string> days;
        std::vector<size_t> spans;
        size_t placeholderSpans;
    } cases[] = {
        // An inactive user's day adds nothing, not even beside a selected user's day.
        {{true, {}}, {"46021", "46022", "46023", "46024"}, {2, 2, 1, 1}, 1},
        {{false, {"Ann"}}, {"46021", "46023", "46024"}, {1, 1, 1}, 4},
        {{false, {"Bob"}}, {"46021", "46022"}, {1, 1}, 5},
        {{false, {"Ann", "Cy"}}, {"46021", "46022", "46023", "46024"}, {1, 1, 1, 1}, 3},
        {{false, {}}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        const std::vector<THistory> days = ReportSessionDaysOf(lines, table, c.sel);
        // There is one entry more than the days, for the leading placeholder with no DayNo.
        ASSERT_EQ(days.size(), c.days.size() + 1);
        EXPECT_TRUE(days[0].DayNo.empty());
        EXPECT_EQ(days[0].Segments.size(), c.placeholderSpans);
        for (size_t i = 0; i < c.days.size(); ++i) {
            EXPECT_EQ(days[i + 1].DayNo, c.days[i]);
            EXPECT_EQ(days[i + 1].Segments.size(), c.spans[i]) << c.days[i];
        }
    }
}

// From the reports page the command only fills ReportSessionDays: the placeholder and day 46021.
// That day's entry is named Ann and carries both users' spans, while day 46030 is past kDec29 + 6
// and gives no entry.
TEST(ReportSessionDays, ThePageAsksWithoutASheet) {
    CommandSetup s;
    s.ctx.SessionLines.Add("Ann46021=(.3750-.4167)|");
    s.ctx.SessionLines.Add("Bob46021=(.5000-.6000)|");
    s.ctx.SessionLines.Add("Bob46030=(.5000-.6000)|"); // after the range
    WeekReportRequest r = s.Session(kDec29, kDec29 + 6);
    r.sender = ReportSender::ReportsPage;
    const size_t sheets = s.ctx.ShadowWorkbook.sheets.size();
    EXPECT_FALSE(Button5Click(s.ctx, r).built);
    EXPECT_EQ(s.ctx.ShadowWorkbook.sheets.size(), sheets);
    ASSERT_EQ(s.ctx.ReportSessionDays.size(), 2u);
    EXPECT_EQ(s.ctx.ReportSessionDays[1].User, "Ann");
    EXPECT_EQ(s.ctx.ReportSessionDays[1].Segments.size(), 2u);
}

} // namespace
} // namespace wd
