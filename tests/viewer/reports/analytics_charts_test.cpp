// The analytics tab's handlers over fixture lines, and pictures of the three charts
// (WENDRAKE_SCREENSHOT names a file stem to keep them under, for a look by hand).
#include "viewer/reports/analytics_charts.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/analytics_fixture.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/bubble_chart.h"
#include "viewer/reports/trend_chart.h"
#include "viewer/reports/varn_chart.h"

#include <QImage>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace wd {
namespace {

using test::AppLine;
using test::Item;

// Fixture with a clock fixed in week 10 of 2026 and three users, Cy removed. It has three
// application records, only excel.exe flagged false, and twelve weeks of application and usage
// lines. The three chart widgets are sized to 900 by 600 and handed to AnalyticsCharts.
class AnalyticsTab : public ::testing::Test {
protected:
    AnalyticsTab() : clock(EncodeDate(2026, 3, 4) + 0.6), ctx(clock, prompter) {
        ctx.UserTable = test::Users({{"Ann", "Active"}, {"Bob", "Active"}, {"Cy", "Removed"}});
        ctx.AppRecords = {{"acad.exe", "", true}, {"revit.exe", "", true}, {"excel.exe", "", false}};
        // Twelve weeks up to the current one (2026-10), two users, three programs.
        for (int w = 0; w < 12; ++w) {
            // w runs 0 to 11, so week runs -1 to 10. Weeks -1 and 0 become 2025-51 and 2025-52,
            // weeks 1 to 9 get a leading zero (2026-01 to 2026-09), and week 10 is 2026-10.
            const int week = w - 1;
            const std::string key =
                week < 1 ? "2025-" + std::to_string(52 + week)
                         : "2026-" + (week < 10 ? "0" + std::to_string(week) : std::to_string(week));
            // Each week Ann's first acad.exe number grows by 40 and Bob's revit.exe number shrinks
            // by 10. notepad.exe has no application record, and Cy's heavy acad.exe line belongs
            // to a removed user.
            ctx.AppAnalyticsLines.Add(AppLine(
                "Ann", key, Item("acad.exe", 600 + 40 * w, 1200 + 20 * w) + Item("excel.exe", 60 + w, 180)));
            ctx.AppAnalyticsLines.Add(AppLine(
                "Bob", key, Item("revit.exe", 700 - 10 * w, 1300) + Item("notepad.exe", 20, 90 + 5 * w)));
            ctx.AppAnalyticsLines.Add(AppLine("Cy", key, Item("acad.exe", 1, 9000)));
            ctx.VarnAnalyticsLines.Add(test::UsageLine(key, "Ann", 30 + w, 300 + 30 * w, 600, 1500 + 50 * w,
                                                       3600, 500 + 20 * w, 1000));
            ctx.VarnAnalyticsLines.Add(
                test::UsageLine(key, "Bob", 36, 350, 600, 1700 - 20 * w, 3600, 600, 1000));
        }
        bubbles.resize(900, 600);
        trend.resize(900, 600);
        varn.resize(900, 600);
    }

    void Keep(QWidget &w, const char *name) {
        w.show();
        const QImage shot = w.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // A picture is saved only when WENDRAKE_SCREENSHOT is set, but the grab is always checked
        // to be non-null.
        if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
            EXPECT_TRUE(shot.save(QString(keep) + "-" + name + ".png"));
        }
    }

    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx;
    BubbleChartWidget bubbles;
    TrendChartView trend;
    VarnChartView varn;
    // Members are built in declaration order, so ctx and the three widgets exist before
    // AnalyticsCharts takes their addresses.
    AnalyticsCharts charts{ctx, &bubbles, &trend, &varn};
};

TEST_F(AnalyticsTab, ApplicationsBubblesForTheCalendarWeeks) {
    charts.SetChecks({true, {}}, {true, false, false, {}});
    charts.SetCalendar({EncodeDate(2026, 2, 9), EncodeDate(2026, 3, 4)});
    charts.AnalyticsShown();
    const BubbleChartModel &m = bubbles.Model();
    ASSERT_EQ(m.Bubbles.size(), 4); // the removed user's program time is not there
    EXPECT_EQ(m.Title[0], "All Applications Engagement Week 7 to Week 10");
    EXPECT_TRUE(m.Mean);
    Keep(bubbles, "bubbles");

    // 750 minutes is 12.5 hours, which leaves two bubbles. The period radio then switches the
    // title to year to date.
    charts.PegtopTrackBar1Change(750); // only programs of 12.5 hours and more
    EXPECT_EQ(bubbles.Model().Bubbles.size(), 2);
    charts.PegtopRadioGroup1Click(DisplayPeriod::YearToDate);
    EXPECT_EQ(bubbles.Model().Title[0], "All Applications Engagement YTD");
}

