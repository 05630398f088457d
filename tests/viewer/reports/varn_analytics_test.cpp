/*
 * Checks the weekly usage-score report. InitializeVarnAnalytics turns usage lines into per-user
 * week rows, sorted and behind a leading Place_Holder row, scored by VarnScore with a running
 * mean. Rows are filtered by the user table and the selection, and rows of the week holding "now"
 * are extrapolated to a full week. DisplayVarnChange folds the rows between two handles into one
 * chart point per week, with a title and footer. It marks the rows it uses through Merged and
 * clears those flags on each drawing.
 */
#include "viewer/reports/varn_analytics.h"

#include "viewer/analytics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wd {
namespace {

using test::UsageLine;

const UserSelection kAll{true, {}};

// Di is Removed and Bob gets 20 week hours, while the other users show 40 default hours below.
std::vector<TUsers> Table() {
    auto table = test::Users({{"Ann", "Active"}, {"Bob", "Active"}, {"Cy", "Active"}, {"Di", "Removed"}});
    table[1].WeekHours = 20;
    return table;
}

// The expected 46.37 is the mean of four terms. 300/400, 1800/3600 and 600/1000 give 75, 50 and
// 60, and the hours term gives 0.48, so 185.48 / 4 = 46.37. With a single row, the running score
// equals the score.
TEST(VarnScore, MeanOfTheFourTerms) {
    const StringList lines = test::Lines({UsageLine("2026-05", "Ann", 32, 300, 400, 1800, 3600, 600, 1000)});
    auto rows = InitializeVarnAnalytics(lines, Table(), kAll, EncodeDate(2026, 6, 1), 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].User, "Place_Holder");
    const TThisVarnRecord &r = rows[1];
    EXPECT_EQ(r.User, "Ann");
    EXPECT_EQ(r.Year, 2026);
    EXPECT_EQ(r.Week, 5);
    EXPECT_DOUBLE_EQ(r.SessionHours, 32);
    EXPECT_DOUBLE_EQ(r.DefaultHours, 40);
    EXPECT_EQ(r.Mq3A, 300);
    EXPECT_EQ(r.Mq5B, 1000);
    EXPECT_NEAR(r.Score, 46.37, 1e-9);
    EXPECT_NEAR(r.RunningScore, 46.37, 1e-9);
}

