// The analytics figures computed a second way, straight from the rules as written and from the
// lines' raw text, against what the charts and the upload rows show. The week numbers and days of
// the test dates are worked out by hand from the calendar, not by the program's date functions.
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/analytics_upload_rows.h"
#include "viewer/reports/app_analytics.h"
#include "viewer/reports/varn_analytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace wd {
namespace {

// Score lines of three weeks; week 50 is the current week of the dates below.
const std::vector<std::string> kUsageLines = {
    "PqWD4_03?2026-49Ann=Mq1(30.00,0.00)Mq2(3.00,9.00)Mq3(300.00,600.00)Mq4(1500,3600)Mq5(500,1000)Mq6(0,0)"
    "Mq7()"
    "Mq8()",
    "PqWD4_03?2026-49Bob=Mq1(12.50,0.00)Mq2(1.00,4.00)Mq3(100.00,400.00)Mq4(900,1800)Mq5(300,900)Mq6(0,0)Mq7("
    ")"
    "Mq8()",
    "PqWD4_03?2026-50Ann=Mq1(20.00,0.00)Mq2(5.00,7.00)Mq3(410.00,500.00)Mq4(2000,3000)Mq5(700,1000)Mq6(0,0)"
    "Mq7()"
    "Mq8()",
    "PqWD4_03?2026-50Bob=Mq1(10.00,0.00)Mq2(2.00,3.00)Mq3(150.00,300.00)Mq4(1000,1700)Mq5(400,800)Mq6(0,0)"
    "Mq7()"
    "Mq8()",
    "PqWD4_03?2026-50Cy=Mq1(25.00,0.00)Mq2(0.00,0.00)Mq3(90.00,100.00)Mq4(2500,2600)Mq5(900,950)Mq6(0,0)Mq7()"
    "Mq8()",
    "PqWD4_03?2026-51Ann=Mq1(35.00,0.00)Mq2(4.00,8.00)Mq3(500.00,550.00)Mq4(3100,3500)Mq5(800,1000)Mq6(0,0)"
    "Mq7()"
    "Mq8()",
    "PqWD4_03?2026-51Bob=Mq1(18.00,0.00)Mq2(2.00,2.00)Mq3(200.00,250.00)Mq4(1700,2000)Mq5(600,700)Mq6(0,0)"
    "Mq7()"
    "Mq8()",
    "PqWD4_03?2026-51Cy=Mq1(22.00,0.00)Mq2(1.00,1.00)Mq3(80.00,90.00)Mq4(2700,2800)Mq5(920,950)Mq6(0,0)Mq7()"
    "Mq8()",
};

// Application lines: counts of 540 a minute; notepad.exe is not monitored.
const std::vector<std::string> kAppLines = {
    "PqWD4_03?Ann2026-49=acad.exe(16200,32400)notepad.exe(540,5400)",
    "PqWD4_03?Bob2026-49=acad.exe(10800,21600)",
    "PqWD4_03?Ann2026-50=acad.exe(21600,27000)notepad.exe(1080,2160)",
    "PqWD4_03?Bob2026-50=acad.exe(5400,16200)",
    "PqWD4_03?Ann2026-51=acad.exe(27000,32400)",
};

// Hours per week for each user. They serve as the expected DefaultHours and are copied into the
// context's user table. std::map iterates them in key order, Ann, Bob, Cy.
const std::map<std::string, double> kWeekHours = {{"Ann", 40}, {"Bob", 20}, {"Cy", 30}};

struct Measures {
    // Indexed by measure number and then by the first or second value in the brackets. Row 0 is
    // never filled because ReadMeasures starts at 1.
    double v[6][2] = {};
};

// The value of "MqN(a,b)" as the rule reads it: the text between "MqN(" and ")MqN+1".
Measures ReadMeasures(const std::string &line) {
    Measures m;
    // Mq6 and later are never read. Mq5's closing bracket is found only because ")Mq6" follows it
    // in every test line.
    for (int n = 1; n <= 5; ++n) {
        const std::string open = "Mq" + std::to_string(n) + "(";
        // The value starts just past "MqN(". For "Mq3(300.00,600.00)" this is the position of the
        // 3 in 300.
        const size_t at = line.find(open) + open.size();
        // Searching from the value's start for ")Mq" plus the next number makes the closing
        // bracket the one directly before the next measure's name, as the rule says.
        const size_t close = line.find(")Mq" + std::to_string(n + 1), at);
        const std::string pair = line.substr(at, close - at);
        const size_t comma = pair.find(',');
        // For "300.00,600.00" the text before the comma gives 300 and the text after it gives 600.
        m.v[n][0] = std::stod(pair.substr(0, comma));
        m.v[n][1] = std::stod(pair.substr(comma + 1));
    }
    return m;
}

// The expected record for one usage line. The fields the chart check does not need stay at their
// defaults.
struct Row {
    std::string user;
    int year = 0, week = 0;
    double session = 0, defaultHours = 0, score = 0, running = 0;
    // Truncated whole numbers after scaling, so that the integer fields of the record under test
    // can be compared with EXPECT_EQ.
    long mq[6][2] = {};
};

// Computes each line's expected score and running score in kUsageLines order. Only week 2026-50 is
// multiplied by currentWeekFactor.
std::vector<Row> ScoreRows(double currentWeekFactor) {
    std::vector<Row> rows;
    std::map<std::string, std::pair<double, int>> sums;
    for (const std::string &line : kUsageLines) { // already in sorted order
        // The key is read at fixed offsets after '?'. In "PqWD4_03?2026-49Ann=" the year is at +1
        // (2026), the week at +6 (49), and the user runs from +8 up to '=' (Ann).
        const size_t q = line.find('?');
        Row r;
        r.year = std::stoi(line.substr(q + 1, 4));
        r.week = std::stoi(line.substr(q + 6, 2));
        r.user = line.substr(q + 8, line.find('=') - (q + 8));
        // In the NextSundayMondayFirst case the factor is 1.0, because on Sunday 13 December week
        // 50 is no longer the current week and nothing is scaled.
        const double f = r.year == 2026 && r.week == 50 ? currentWeekFactor : 1.0;
        const Measures m = ReadMeasures(line);
        r.session = m.v[1][0] * f;
        r.defaultHours = kWeekHours.at(r.user);
        for (int n = 2; n <= 5; ++n)
            for (int k = 0; k < 2; ++k)
                r.mq[n][k] = static_cast<long>(std::trunc(m.v[n][k] * f));
        // The first term reduces to session × Mq5 ratio / 40 whenever DefaultHours is above 0. Ann
        // in week 49 gives (30/40) × (500/1000) × (40/40) = 0.375. A zero or negative Mq5 second
        // value gives 0.
        const double t1 =
            r.defaultHours > 0 && r.mq[5][1] >= 1
                ? (r.session / r.defaultHours) * (double(r.mq[5][0]) / r.mq[5][1]) * (r.defaultHours / 40)
                : 0;
        // A second value below 1 gives 0 rather than a division by zero. Mq2 never enters the
        // score.
        auto pct = [&](int n) { return r.mq[n][1] >= 1 ? double(r.mq[n][0]) / r.mq[n][1] * 100 : 0.0; };
        // Ann in week 49: (0.375 + 300/600×100 + 1500/3600×100 + 500/1000×100) / 4 = (0.375 + 50 +
        // 41.667 + 50) / 4 ≈ 35.51.
        r.score = (t1 + pct(3) + pct(4) + pct(5)) / 4;
        // A per-user sum and count. The running score is the mean of that user's scores so far in
        // line order, so Ann's week-50 running score is the mean of her week-49 and week-50
        // scores.
        auto &[sum, count] = sums[r.user];
        sum += r.score;
        r.running = sum / ++count;
        rows.push_back(r);
    }
    return rows;
}

// Two decimals, as the footer's score line is compared with it.
std::string Fixed2(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

struct Dates {
    const char *what;
    DateTime now;
    int firstDay;
    // The week that begins on the first day is the one keyed 50 in each case except
    // NextSundayMondayFirst.
    double factor; // by hand: 7 / (day of the week from Sunday = 1, less the first day), when above 0
};

class SecondRoute : public ::testing::TestWithParam<Dates> {};

// Checks the per-line score records, the weekly chart points and the footer against ScoreRows,
// with the clock set to the parameter's date.
TEST_P(SecondRoute, ScoreRowsPointsFooterAndUploadRows) {
    const Dates &d = GetParam();
    FakeClock clock(d.now);
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    // WeekHours comes from kWeekHours so that the records' DefaultHours can match the Row values.
    for (const auto &[name, hours] : kWeekHours) {
        TUsers u{name, "Active"};
        u.WeekHours = hours;
        ctx.UserTable.push_back(u);
    }
    ctx.reg.CalendarFirstDay = d.firstDay;
    for (const std::string &line : kUsageLines)
        ctx.VarnAnalyticsLines.Add(line);
    const UserSelection all{true, {}};
    const std::vector<Row> want = ScoreRows(d.factor);

    // The same expectations apply to both routes: the varn list built for the upload and the one
    // InitializeVarnAnalytics returns.
    for (ThisVarnRecordList got :
         {AnalyticsUploadInputs(ctx, all).varn,
          InitializeVarnAnalytics(ctx.VarnAnalyticsLines, ctx.UserTable, all, d.now, d.firstDay)}) {
        // The list holds one record more than there are lines. Comparison skips index 0, so record
        // i + 1 matches line i.
        ASSERT_EQ(got.size(), want.size() + 1);
        for (size_t i = 0; i < want.size(); ++i) {
            const TThisVarnRecord &g = got[i + 1];
            const Row &w = want[i];
            SCOPED_TRACE(w.user + " week " + std::to_string(w.week));
            EXPECT_EQ(g.User.toStdString(), w.user);
            EXPECT_EQ(g.Week, w.week);
            EXPECT_NEAR(g.SessionHours, w.session, 1e-9);
            EXPECT_EQ(g.DefaultHours, w.defaultHours);
            // Only one value of each of Mq2 to Mq5 is sampled. Both sides went through the same
            // truncation of scaled values.
            EXPECT_EQ(g.Mq2A, w.mq[2][0]);
            EXPECT_EQ(g.Mq3B, w.mq[3][1]);
            EXPECT_EQ(g.Mq4A, w.mq[4][0]);
            EXPECT_EQ(g.Mq5B, w.mq[5][1]);
            EXPECT_NEAR(g.Score, w.score, 1e-9);
            EXPECT_NEAR(g.RunningScore, w.running, 1e-9);
        }

        // One point per week, each further user folded in as (combined + new) / 2.
        VarnChartModel model = DisplayVarnChange(got, 0, int(got.size()) - 1, {}, all);
        // Consecutive rows of one week merge into one point. Week 50's score is ((Ann + Bob) / 2 +
        // Cy) / 2, so Cy counts half and Ann and Bob a quarter each, not a plain mean.
        std::vector<Row> points;
        for (const Row &r : want) {
            if (points.empty() || points.back().week != r.week) {
                points.push_back(r);
                continue;
            }
            Row &p = points.back();
            p.score = (p.score + r.score) / 2;
            p.running = (p.running + r.running) / 2;
            // Session hours, default hours and Mq3 to Mq5 are summed rather than averaged. The
            // point's percents below are therefore ratios of week totals.
            p.session += r.session;
            p.defaultHours += r.defaultHours;
            for (int n = 3; n <= 5; ++n)
                for (int k = 0; k < 2; ++k)
                    p.mq[n][k] += r.mq[n][k];
        }
        // Three points, one each for weeks 49, 50 and 51.
        ASSERT_EQ(model.Points.size(), int(points.size()));
        int run = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const Row &p = points[i];
            const VarnPoint &g = model.Points[int(i)];
            SCOPED_TRACE("point of week " + std::to_string(p.week));
            EXPECT_NEAR(g.Score, p.score, 1e-9);
            EXPECT_NEAR(g.RunningScore, p.running, 1e-9);
            EXPECT_NEAR(*g.SessionPercent, p.session / p.defaultHours * 100, 1e-9);
            EXPECT_NEAR(*g.ProductionEngaged, double(p.mq[3][0]) / p.mq[3][1] * 100, 1e-9);
            EXPECT_NEAR(*g.DocumentEngaged, double(p.mq[4][0]) / p.mq[4][1] * 100, 1e-9);
            EXPECT_NEAR(*g.ProductionShare, double(p.mq[5][0]) / p.mq[5][1] * 100, 1e-9);
            // A rise counts only from the third point on. Any week that is not higher than the one
            // before resets the streak to 0.
            run = i >= 2 && p.score > points[i - 1].score ? run + 1 : 0;
        }
        QStringList footer{"Users in graph: All Users"};
        // The streak line appears only after at least two rises in a row. With three points it
        // needs weeks 50 and 51 both to rise.
        if (run >= 2)
            footer << QString("%1 weeks of consecutive score increases.").arg(run);
        // The string is compared exactly, including the two spaces after the first "=" and none
        // after the second.
        footer << QString::fromStdString("Week 51 Score =  " + Fixed2(points.back().score) +
                                         " Running Score =" + Fixed2(points.back().running));
        EXPECT_EQ(model.Footer, footer);
    }
}

// Checks the trend points, the bubble chart and the upload application rows against items parsed
// straight from kAppLines.
TEST_P(SecondRoute, TrendPointsBubblesAndUploadApplicationRows) {
    const Dates &d = GetParam();
    FakeClock clock(d.now);
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    for (const auto &[name, hours] : kWeekHours)
        ctx.UserTable.push_back(TUsers{name, "Active"});
    ctx.reg.CalendarFirstDay = d.firstDay;
    // acad.exe is the only listed program, so notepad.exe appears in the totals for all
    // applications but not in the upload rows.
    ctx.AppRecords = {{"acad.exe", "", false}};
    StringList lines;
    for (const std::string &line : kAppLines)
        lines.Add(line);
    ctx.AppAnalyticsLines = lines;
    const UserSelection all{true, {}};

    // Items by the rule: user between "?" and the week key, the items after "=".
    struct Item {
        std::string user, app;
        int week;
        long engaged, elapsed; // counts
    };
    std::vector<Item> items;
    for (const std::string &line : kAppLines) {
        // The user ends four characters before the '-', dropping the year. In "?Ann2026-49=" the
        // user is Ann.
        const size_t q = line.find('?'), dash = line.find('-'), eq = line.find('=');
        const std::string user = line.substr(q + 1, dash - 4 - (q + 1));
        const int week = std::stoi(line.substr(dash + 1, 2));
        // Each item is name(engaged,elapsed). The scan resumes after each ')' until the line ends.
        for (size_t at = eq + 1; at < line.size();) {
            const size_t open = line.find('(', at), comma = line.find(',', open),
                         close = line.find(')', comma);
            items.push_back({user, line.substr(at, open - at), week,
                             std::stol(line.substr(open + 1, comma - open - 1)),
                             std::stol(line.substr(comma + 1, close - comma - 1))});
            at = close + 1;
        }
    }

    // Trend, all applications: one row per week, minutes from the counts, the current week
    // extrapolated; the running average of the unscaled percents.
    TrendView view;
    // With the window's upper end at 2, all three week rows are expected as points.
    view.Hi = 2;
    view.Now = d.now;
    view.FirstDay = d.firstDay;
    view.Users = all;
    const TrendChartModel trend = BuildTrendChart(
        InitializeTrendAnalytics(lines, ctx.UserTable, all, ctx.AppRecords, AppClass::All, false), view);
    ASSERT_EQ(trend.Points.size(), 3);
    double runningSum = 0;
    for (int week = 49, x = 0; week <= 51; ++week, ++x) {
        long engaged = 0, elapsed = 0;
        for (const Item &it : items)
            if (it.week == week)
                engaged += it.engaged, elapsed += it.elapsed;
        // Only week 50 is extrapolated, by the parameter's factor. Percents are ratios and are
        // never scaled.
        const double f = week == 50 ? d.factor : 1.0;
        // The running average uses unscaled percents from the raw counts. Every count here is a
        // multiple of 540, so these equal the percents in minutes.
        runningSum += 100.0 * engaged / elapsed;
        SCOPED_TRACE("week " + std::to_string(week));
        // Counts become whole minutes before hours. In week 49, engaged 16200 + 540 + 10800 =
        // 27540 gives 51 minutes, or 0.85 hours, and elapsed 59400 gives 110 minutes, about 1.83
        // hours.
        EXPECT_NEAR(trend.Points[x].EngagedHours, double(engaged / 540) / 60 * f, 1e-9);
        EXPECT_NEAR(trend.Points[x].ElapsedHours, double(elapsed / 540) / 60 * f, 1e-9);
        EXPECT_NEAR(*trend.Points[x].EngagedPercent, double(engaged / 540) / double(elapsed / 540) * 100,
                    1e-9);
        EXPECT_NEAR(trend.Points[x].RunningPercent, runningSum / (x + 1), 1e-9);
    }

    // Bubbles of Monday 7 to Sunday 13 December with Monday as the first day: week 50 alone.
    const CalendarRange range{EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 13), 1};
    const AppChecks allApps{true, false, false, {}};
    // The 15 is the minimum in minutes, which drops notepad.exe's 4 minutes.
    const BubbleChartModel bubbles =
        BuildBubbleChart(InitializeBalloonAnalytics(lines, ctx.UserTable, all, ctx.AppRecords, allApps,
                                                    DisplayPeriod::Calendar, range),
                         15, allApps, DisplayPeriod::Calendar, range);
    // Week 50: acad.exe 50 of 80 minutes, notepad.exe 4 minutes (below the minimum of 15).
    ASSERT_EQ(bubbles.Bubbles.size(), 1);
    EXPECT_EQ(bubbles.Title[0], "All Applications Engagement Week 50");
    // Week 50 for acad.exe: engaged 27000 / 540 = 50 minutes and elapsed 43200 / 540 = 80 minutes.
    // X is 80 minutes in hours, and Y is the 62.5 percent times 20.
    EXPECT_NEAR(bubbles.Bubbles[0].X, 80.0 / 60, 1e-9);
    EXPECT_NEAR(bubbles.Bubbles[0].Y, 62.5 * 20, 1e-9);
    // The expected radius is the bubble's minutes divided by the largest bubble's hours, times 10.
    // The largest bubble therefore comes to 600.
    EXPECT_NEAR(bubbles.Bubbles[0].Radius, 80 / (80.0 / 60) * 10, 1e-9);
    // 62.5% rounds to 63%. Eighty minutes show as 1.3 hours after a carriage-return separator.
    EXPECT_EQ(bubbles.Bubbles[0].Label, "acad.exe\r63% 1.3 Hours");
    // The totals leave out the dropped notepad.exe. 50 and 80 minutes each round to 1 hour, and
    // 50/80 rounds to 63%.
    EXPECT_EQ(bubbles.Title.back(), "Engaged: 1 Hrs. Elapsed: 1 Hrs. (63%)");

