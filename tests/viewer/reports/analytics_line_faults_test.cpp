/*
 * Feeds hand-built application and usage lines to AnalyticsLineFaults and checks the exact fault
 * messages it returns. Messages come in file order, application lines before usage lines, with
 * one-based line numbers, and lines that read whole add nothing.
 */
#include "viewer/reports/analytics_line_faults.h"

#include "viewer/analytics_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(AnalyticsLineFaults, NamesTheLinesThatDoNotReadWhole) {
    const StringList apps = test::Lines({
        test::AppLine("Ann", "2026-05", test::Item("acad.exe", 1, 2) + test::Item("b.exe", 0, 1)),
        test::AppLine("Ann", "2026-05", "acad.exe(99999999999,5)b.exe(1,2)"),
        test::AppLine("Ann", "2026-99", "acad.exe(1,2)"),
        test::AppLine("Ann", "2026-05", ""),
        test::AppLine("Ann", "2026-05", "acad.exe(1,2)tail"),
    });
    const StringList usage = test::Lines({
        test::UsageLine("2026-05", "Ann", 1, 1, 1, 1, 1, 1, 1),
        "PqWD4_03?Ann=Mq1(1,1)",
    });
    EXPECT_EQ(AnalyticsLineFaults(apps, usage),
              (std::vector<std::string>{"AppAnalytics.dat line 2: damaged items skipped",
                                        "AppAnalytics.dat line 3: no user and week key, skipped",
                                        "AppAnalytics.dat line 5: damaged items skipped",
                                        "VarnAnalytics.dat line 2: no week and user key, skipped"}));
}

} // namespace
} // namespace wd
