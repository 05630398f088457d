// Cost of one session record: 10,000 records merged into Sessions.dat (10 users, 1,000 days, so
// the file grows to 10,000 lines), each through the locked update with RecentDocs.txt kept.
#include "platform/session/temp_folder.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"
#include "support/fake_clock.h"
#include "timer/process/timer.h"
#include "timer/records/writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void BM_AppendSessionRecords(benchmark::State &bench) {
    // Records per iteration, taken from Arg(10000).
    const int records = static_cast<int>(bench.range(0));
    for (auto _ : bench) {
        // Folder and timer state are rebuilt untimed, so each iteration starts without a
        // Sessions.dat.
        bench.PauseTiming();
        auto temp = std::make_unique<wd::PrivateTempFolder>("wdbench.");
        const std::string dir = temp->Path();
        if (dir.empty()) {
            bench.SkipWithError("mkdtemp failed");
            return;
        }
        // The Session Log subfolder is made up front, inside the common file location set below.
        std::filesystem::create_directories(dir + "/Session Log");
        wd::FakeClock clock(wd::EncodeDate(2024, 1, 1) + 0.5);
        wd::Timer state(clock);
        state.common.settings.CommonFileLocation = dir;
        state.common.settings.PrivacyCode = "Bench1234";
        state.common.settings.DaysInRecent = 14;
        bench.ResumeTiming();

        for (int i = 0; i < records; ++i) {
            state.common.CurrentUser = "User " + std::to_string(i % 10);
            // i / 10 is integer division: records 0–9 fall on day 0 for users 0–9, and record
            // 9,999 on day 999.
            clock.Set(wd::EncodeDate(2024, 1, 1) + i / 10 + 0.5);
            // Each session lasts 0.1 day and ends at the clock's current time.
            state.session.SessionStart = clock.Now() - 0.1;
            state.session.SessionEnd = clock.Now();
            wd::WriteSessionRecord(state, wd::BuildSessionRecord(*state.clock, state.common, state.session));
        }

        bench.PauseTiming();
        // Any session still pending marks the run as an error.
        if (!state.records.Pending.Sessions.empty())
            bench.SkipWithError("records left pending");
        // Removing the folder is also kept out of the timing.
        temp.reset();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * records);
    // Invariant rate with kInvert reports time per record instead of records per second.
    bench.counters["per_record"] =
        benchmark::Counter(static_cast<double>(records),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One iteration, since each already writes 10,000 records.
BENCHMARK(BM_AppendSessionRecords)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