TEST(VarnScore, ZeroDivisorsGiveZeroTerms) {
    struct Case {
        double session, defaultHours;
        int mq3a, mq3b, mq4a, mq4b, mq5a, mq5b;
        double score;
    } cases[] = {
        {32, 0, 300, 400, 1800, 3600, 600, 1000, (75 + 50 + 60) / 4.0}, // no default hours
        {32, 40, 300, 0, 1800, 3600, 600, 1000, (0.48 + 50 + 60) / 4.0},
        {32, 40, 300, 400, 1800, 0, 600, 0, 75 / 4.0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TThisVarnRecord r;
        r.SessionHours = c.session;
        r.DefaultHours = c.defaultHours;
        r.Mq3A = c.mq3a, r.Mq3B = c.mq3b, r.Mq4A = c.mq4a, r.Mq4B = c.mq4b, r.Mq5A = c.mq5a, r.Mq5B = c.mq5b;
        EXPECT_NEAR(VarnScore(r), c.score, 1e-9) << c.defaultHours << " " << c.mq3b;
    }
}

// Eight lines give five rows. The Removed Di, the name missing from the table and week 00 add
// none, while the damaged line becomes a zero row for Ann in week 9. Rows sort by year, then week,
// then user.
TEST(VarnRows, SortedSelectedAndExtrapolatedOnlyInTheCurrentWeek) {
    const StringList lines = test::Lines({
        UsageLine("2026-10", "Bob", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2026-10", "Ann", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2025-10", "Ann", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2026-09", "Ann", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2026-09", "Di", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2026-09", "stranger", 14, 70, 70, 700, 700, 70, 70),
        UsageLine("2026-00", "Ann", 14, 70, 70, 700, 700, 70, 70),
        "PqWD4_03?2026-09Ann=Mq1(x,1)Mq3(bad)",
    });
    // Wednesday is day 4 of a week that starts on Sunday, so current-week values scale by 7/4. 14
    // hours become 24.5, and Mq3A 70 becomes 122.5, held as 122.
    const DateTime wednesday = EncodeDate(2026, 3, 4) + 0.5; // key 2026-10, day 4 of the week
    auto rows = InitializeVarnAnalytics(lines, Table(), kAll, wednesday, 0);
    ASSERT_EQ(rows.size(), 6);
    struct Want {
        int year, week;
        const char *user;
        double session;
        int mq3a;
    } want[] = {
        {2025, 10, "Ann", 14, 70},    {2026, 9, "Ann", 14, 70},     {2026, 9, "Ann", 0, 0},
        {2026, 10, "Ann", 24.5, 122}, {2026, 10, "Bob", 24.5, 122},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i + 1].Year, want[i].year) << i;
        EXPECT_EQ(rows[i + 1].Week, want[i].week) << i;
        EXPECT_EQ(rows[i + 1].User, want[i].user) << i;
        EXPECT_DOUBLE_EQ(rows[i + 1].SessionHours, want[i].session) << i;
        EXPECT_EQ(rows[i + 1].Mq3A, want[i].mq3a) << i;
    }
    EXPECT_DOUBLE_EQ(rows[5].DefaultHours, 20);
    // A line written as "bob" belongs to the Active user Bob, hours and all.
    auto lower = InitializeVarnAnalytics(
        test::Lines({UsageLine("2026-10", "bob", 14, 70, 70, 700, 700, 70, 70)}), Table(), kAll, 0, 0);
    ASSERT_EQ(lower.size(), 2);
    EXPECT_DOUBLE_EQ(lower[1].DefaultHours, 20);
    // A damaged line reads as zeros: it scores 0 and still counts for the running mean.
    EXPECT_DOUBLE_EQ(rows[3].Score, 0);
    EXPECT_NEAR(rows[3].RunningScore, (rows[1].Score + rows[2].Score) / 3, 1e-9);

    // 1 March 2026 is the Sunday that opens week 10, so the week-10 row r[4] scales by 7/day,
    // reaching 98 hours on the Sunday. The 2025 row r[1] never scales.
    for (int day = 1; day <= 7; ++day) {
        auto r = InitializeVarnAnalytics(lines, Table(), kAll, EncodeDate(2026, 3, day) + 0.2, 0);
        EXPECT_DOUBLE_EQ(r[4].SessionHours, 14.0 * 7 / day) << day;
        EXPECT_DOUBLE_EQ(r[1].SessionHours, 14.0) << day;
        // With Monday as the first day the count starts a day later: a Sunday extrapolates nothing.
        auto monday = InitializeVarnAnalytics(lines, Table(), kAll, EncodeDate(2026, 3, day) + 0.2, 1);
        EXPECT_DOUBLE_EQ(monday[4].SessionHours, day == 1 ? 14.0 : 14.0 * 7 / (day - 1)) << day;
    }
}

