// Reading and writing the time store of a drawing that ten users worked on daily for a year.
#include "platform/files/file_utils.h"
#include "platform/session/temp_folder.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace wd {
namespace {

const std::string kCode = "Bench7";

// Writes an enciphered store for one drawing in a private temp folder; the read and write
// benchmarks then open that store through their own SidecarStreamStore.
struct YearOfWork {
    YearOfWork() {
        folder = temp.Path();
        doc = folder + "/Site plan.dwg";
        WriteFileAtomic(doc, "drawing");
        // The same prefix that Configure sets as LinePrefix, so the lines written here are the
        // ones read back.
        const std::string p = kCode + "WD4_";
        StringList lines;
        lines.Add(p + "00=" + doc);
        lines.Add(p + "01?OrigName=" + doc);
        const int today = DaySerial(clock.Now());
        for (int u = 0; u < 10; ++u) {
            const std::string user = "User " + std::to_string(u);
            // Each user's totals line: 365 * 20000 = 7,300,000 and 365 * 28000 = 10,220,000.
            lines.Add(p + "02?" + user + "=" + std::to_string(365 * 20000) + "|" +
                      std::to_string(365 * 28000) + "***");
            // 365 day lines per user, running from today - 365 to today - 1, with four spans each;
            // ten users give 3,650 lines.
            for (int d = 365; d >= 1; --d)
                lines.Add(p + "03?" + user + DaySerialText(today - d) +
                          "=(.3750-.4583)|(.4700-.5000)|(.5500-.6250)|(.6300-.7083)|");
        }
        lines.Add(p + "99");
        RandomSaltSource salts;
        // Enciphered with the privacy code and random salts before being stored.
        EncipherLines(lines, kCode, salts);
        SidecarStreamStore store;
        // The current contents are ignored and replaced by the whole text.
        store.Update(doc, [&](const std::optional<std::string> &) {
            return std::optional<std::string>(lines.Text());
        });
    }

    void Configure(CommonState &common, const std::string &user) const {
        common.settings.PrivacyCode = kCode;
        common.settings.LinePrefix = kCode + "WD4_";
        common.settings.Latency = 9;
        common.settings.ComparePath = true;
        common.CurrentUser = user;
    }

    // A fixed clock keeps today, and with it every day serial in the lines, the same on every run.
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(15, 0, 0, 0)};
    PrivateTempFolder temp{"wdbench."};
    std::string folder, doc;
};

// Each iteration reads into a new DocCache, so nothing cached carries over from the previous read.
void ReadStoreBench(benchmark::State &state, ProgramKind kind) {
    YearOfWork work;
    SidecarStreamStore store;
    CommonState common(kind, work.clock);
    work.Configure(common, "User 3");
    for (auto _ : state) {
        DocCache cache;
        bool ok = ReadProps(common, store, cache, work.doc);
        benchmark::DoNotOptimize(ok);
        // The read must yield 3651 day lines in the first cache entry, one more than the 3,650
        // written above.
        if (!ok || cache.AllDocsArray.at(0).DayLines.size() != 3651)
            state.SkipWithError("store not read");
    }
}

// The store is read once before the loop, and each iteration writes cache entry 0 back with the
// common salts.
void WriteStoreBench(benchmark::State &state, ProgramKind kind) {
    YearOfWork work;
    SidecarStreamStore store;
    CommonState common(kind, work.clock);
    work.Configure(common, "User 3");
    DocCache cache;
    if (!ReadProps(common, store, cache, work.doc))
        state.SkipWithError("store not read");
    for (auto _ : state) {
        bool ok = WriteProps(common, store, common.Salts, cache, 0);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("store not written");
    }
}

void BM_ReadProps_Viewer(benchmark::State &state) {
    ReadStoreBench(state, ProgramKind::Viewer);
}
void BM_ReadProps_Timer(benchmark::State &state) {
    ReadStoreBench(state, ProgramKind::Timer);
}
// The viewer writes what it holds; the timer re-reads the store under the lock and keeps the
// other users' lines.
void BM_WriteProps_Viewer(benchmark::State &state) {
    WriteStoreBench(state, ProgramKind::Viewer);
}
void BM_WriteProps_Timer(benchmark::State &state) {
    WriteStoreBench(state, ProgramKind::Timer);
}

BENCHMARK(BM_ReadProps_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProps_Timer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteProps_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteProps_Timer)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
