/*
 * Tests the application analytics from line text to chart model. It covers which weeks a calendar
 * or year-to-date selection takes, the conversion of raw counts to whole minutes, and the row
 * builders for the bubble, trend and upload views. It also covers bubble colours and weights, and
 * the bubble and trend chart models. The Rows and WeekRows helpers write minutes as counts of 540
 * and then run FinishAppRows, so a chart gets the same records a parsed file would give. Line text
 * comes from the fixture's AppLine and Item helpers.
 */
#include "viewer/reports/app_analytics.h"

#include "viewer/analytics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wd {
namespace {

using test::AppLine;
using test::Item;

// "joann" contains "ann", which shows the user match compares whole names. Cy is the only user
// whose status is not Active.
const std::vector<TUsers> kUsers = test::Users({{"Ann", "Active"}, {"joann", "Active"}, {"Cy", "Removed"}});
const UserSelection kAll{true, {}};

std::vector<TAppRecord> Apps() {
    // notepad.exe has the third field false, unlike the other two. Revit.exe is capitalised
    // differently from the "revit.exe" written in the lines.
    return {{"acad.exe", "", true}, {"Revit.exe", "", true}, {"notepad.exe", "", false}};
}

CalendarRange Days(DateTime from, DateTime to) {
    // The third field is the calendar's first day. 0 gives weeks that start on Sunday.
    return {from, to, 0};
}

TEST(AppAnalyticsWeeks, CalendarWeeksOfTheSelectionAndYearToDate) {
    // 2026-02-01 is a Sunday.
    const DateTime sunday = EncodeDate(2026, 2, 1);
    // DayOfWeek counts from Sunday as 1, which is the basis of the extrapolation factors used
    // elsewhere.
    ASSERT_EQ(DayOfWeek(sunday), 1);
    const int sundayFirst = 0, mondayFirst = 1;
    struct Case {
        CalendarRange range;
        DisplayPeriod period;
        AnalyticsWeek week;
        bool in;
    } cases[] = {
        // Weeks that start on Sunday: a selection from a Sunday starts one week later.
        {{sunday, sunday, sundayFirst}, DisplayPeriod::Calendar, {2026, 6}, true},
        {{sunday, sunday, sundayFirst}, DisplayPeriod::Calendar, {2026, 5}, false},
        {{sunday - 1, sunday - 1, sundayFirst}, DisplayPeriod::Calendar, {2026, 5}, true},
        {{sunday - 6, sunday, sundayFirst}, DisplayPeriod::Calendar, {2026, 5}, true},
        {{sunday - 6, sunday, sundayFirst}, DisplayPeriod::Calendar, {2026, 6}, false},
        // Weeks that start on Monday: Monday 7 to Sunday 13 December is week 50 alone.
        {{EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 13), mondayFirst},
         DisplayPeriod::Calendar,
         {2026, 50},
         true},
        {{EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 13), mondayFirst},
         DisplayPeriod::Calendar,
         {2026, 51},
         false},
        {{sunday, sunday, mondayFirst}, DisplayPeriod::Calendar, {2026, 5}, true},
        {{sunday, sunday, mondayFirst}, DisplayPeriod::Calendar, {2026, 6}, false},
        // Weeks 1 to 9 and 10 compare as numbers.
        {{EncodeDate(2026, 2, 24), EncodeDate(2026, 3, 3)}, DisplayPeriod::Calendar, {2026, 9}, true},
        {{EncodeDate(2026, 2, 24), EncodeDate(2026, 3, 3)}, DisplayPeriod::Calendar, {2026, 10}, true},
        {{EncodeDate(2026, 2, 24), EncodeDate(2026, 3, 3)}, DisplayPeriod::Calendar, {2026, 11}, false},
        // 31 December alone is week 53 of its year.
        {{EncodeDate(2026, 12, 31), EncodeDate(2026, 12, 31)}, DisplayPeriod::Calendar, {2026, 53}, true},
        {{EncodeDate(2026, 12, 31), EncodeDate(2026, 12, 31)}, DisplayPeriod::Calendar, {2027, 1}, false},
        // A selection across the new year takes both years' parts.
        {{EncodeDate(2026, 12, 28), EncodeDate(2027, 1, 12)}, DisplayPeriod::Calendar, {2026, 53}, true},
        {{EncodeDate(2026, 12, 28), EncodeDate(2027, 1, 12)}, DisplayPeriod::Calendar, {2027, 2}, true},
        {{EncodeDate(2026, 12, 28), EncodeDate(2027, 1, 12)}, DisplayPeriod::Calendar, {2026, 52}, false},
        {{EncodeDate(2026, 12, 28), EncodeDate(2027, 1, 12)}, DisplayPeriod::Calendar, {2027, 3}, false},
        // YTD: every week of the selection's year, also after the selection.
        {{sunday, sunday}, DisplayPeriod::YearToDate, {2026, 40}, true},
        {{sunday, sunday}, DisplayPeriod::YearToDate, {2026, 1}, true},
        {{sunday, sunday}, DisplayPeriod::YearToDate, {2025, 52}, false},
        {{sunday, sunday}, DisplayPeriod::YearToDate, {2027, 1}, false},
    };
    // A failing case prints its week, the selection's start date and the first day.
    for (const auto &c : cases)
        EXPECT_EQ(WeekInPeriod(c.week, c.period, c.range), c.in)
            << c.week.Year << "-" << c.week.Week << " from " << c.range.Date << " first day "
            << c.range.FirstDay;

    // The bubble chart's title names the same weeks.
    const ThisAppRecordList rows = [] {
        ThisAppRecordList r(1);
        r[0].App = "acad.exe";
        // Both values are 60 raw counts and are not run through FinishAppRows. Only the title is
        // read here.
        r[0].Engaged = r[0].Elapsed = 60;
        return r;
    }();
    const auto title = [&](CalendarRange range) {
        return BuildBubbleChart(rows, 0, {true, false, false, {}}, DisplayPeriod::Calendar, range).Title[0];
    };
    EXPECT_EQ(title({EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 13), mondayFirst}),
              "All Applications Engagement Week 50");
    // Under a Sunday-first calendar, Sunday 6 to Saturday 12 December names the same week 50 as
    // the Monday-first range.
    EXPECT_EQ(title({EncodeDate(2026, 12, 6), EncodeDate(2026, 12, 12), sundayFirst}),
              "All Applications Engagement Week 50");
    // A selection spanning two weeks names its first and last week.
    EXPECT_EQ(title({EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 20), mondayFirst}),
              "All Applications Engagement Week 50 to Week 51");
}