TEST_F(AnalyticsTab, ShowingTheTabWithTrendActiveRunsTheTrend) {
    charts.SetChecks({true, {}}, {true, false, false, {}});
    charts.SetNote("Fixture data");
    charts.SetSubTab(AnalyticsSubTab::Trend);
    charts.AnalyticsShown();
    // Twelve weekly records starting in 2025; TrendUpper is the last index, 11.
    ASSERT_EQ(charts.ThisAppRecords().size(), 12);
    EXPECT_EQ(charts.ThisAppRecords()[0].Year, 2025);
    EXPECT_EQ(charts.TrendUpper(), 11);
    EXPECT_EQ(trend.TitleText(), "Weekly Engagement Trend (All Applications)");
    EXPECT_EQ(trend.Line(1)->count(), 12);
    EXPECT_EQ(trend.FooterLines().value(0), "Fixture data");
    Keep(trend, "trend");

    // Choosing the non-production class re-titles the trend at once, without calling
    // AnalyticsShown again.
    charts.RadioGroup1Click(AppClass::NonProduction);
    EXPECT_EQ(trend.TitleText(), "Weekly Engagement Trend (Non-Production Applications)");
    charts.InitializeTrendAnalytics(true);
    EXPECT_EQ(charts.ThisAppRecords().size(), 12 * 3); // monitored items of both selected users
}

TEST_F(AnalyticsTab, WeeklyScoreChart) {
    // The footer echoes user names as given, lowercase "ann" included, each followed by ", ".
    charts.SetChecks({false, {"ann", "Bob"}}, {});
    charts.SetSubTab(AnalyticsSubTab::VarnTrend);
    charts.ListsChanged();
    EXPECT_EQ(charts.ThisVarnRecords().size(), 1 + 24);
    EXPECT_EQ(varn.Line(5)->count(), 12);
    EXPECT_GE(varn.ValueAxis()->max(), 100);
    EXPECT_EQ(varn.FooterLines().value(0), "Users in graph: ann, Bob, ");
    Keep(varn, "varn");

    // A window of week 3 to week 3 is too short for the score chart, which shows a note in place
    // of its title.
    charts.SetVarnWindow(3, 3);
    charts.DisplayVarnChange();
    EXPECT_EQ(varn.TitleText(), "Requires more than one week of data to display graph.");
}

TEST_F(AnalyticsTab, ChartsWithNothingToShowSayWhatIsMissing) {
    // No week of a removed user: the trend keeps its axes and says why it is empty.
    charts.SetChecks({false, {"Cy"}}, {true, false, false, {}});
    charts.SetSubTab(AnalyticsSubTab::Trend);
    charts.ListsChanged();
    // Cy is removed, so no week qualifies. The line stays empty while the axes and the explaining
    // note remain.
    EXPECT_TRUE(trend.Line(0)->points().isEmpty());
    EXPECT_EQ(trend.EmptyNote(), "No week of the selected users reaches the minimum time.");
    Keep(trend, "trend-empty");
    // One week in the score window: its points are drawn as markers, the note goes.
    charts.SetChecks({true, {}}, {true, false, false, {}});
    charts.SetSubTab(AnalyticsSubTab::VarnTrend);
    charts.InitializeVarnAnalytics();
    charts.SetVarnWindow(20, 22);
    charts.DisplayVarnChange();
    ASSERT_EQ(varn.Line(5)->count(), 1);
    // A single point could not form a line, so it is drawn as a visible marker and the empty note
    // is cleared.
    EXPECT_TRUE(varn.Line(5)->pointsVisible());
    EXPECT_EQ(varn.EmptyNote(), "");
    Keep(varn, "varn-one-week");
}

} // namespace
} // namespace wd
