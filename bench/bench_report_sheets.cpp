// A Session Report of 400 days for 50 users (every user on every day): built from the session
// lines, saved as Excel 97 and opened again; each step should stay under 250 ms.
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "viewer/main/sheets/report_day_lines.h"
#include "viewer/main/sheets/report_week_grid.h"
#include "xls_round_trip.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kFirstDay = 46000;
constexpr int kDays = 400;
constexpr int kUsers = 50;

// Builds every input once in the constructor, so each timed call to Build starts from the same
// 20,000 session lines and only the sheet building and column sizing are measured.
struct Report {
    Report() {
        for (int u = 0; u < kUsers; ++u) {
            const std::string name = "User " + std::to_string(u);
            tabs.push_back(name);
            // The last field is 0x00101010 times u % 15, so user 3 gets 0x00303030 and users 15
            // apart, such as 3 and 18, share the same value.
            users.push_back({name, "Active", 8, 40, static_cast<uint32_t>(0x00101010 * (u % 15))});
            // One line per user and day, with user and day digits in the span times: user 3 on day
            // 7 gets (.3300-.4500)|(.5000-.6700)|.
            for (int d = 0; d < kDays; ++d)
                lines.Add(name + wd::DaySerialText(kFirstDay + d) + "=(.3" + std::to_string(u % 10) +
                          "00-.4500)|(.5000-.6" + std::to_string(d % 10) + "00)|");
        }
        // Inserted after the loop, so the 51 tabs start with "All Users" ahead of the 50 user
        // names.
        tabs.insert(tabs.begin(), "All Users");
        in.firstDay = kFirstDay;
        in.lastDay = kFirstDay + kDays - 1;
        in.maxDayColumns = 35;
        in.roundUpMinutes = 15;
        in.tabs = tabs;
        // Holds the address of this Report's own users vector, so the inputs are only usable while
        // this Report lives.
        in.users = &users;
    }
    wd::Workbook Build() const {
        wd::Workbook wb;
        wb.sheets.push_back(wd::BuildWeekGridSheet(in, wd::SessionReportLines(lines, in.firstDay, in.lastDay),
                                                   "Sess_" + wd::RangeSheetName(in.firstDay, in.lastDay)));
        wd::AutoSizeColumns(wb.sheets.back(), "0.00", 2);
        return wb;
    }
    wd::StringList lines;
    std::vector<std::string> tabs;
    std::vector<wd::TUsers> users;
    wd::WeekGridInputs in;
};

void BM_BuildSessionReport(benchmark::State &bench) {
    const Report report;
    for (auto _ : bench) {
        wd::Workbook wb = report.Build();
        benchmark::DoNotOptimize(wb);
    }
}
BENCHMARK(BM_BuildSessionReport)->Unit(benchmark::kMillisecond);

void BM_SaveSessionReport(benchmark::State &bench) {
    // The workbook is built before the loop, so only saving it is timed; the open benchmark below
    // does the same.
    wd::Workbook wb = Report().Build();
    wd::bench::SaveExcel97Loop(bench, wb);
}
BENCHMARK(BM_SaveSessionReport)->Unit(benchmark::kMillisecond);

void BM_OpenSessionReport(benchmark::State &bench) {
    wd::Workbook wb = Report().Build();
    wd::bench::OpenExcel97Loop(bench, wb);
}
BENCHMARK(BM_OpenSessionReport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