// FinishAppRows divides counts by 540 and truncates (539 gives 0 and 1079 gives 1). The percent
// comes from the counts before that division, so 539/539 is 100% and 270/540 is 50%, even though
// both engaged values become 0 minutes.
TEST(AppAnalyticsRows, MinutesFromCounts) {
    ThisAppRecordList rows(3);
    rows[0].Elapsed = 539;
    rows[0].Engaged = 539;
    rows[1].Elapsed = 540;
    rows[1].Engaged = 270;
    rows[2].Elapsed = 1079;
    FinishAppRows(rows);
    EXPECT_EQ(rows[0].Elapsed, 0);
    EXPECT_DOUBLE_EQ(rows[0].EngagedPercent, 100.0);
    EXPECT_EQ(rows[1].Elapsed, 1);
    EXPECT_EQ(rows[1].Engaged, 0);
    EXPECT_DOUBLE_EQ(rows[1].EngagedPercent, 50.0);
    EXPECT_EQ(rows[2].Elapsed, 1);
}

TEST(AppAnalyticsRows, BalloonRowsPerProgramOfThePeriod) {
    const StringList lines = test::Lines({
        AppLine("Ann", "2026-06", Item("acad.exe", 30, 60) + Item("notepad.exe", 5, 10)),
        AppLine("ann", "2026-06", Item("ACAD.exe", 10, 20) + "revit.exe(5,0)"),
        AppLine("joann", "2026-06", Item("acad.exe", 1, 1000)),
        AppLine("Ann", "2026-07", Item("acad.exe", 1, 1000)),
        AppLine("Cy", "2026-06", Item("acad.exe", 1, 1000)),
        "PqWD4_03?Ann2026-06=acad.exe(1,99999999999)" + Item("revit.exe", 3, 6),
    });
    const DateTime sunday = EncodeDate(2026, 2, 1);
    // The selection "ANN" matches Ann and ann regardless of case, but not joann. Week 2026-07
    // falls outside the week-6 selection, so only the Ann and ann week-6 items remain.
    auto rows = InitializeBalloonAnalytics(lines, kUsers, {false, {"ANN"}}, Apps(), {true, false, false, {}},
                                           DisplayPeriod::Calendar, Days(sunday, sunday));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].App, "acad.exe");
    // ACAD.exe merges into acad.exe. Elapsed is 60 + 20 = 80 and engaged is 30 + 10 = 40, while
    // the item with the overflowing count is skipped.
    EXPECT_EQ(rows[0].Elapsed, 80);
    EXPECT_EQ(rows[0].Engaged, 40);
    EXPECT_DOUBLE_EQ(rows[0].EngagedPercent, 50.0);
    // Merged program rows carry no user name.
    EXPECT_TRUE(rows[0].User.isEmpty());
    EXPECT_EQ(rows[1].App, "notepad.exe");
    EXPECT_EQ(rows[2].App, "revit.exe"); // elapsed 0 gives no row; the damaged item is skipped
    // The 6 comes from the revit.exe item that follows the damaged acad.exe item on the same line.
    // Reading continues past the skipped item.
    EXPECT_EQ(rows[2].Elapsed, 6);

    struct Case {
        AppChecks checks;
        QStringList apps;
    } cases[] = {
        // Every program of the table counts as production, whatever its flag.
        {{false, true, false, {}}, {"acad.exe", "notepad.exe", "revit.exe"}},
        {{false, false, true, {}}, {}},
        {{false, true, true, {}}, {"acad.exe", "notepad.exe", "revit.exe"}},
        {{false, false, false, {"NOTEPAD.EXE"}}, {"notepad.exe"}},
        {{false, false, false, {"other.exe"}}, {}},
    };
    for (const auto &c : cases) {
        auto got = InitializeBalloonAnalytics(lines, kUsers, {false, {"Ann"}}, Apps(), c.checks,
                                              DisplayPeriod::Calendar, Days(sunday, sunday));
        QStringList apps;
        for (const auto &row : got)
            apps << row.App;
        EXPECT_EQ(apps, c.apps) << c.apps.join(",").toStdString();
    }
}