    // Upload rows: one per monitored item, minutes from the counts, user and week as written.
    const UploadInputs upload = AnalyticsUploadInputs(ctx, all);
    // acad.exe appears once in each of the five lines, so five upload rows are expected in line
    // order.
    std::vector<Item> monitored;
    for (const Item &it : items)
        if (it.app == "acad.exe")
            monitored.push_back(it);
    ASSERT_EQ(upload.app.size(), int(monitored.size()));
    for (size_t i = 0; i < monitored.size(); ++i) {
        EXPECT_EQ(upload.app[int(i)].User.toStdString(), monitored[i].user);
        EXPECT_EQ(upload.app[int(i)].Week, monitored[i].week);
        // Upload minutes truncate the counts by 540, the same way as the trend.
        EXPECT_EQ(upload.app[int(i)].Engaged, monitored[i].engaged / 540);
        EXPECT_EQ(upload.app[int(i)].Elapsed, monitored[i].elapsed / 540);
    }
}

// 9 December 2026 is a Wednesday (day 4 from Sunday) of the week keyed 50; 13 December a Sunday
// (day 1), keyed 51.
INSTANTIATE_TEST_SUITE_P(
    Dates, SecondRoute,
    ::testing::Values(Dates{"WednesdaySundayFirst", EncodeDate(2026, 12, 9) + 0.5, 0, 7.0 / 4},
                      Dates{"WednesdayMondayFirst", EncodeDate(2026, 12, 9) + 0.5, 1, 7.0 / 3},
                      Dates{"TuesdayTuesdayFirst", EncodeDate(2026, 12, 8) + 0.5, 2, 7.0},
                      Dates{"NextSundayMondayFirst", EncodeDate(2026, 12, 13) + 0.5, 1, 1.0}),
    [](const ::testing::TestParamInfo<Dates> &info) { return std::string(info.param.what); });

} // namespace
} // namespace wd
