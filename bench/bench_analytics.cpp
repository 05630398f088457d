// Cost of each analytics computation on three years of weekly lines for 20 users and 30
// programs (3,120 application lines of 30 items and 3,120 usage lines). Each should stay under
// 50 ms.
#include "shared/analytics_lines.h"
#include "viewer/reports/app_analytics.h"
#include "viewer/reports/varn_analytics.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Line prefix passed to both key builders, so every application and usage line carries the same
// one.
constexpr char kPrefix[] = "Pq83WD4_";

// Input built once and shared by every benchmark: 3 years × 52 weeks × 20 users gives 3,120
// application lines and 3,120 usage lines.
struct Data {
    wd::StringList appLines, varnLines;
    std::vector<wd::TUsers> users;
    std::vector<wd::TAppRecord> apps;
    // Selection handed to every analytics call; its first member is true and its list is empty.
    wd::UserSelection all{true, {}};
    // Reference time for the calls: half a day past the encoded date.
    wd::DateTime now = wd::EncodeDate(2026, 12, 9) + 0.5;

    Data() {
        // Programs 0, 3, 6, … get false as the third field, the others true.
        for (int a = 0; a < 30; ++a)
            apps.push_back({"program" + std::to_string(a) + ".exe", "", a % 3 != 0});
        for (int u = 0; u < 20; ++u)
            users.push_back({"User" + std::to_string(u), "Active"});
        for (int year = 2024; year <= 2026; ++year)
            for (int week = 1; week <= 52; ++week) {
                // Week keys hold the year and a two-digit week, e.g. 2024-07, seven characters
                // that fit key[16] with room to spare.
                char key[16];
                std::snprintf(key, sizeof key, "%d-%02d", year, week);
                for (int u = 0; u < 20; ++u) {
                    std::string items;
                    // Each item is name(x,y) with x = 1000·(a+u+week) and y twice that; a=2, u=3,
                    // week=10 gives program2.exe(15000,30000).
                    for (int a = 0; a < 30; ++a)
                        items += apps[a].Name + "(" + std::to_string(1000 * (a + u + week)) + "," +
                                 std::to_string(2000 * (a + u + week)) + ")";
                    appLines.Add(wd::AppLineKey(kPrefix, users[u].Name, key) + items);
                    // Usage fields vary with the user or the week, so values differ across lines.
                    wd::TAnalyticsRec rec;
                    rec.Mq1a = 30 + u;
                    rec.Mq3a = 300 + week;
                    rec.Mq3b = 600;
                    rec.Mq4a = 1000 + 10 * week;
                    rec.Mq4b = 3600;
                    rec.Mq5a = 500 + u;
                    rec.Mq5b = 1000;
                    varnLines.Add(wd::UsageLineKey(kPrefix, key, users[u].Name) + wd::UsageLineValue(rec));
                }
            }
    }
};

// Built on first call, before any timed loop, and reused by the later benchmarks; static
// initialization runs once.
const Data &Fixture() {
    static const Data data;
    return data;
}

void BM_BalloonYearToDate(benchmark::State &bench) {
    const Data &d = Fixture();
    for (auto _ : bench) {
        // Each iteration rebuilds the rows and then the chart model, so the time covers both
        // steps.
        auto rows =
            wd::InitializeBalloonAnalytics(d.appLines, d.users, d.all, d.apps, {true, false, false, {}},
                                           wd::DisplayPeriod::YearToDate, {d.now, d.now});
        auto model = wd::BuildBubbleChart(rows, 15, {true, false, false, {}}, wd::DisplayPeriod::YearToDate,
                                          {d.now, d.now});
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_BalloonYearToDate)->Unit(benchmark::kMillisecond);

// The calendar over all three years: every line is taken.
void BM_BalloonAllWeeks(benchmark::State &bench) {
    const Data &d = Fixture();
    const wd::CalendarRange range{wd::EncodeDate(2023, 12, 30), d.now};
    for (auto _ : bench) {
        auto rows = wd::InitializeBalloonAnalytics(
            d.appLines, d.users, d.all, d.apps, {false, true, false, {}}, wd::DisplayPeriod::Calendar, range);
        auto model =
            wd::BuildBubbleChart(rows, 15, {false, true, false, {}}, wd::DisplayPeriod::Calendar, range);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_BalloonAllWeeks)->Unit(benchmark::kMillisecond);

void BM_Trend(benchmark::State &bench) {
    const Data &d = Fixture();
    for (auto _ : bench) {
        auto rows =
            wd::InitializeTrendAnalytics(d.appLines, d.users, d.all, d.apps, wd::AppClass::Production, false);
        wd::TrendView view;
        // The view spans from its default low index up to the last row.
        view.Hi = rows.size() - 1;
        view.Now = d.now;
        auto model = wd::BuildTrendChart(rows, view);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_Trend)->Unit(benchmark::kMillisecond);

void BM_UploadRows(benchmark::State &bench) {
    const Data &d = Fixture();
    for (auto _ : bench) {
        // Row building alone, with AppClass::All and the last flag true, and no chart afterwards.
        auto rows = wd::InitializeTrendAnalytics(d.appLines, d.users, d.all, d.apps, wd::AppClass::All, true);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_UploadRows)->Unit(benchmark::kMillisecond);

void BM_WeeklyScore(benchmark::State &bench) {
    const Data &d = Fixture();
    for (auto _ : bench) {
        auto rows = wd::InitializeVarnAnalytics(d.varnLines, d.users, d.all, d.now, 0);
        // Chart over every row, index 0 through the last, with an empty third argument.
        auto model = wd::DisplayVarnChange(rows, 0, rows.size() - 1, {}, d.all);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_WeeklyScore)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