TEST(AppAnalyticsRows, NonProductionIsEveryProgramNotInTheTable) {
    const StringList lines = test::Lines({AppLine(
        "Ann", "2026-06", Item("unlisted.exe", 1, 2) + Item("acad.exe", 1, 4) + Item("notepad.exe", 1, 8))});
    auto rows = InitializeTrendAnalytics(lines, kUsers, kAll, Apps(), AppClass::NonProduction, false);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].App, "unlisted.exe");
    EXPECT_EQ(rows[0].Elapsed, 2);
    // The table's programs, notepad.exe (not marked production) too, are the production class.
    auto production = InitializeTrendAnalytics(lines, kUsers, kAll, Apps(), AppClass::Production, false);
    ASSERT_EQ(production.size(), 1);
    // acad.exe and notepad.exe give 4 + 8 = 12.
    EXPECT_EQ(production[0].Elapsed, 12);
}

TEST(AppAnalyticsRows, TrendWeeksAndUploadItems) {
    const StringList lines = test::Lines({
        AppLine("Ann", "2026-10", Item("acad.exe", 10, 20) + Item("notepad.exe", 10, 20)),
        AppLine("joann", "2026-10", Item("revit.exe", 1, 2)),
        AppLine("Ann", "2025-52", Item("acad.exe", 5, 10)),
        AppLine("Ann", "2026-09", Item("acad.exe", 5, 10) + Item("other.exe", 5, 10)),
    });
    auto trend = InitializeTrendAnalytics(lines, kUsers, kAll, Apps(), AppClass::All, false);
    // Rows come back ordered by year and then week (2025-52, 2026-09, 2026-10), not in line order.
    ASSERT_EQ(trend.size(), 3);
    EXPECT_EQ(trend[0].Year, 2025);
    EXPECT_EQ(trend[0].Week, 52);
    EXPECT_EQ(trend[1].Week, 9);
    // Week 9 includes other.exe, which is not in the table: 10 + 10 = 20.
    EXPECT_EQ(trend[1].Elapsed, 20);
    EXPECT_EQ(trend[2].Week, 10);
    // 20 + 20 from Ann and 2 from joann.
    EXPECT_EQ(trend[2].Elapsed, 42); // both users and all programs of the week
    EXPECT_EQ(trend[2].User, "Ann");

    auto upload = InitializeTrendAnalytics(lines, kUsers, kAll, Apps(), AppClass::All, true);
    // other.exe is dropped, leaving Ann's two week-10 items, joann's revit.exe, and Ann's two
    // acad.exe items. notepad.exe stays even though its third field is false.
    ASSERT_EQ(upload.size(), 5); // monitored programs only, one row per item, in line order
    EXPECT_EQ(upload[0].User, "Ann");
    EXPECT_EQ(upload[0].App, "acad.exe");
    EXPECT_EQ(upload[1].App, "notepad.exe");
    EXPECT_EQ(upload[1].Week, 10);
    EXPECT_EQ(upload[2].User, "joann");
    EXPECT_EQ(upload[2].App, "revit.exe");
    EXPECT_EQ(upload[3].Year, 2025);
    EXPECT_EQ(upload[4].App, "acad.exe");
    // Just acad.exe's 10, without other.exe's 10, which the week-9 trend row included.
    EXPECT_EQ(upload[4].Elapsed, 10);
}