// Rows 1 to 5 are Ann in week 8; Ann, Bob and Cy in week 9; and Ann in week 10. Handles 0 and 5
// cover all three weeks.
TEST(VarnChart, OnePointPerWeekFoldingEachFurtherUser) {
    const StringList lines = test::Lines({
        UsageLine("2026-08", "Ann", 40, 10, 100, 10, 100, 10, 100),
        UsageLine("2026-09", "Ann", 40, 20, 100, 20, 100, 20, 100),
        UsageLine("2026-09", "Bob", 10, 40, 100, 40, 100, 40, 100),
        UsageLine("2026-09", "Cy", 10, 90, 100, 90, 100, 90, 100),
        UsageLine("2026-10", "Ann", 40, 80, 100, 80, 100, 80, 100),
    });
    auto rows = InitializeVarnAnalytics(lines, Table(), kAll, EncodeDate(2026, 6, 1), 0);
    ASSERT_EQ(rows.size(), 6);
    auto model = DisplayVarnChange(rows, 0, 5, "My note", kAll);
    ASSERT_EQ(model.Points.size(), 3);
    EXPECT_EQ(model.Title, "Weekly Progress Tracker");
    const VarnPoint &week9 = model.Points[1];
    // Three users in one week: ((s1 + s2) / 2 + s3) / 2.
    EXPECT_NEAR(week9.Score, ((rows[2].Score + rows[3].Score) / 2 + rows[4].Score) / 2, 1e-9);
    EXPECT_NEAR(week9.RunningScore,
                ((rows[2].RunningScore + rows[3].RunningScore) / 2 + rows[4].RunningScore) / 2, 1e-9);
    // ProductionEngaged divides the week's a-values, 20 + 40 + 90 = 150, by the b-values, 300.
    EXPECT_NEAR(*week9.SessionPercent, 60.0 / 100.0 * 100, 1e-9); // 60 of 40 + 20 + 40 hours
    EXPECT_NEAR(*week9.ProductionEngaged, 150.0 / 300 * 100, 1e-9);
    EXPECT_EQ(week9.Label, "9");
    EXPECT_EQ(model.Points[2].X, 2);
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].Merged);
    // The rise from the first point to the second never counts: one rise is no streak.
    EXPECT_EQ(model.Footer,
              QStringList({"My note", "Users in graph: All Users",
                           "Week 10 Score =  " + QString::number(rows[5].Score, 'f', 2) +
                               " Running Score =" + QString::number(rows[5].RunningScore, 'f', 2)}));
    EXPECT_GE(model.LeftMaximum, 110);

    // An upper handle inside a week takes that week's rows up to the handle; a second drawing
    // finds clear flags.
    auto inside = DisplayVarnChange(rows, 1, 3, {}, kAll);
    ASSERT_EQ(inside.Points.size(), 1);
    EXPECT_NEAR(inside.Points[0].Score, (rows[2].Score + rows[3].Score) / 2, 1e-9);
    EXPECT_FALSE(rows[1].Merged);
    EXPECT_FALSE(rows[4].Merged);
    EXPECT_FALSE(rows[5].Merged);

    // Both handles on row 2 leave a single week, and the user list keeps its trailing ", ".
    auto same = DisplayVarnChange(rows, 2, 2, {}, {false, {"Ann"}});
    EXPECT_EQ(same.Title, "Requires more than one week of data to display graph.");
    EXPECT_TRUE(same.Points.isEmpty());
    // Both handles on a row inside its week build no point, so no week line follows the users.
    EXPECT_EQ(same.Footer, QStringList({"Users in graph: Ann, "}));
}

// Mq3A rises 10, 20, 30, 40 over weeks 1 to 4 while the other values stay fixed, so each week
// outscores the one before.
TEST(VarnChart, AStreakNeedsTwoRisesAfterTheSecondPoint) {
    StringList lines;
    for (int week = 1; week <= 4; ++week)
        lines.Add(UsageLine("2026-0" + std::to_string(week), "Ann", 40, 10 * week, 100, 10, 100, 10, 100));
    auto rows = InitializeVarnAnalytics(lines, Table(), kAll, EncodeDate(2026, 6, 1), 0);
    ASSERT_EQ(rows.size(), 5);
    const auto footer = [&](int hi) { return DisplayVarnChange(rows, 0, hi, {}, kAll).Footer.join("|"); };
    // Up to week 3, one rise follows the second point. Up to week 4 there are two, and the footer
    // reports them.
    EXPECT_EQ(footer(3).indexOf("consecutive"), -1) << footer(3).toStdString();
    EXPECT_NE(footer(4).indexOf("2 weeks of consecutive score increases."), -1) << footer(4).toStdString();
}

// Week 8 has zero third and fifth divisors, and week 9 a zero fourth. DefaultHours are zeroed for
// both rows after building.
TEST(VarnChart, ZeroDivisorsLeaveThePointOutOfThatSeries) {
    const StringList lines = test::Lines({
        UsageLine("2026-08", "Zed", 40, 10, 0, 10, 100, 10, 0),
        UsageLine("2026-09", "Zed", 40, 20, 100, 20, 0, 20, 100),
    });
    auto rows = InitializeVarnAnalytics(lines, test::Users({{"Zed", "Active"}}), kAll, 0, 0);
    rows[1].DefaultHours = rows[2].DefaultHours = 0;
    auto model = DisplayVarnChange(rows, 0, 2, {}, kAll);
    // A series leaves out a point whose divisor is zero. Week 8 loses the hours series and both
    // production series but keeps DocumentEngaged, which week 9 loses.
    ASSERT_EQ(model.Points.size(), 2);
    EXPECT_FALSE(model.Points[0].SessionPercent);
    EXPECT_FALSE(model.Points[0].ProductionEngaged);
    EXPECT_FALSE(model.Points[0].ProductionShare);
    EXPECT_TRUE(model.Points[0].DocumentEngaged);
    EXPECT_FALSE(model.Points[1].DocumentEngaged);
    for (const auto &p : model.Points)
        EXPECT_TRUE(std::isfinite(p.Score) && std::isfinite(p.RunningScore));
}

} // namespace
} // namespace wd