TEST(BubbleColors, WeightsAndColours) {
    // 50 lies halfway between the colours at 0 and 100, componentwise and rounded: (65 + 223) / 2
    // = 144, (182 + 121) / 2 = 151.5, which becomes 152, and (208 + 140) / 2 = 174.
    QColor half = BubbleColor(50);
    EXPECT_EQ(half.red(), 144);
    EXPECT_EQ(half.green(), 152);
    EXPECT_EQ(half.blue(), 174);
    EXPECT_EQ(BubbleColor(100), QColor(223, 121, 140));
    EXPECT_EQ(BubbleColor(0), QColor(65, 182, 208));
    struct Case {
        double percent, overall;
        int base, weight;
    } cases[] = {
        {75, 66.67, 106, 70}, {50, 66.67, 106, 53}, {40, 40, 100, 60}, // equal: 100 minus
        {10, 40, 0, 100},                                              // no colour base
        {300, 50, 100, 100},  {500, 600, 100, 0},                      // held within 0..100
    };
    for (const auto &c : cases)
        EXPECT_EQ(BubbleWeight(c.percent, c.overall, c.base), c.weight) << c.percent;
}

ThisAppRecordList Rows(std::vector<std::tuple<QString, int, int>> appEngagedElapsed) {
    ThisAppRecordList rows;
    for (auto &[app, engaged, elapsed] : appEngagedElapsed) {
        TThisAppRecord row;
        row.App = app;
        // Minutes multiplied by 540, so FinishAppRows returns exactly these minutes.
        row.Engaged = int64_t(engaged) * 540;
        row.Elapsed = int64_t(elapsed) * 540;
        rows.push_back(row);
    }
    FinishAppRows(rows);
    return rows;
}

TEST(BubbleChart, BubblesLabelsMeanAndTitle) {
    const DateTime day = EncodeDate(2026, 3, 4);
    // c.exe's 14 minutes fall below the minimum of 15 passed next. d.exe has 59 elapsed minutes
    // and no engaged time.
    auto rows = Rows({{"a.exe", 30, 60}, {"b.exe", 90, 120}, {"c.exe", 14, 14}, {"d.exe", 0, 59}});
    auto model =
        BuildBubbleChart(rows, 15, {false, true, false, {}}, DisplayPeriod::Calendar, Days(day, day));
    ASSERT_EQ(model.Title.size(), 2);
    // Wednesday 4 March 2026 falls in week key 2026-10 under a Sunday-first calendar.
    EXPECT_EQ(model.Title[0], "Production Applications Engagement Week 10");
    // c.exe (14 minutes) is left out of everything.
    ASSERT_EQ(model.Bubbles.size(), 3);
    // An hour or more shows in hours with one decimal, and less shows whole minutes. A percent
    // below 10 is padded to two digits, as in "00%".
    EXPECT_EQ(model.Bubbles[0].Label, "a.exe\r50% 1.0 Hours");
    EXPECT_EQ(model.Bubbles[1].Label, "b.exe\r75% 2.0 Hours");
    EXPECT_EQ(model.Bubbles[2].Label, "d.exe\r00% 59 Mins");
    // The largest elapsed time, 120 minutes or 2 hours, gives 600, and a.exe's 60 minutes give 60
    // / 2 × 10 = 300.
    EXPECT_DOUBLE_EQ(model.Bubbles[1].Radius, 600);
    EXPECT_DOUBLE_EQ(model.Bubbles[0].Radius, 300);
    EXPECT_DOUBLE_EQ(model.Bubbles[1].X, 2.0);
    // 75% times 20.
    EXPECT_DOUBLE_EQ(model.Bubbles[1].Y, 1500.0);
    // overall 120/239 minutes = 50.2%, mean percent 41.67, base 120: b weight 62, a 100-41.
    EXPECT_EQ(model.Bubbles[1].Color, BubbleColor(62));
    EXPECT_EQ(model.Bubbles[0].Color, BubbleColor(59));
    ASSERT_TRUE(model.Mean);
    // The mean label pairs the overall 50% with the mean elapsed time: (60 + 120 + 59) / 3 ≈ 79.7
    // minutes, or 1.3 hours.
    EXPECT_EQ(model.Mean->Label, "Mean \r50% 1.3 Hours");
    EXPECT_EQ(model.Mean->Color, QColor(Qt::white));
    // Engaged is 30 + 90 + 0 = 120 minutes, or 2 hours. Elapsed is 60 + 120 + 59 = 239 minutes,
    // which rounds to 4 hours.
    EXPECT_EQ(model.Title[1], "Engaged: 2 Hrs. Elapsed: 4 Hrs. (50%)");

    // With both of the first two flags set, the title lists both classes. Year to date shows "YTD"
    // in place of week numbers.
    auto ytd = BuildBubbleChart(rows, 15, {true, true, false, {}}, DisplayPeriod::YearToDate, Days(day, day));
    EXPECT_EQ(ytd.Title[0], "All Applications Engagement YTD");
    EXPECT_EQ(ytd.Title[1], "Production Applications Engagement");
    // Empty checks give the "Selected" title. Fourteen days past Wednesday of week 10 reaches week
    // 12.
    auto span = BuildBubbleChart(rows, 15, {}, DisplayPeriod::Calendar, Days(day, day + 14));
    EXPECT_EQ(span.Title[0], "Selected Production Applications Engagement Week 10 to Week 12");
}

TEST(BubbleChart, NothingToScaleGivesNoNumbers) {
    auto model =
        BuildBubbleChart(Rows({{"a.exe", 0, 0}}), 0, {true, false, false, {}}, DisplayPeriod::YearToDate, {});
    EXPECT_TRUE(model.Bubbles.isEmpty());
    EXPECT_FALSE(model.Mean);
    // All percents 0: colour base 0, every bubble weight 100, no NaN anywhere.
    auto zero = BuildBubbleChart(Rows({{"a.exe", 0, 60}, {"b.exe", 0, 30}}), 0, {true, false, false, {}},
                                 DisplayPeriod::YearToDate, {});
    ASSERT_EQ(zero.Bubbles.size(), 2);
    EXPECT_EQ(zero.Bubbles[0].Color, BubbleColor(100));
    // 60 + 30 = 90 minutes rounds to 2 hours.
    EXPECT_EQ(zero.Title[1], "Engaged: 0 Hrs. Elapsed: 2 Hrs. (0%)");
    for (const auto &b : zero.Bubbles)
        EXPECT_TRUE(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.Radius));
}

ThisAppRecordList WeekRows(std::vector<std::tuple<int, int, int, int>> yearWeekEngagedElapsed) {
    ThisAppRecordList rows;
    for (auto &[year, week, engaged, elapsed] : yearWeekEngagedElapsed) {
        TThisAppRecord row;
        row.Year = year;
        row.Week = week;
        row.Engaged = int64_t(engaged) * 540;
        row.Elapsed = int64_t(elapsed) * 540;
        rows.push_back(row);
    }
    FinishAppRows(rows);
    return rows;
}

TEST(TrendChart, OnlyTheCurrentWeekIsExtrapolated) {
    const auto rows = WeekRows({{2026, 9, 60, 120}, {2026, 10, 60, 120}});
    // Sunday 1 March to Saturday 7 March 2026 are the days of week key 2026-10.
    for (int day = 1; day <= 7; ++day) {
        TrendView view;
        view.Hi = 1;
        // Noon keeps the date well inside its day.
        view.Now = EncodeDate(2026, 3, day) + 0.5;
        ASSERT_EQ(DayOfWeek(view.Now), day);
        auto model = BuildTrendChart(rows, view);
        ASSERT_EQ(model.Points.size(), 2);
        EXPECT_DOUBLE_EQ(model.Points[0].ElapsedHours, 2.0) << day;
        // With a Sunday-first calendar the current week is scaled by 7 divided by its day number.
        // On Wednesday (day 4), 2 hours become 3.5.
        EXPECT_DOUBLE_EQ(model.Points[1].ElapsedHours, 2.0 * 7 / day) << day;
        EXPECT_DOUBLE_EQ(model.Points[1].EngagedHours, 1.0 * 7 / day) << day;
        EXPECT_DOUBLE_EQ(*model.Points[1].EngagedPercent, 50.0);
    }
    TrendView later;
    later.Hi = 1;
    // The current week is matched by year as well as by week number.
    later.Now = EncodeDate(2027, 3, 3); // the same week number a year later: not this row's week
    EXPECT_DOUBLE_EQ(BuildTrendChart(rows, later).Points[1].ElapsedHours, 2.0);
    // A calendar that starts on Monday counts the days from Monday: nothing on Sunday, 7 / 3 on
    // Wednesday.
    for (auto [day, factor] :
         {std::pair{1, 1.0}, std::pair{2, 7.0}, std::pair{4, 7.0 / 3}, std::pair{7, 7.0 / 6}}) {
        TrendView monday;
        monday.Hi = 1;
        monday.FirstDay = 1;
        monday.Now = EncodeDate(2026, 3, day) + 0.5;
        // Here the factor is 7 / (day − 1): 7 on Monday, 7/3 on Wednesday and 7/6 on Saturday.
        EXPECT_DOUBLE_EQ(BuildTrendChart(rows, monday).Points[1].ElapsedHours, 2.0 * factor) << day;
    }
}

TEST(TrendChart, WindowLabelsRunningAverageAndStreak) {
    const auto rows = WeekRows(
        {{2025, 51, 10, 100}, {2026, 1, 0, 14}, {2026, 2, 40, 100}, {2026, 3, 50, 100}, {2026, 25, 60, 100}});
    TrendView view;
    // The window takes row indices 1 to 4 and leaves 2025-51 before it.
    view.Lo = 1;
    view.Hi = 4;
    view.Note = "Note";
    view.Users = {false, {"Ann"}};
    view.Class = AppClass::Production;
    auto model = BuildTrendChart(rows, view);
    // The title names the class selected in the view.
    EXPECT_EQ(model.Title, "Weekly Engagement Trend (Production Applications)");
    // The 14-minute week is dropped; the rises 40 -> 50 -> 60 count (10 -> 40, the first to the
    // second week, never does).
    ASSERT_EQ(model.Points.size(), 3);
    // The first point and week 25 carry the year under the week number, and week 3 shows the week
    // alone. X keeps the row's index, here 1.
    EXPECT_EQ(model.Points[0].Label, "2\r2026");
    EXPECT_EQ(model.Points[1].Label, "3");
    EXPECT_EQ(model.Points[2].Label, "25\r2026");
    EXPECT_EQ(model.Points[0].X, 1);
    // The running average counts the week before the window and leaves out the dropped week: (10 +
    // 40) / 2 = 25, and for week 25 (10 + 40 + 50 + 60) / 4 = 40.
    EXPECT_DOUBLE_EQ(model.Points[0].RunningPercent, 25.0);
    EXPECT_DOUBLE_EQ(model.Points[2].RunningPercent, 40.0);
    // The footer order is the view's note, then the users line, then the streak line.
    EXPECT_EQ(model.Footer, QStringList({"Note", "Users in graph: Ann, ",
                                         "2 consecutive weeks of increased engagement (Avg %)."}));

    // A rise from the first week to the second never counts; the week before the window does.
    const auto streak = [](const ThisAppRecordList &weeks, int lo, int hi) {
        TrendView v;
        v.Lo = lo;
        v.Hi = hi;
        // A minimum of 0 keeps every week, so only the window decides the points.
        v.MinimumMinutes = 0;
        const QStringList footer = BuildTrendChart(weeks, v).Footer;
        // The last footer line counts as a streak line only when there is more than the users
        // line.
        return footer.size() > 1 ? footer.back() : QString();
    };
    const auto rising =
        WeekRows({{2026, 1, 10, 100}, {2026, 2, 40, 100}, {2026, 3, 50, 100}, {2026, 4, 60, 100}});
    // Indices 0 to 2 give 10, 40 and 50. The rise from 10 to 40 is first to second and does not
    // count, which leaves one rise and no line.
    EXPECT_EQ(streak(rising, 0, 2), "");
    // Indices 2 to 3 give 50 and 60. The rise from week 2's 40 before the window counts, which
    // makes two.
    EXPECT_EQ(streak(rising, 2, 3), "2 consecutive weeks of increased engagement (Avg %).");

    // A window of one week gives a single point, the notice title and only the users line in the
    // footer.
    auto one = BuildTrendChart(rows, TrendView{15, AppClass::All, 4, 4, {}, kAll, 0});
    EXPECT_EQ(one.Title, "Requires more than one week of data to display graph.");
    EXPECT_EQ(one.Points.size(), 1);
    EXPECT_EQ(one.Footer, QStringList({"Users in graph: All Users"}));
}

TEST(TrendChart, UpperHandleFollowsNewRows) {
    // The handle is capped at the last row index, here 9 of 10 rows. With no rows it becomes 0.
    EXPECT_EQ(AdjustedUpperHandle(3, 10), 3);
    EXPECT_EQ(AdjustedUpperHandle(9, 10), 9);
    EXPECT_EQ(AdjustedUpperHandle(100, 10), 9);
    EXPECT_EQ(AdjustedUpperHandle(5, 0), 0);
}

} // namespace
} // namespace wd
