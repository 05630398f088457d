// The tick beside a drawing with a very large time store: 100,000 lines (about 31 MB, a hundred
// users over a thousand days), and a small drawing; the front switches between their windows
// every 2 seconds for a minute of real time, as in a day's work, then the large drawing's window
// closes and the timer saves. The ticks come as the 1-second timer gives them (a tick that
// overruns its second delays the next to a second after its end), and each charges one second.
// Reports the longest and the mean tick and the seconds stored of the seconds worked, through the
// real sidecar store.
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/temp_folder.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "shared/stream_store.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/large_store_fixture.h"
#include "timer/counting/events.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"
#include "timer/store/sync.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace wd {
namespace {

constexpr uint32_t kTimerPid = 1;
constexpr uint32_t kCadPid = 1000;
const std::string kCode = "Lg31";

// The store of the large drawing.
void WriteLargeStore(const std::string &doc, int today) {
    const std::string text =
        LargeStoreText({kCode, kCode + "WD4_", doc, 100, 1000, today, {}, 3600000, 7200000});
    SidecarStreamStore store;
    store.Update(doc, [&](const std::optional<std::string> &) { return std::optional<std::string>(text); });
}

struct LargeStoreWorld {
    LargeStoreWorld() : folder(temp.Path()), state(clock) {
        Settings &set = state.common.settings;
        set.PrivacyCode = kCode;
        set.LinePrefix = kCode + "WD4_";
        set.CommonFileLocation = folder;
        set.IdleTimer = 300;
        set.ActivityTimer = 1200;
        set.TaskPrompt = false;
        state.common.CurrentUser = "User 7";
        state.common.UserDataFolder = JoinPath(folder, "data");
        state.common.ExtensionList.Add(".dwg");
        state.common.ApplicationList.Add("acad.exe=1");
        AddDefaultApplications(state.common.ApplicationList);
        state.services.desktop = &desk;
        state.services.processes = &procs;
        state.services.store = &store;
        procs.Add(kTimerPid, "wendrake.exe");
        procs.Add(kCadPid, "acad.exe");
        procs.Add(kCadPid + 1, "acad.exe");
        large = JoinPath(folder, "Large.dwg");
        small = JoinPath(folder, "Small.dwg");
        WriteFileAtomic(large, "x");
        WriteFileAtomic(small, "x");
        WriteLargeStore(large, DaySerial(clock.Now()));
        windows[0] = desk.AddWindow(kCadPid, "AutoCAD - [" + large + "]", "Frame");
        windows[1] = desk.AddWindow(kCadPid + 1, "AutoCAD - [" + small + "]", "Frame");
        RunningAppsEnv env{desk, procs, analytics};
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
    }
    // One tick at the given time; its wall time in milliseconds.
    double Tick(DateTime at) {
        clock.Set(at);
        desk.SetIdleMilliseconds(0);
        const auto start = std::chrono::steady_clock::now();
        DetectActiveDocument(state);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    PrivateTempFolder temp{"wdbench."};
    std::string folder, large, small;
    // The user's seconds in a drawing's store, less those it held before.
    int StoredSeconds(const std::string &doc, int before) {
        FrozenClock readClock(clock.Now());
        CommonState reader(ProgramKind::Timer, readClock);
        reader.settings = state.common.settings;
        reader.CurrentUser = state.common.CurrentUser;
        DocCache cache;
        if (!ReadProps(reader, store, cache, doc) || cache.AllDocsArray.empty())
            return 0;
        for (const TUserData &u : cache.AllDocsArray.back().Users)
            if (u.Name == reader.CurrentUser)
                return u.ElapsedSeconds - before;
        return 0;
    }

    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0)};
    Timer state;
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    SidecarStreamStore store;
    WindowId windows[2] = {0, 0};
};

// A minute of switching in real time, then the large drawing's window closes and the timer saves.
// Argument 1: large stores on the store thread, as the timer runs; 0: every store on the tick.
void BM_MinuteSwitchingBesideALargeStore(benchmark::State &st) {
    LargeStoreWorld world;
    if (st.range(0) == 0)
        world.state.store.OffTickFromBytes = UINT64_MAX;
    using Steady = std::chrono::steady_clock;
    double longest = 0, total = 0;
    int ticks = 0;
    double worked = 0;
    for (auto _ : st) {
        const DateTime base = world.clock.Now();
        const Steady::time_point start = Steady::now();
        const auto minute = start + std::chrono::seconds(60);
        auto seconds = [&](Steady::time_point t) { return std::chrono::duration<double>(t - start).count(); };
        for (Steady::time_point due = start; due <= minute;) {
            std::this_thread::sleep_until(due);
            const double at = seconds(Steady::now());
            world.desk.SetForeground(world.windows[static_cast<int>(at / 2) % 2]);
            const double ms = world.Tick(base + at / 86400.0);
            longest = std::max(longest, ms);
            total += ms;
            ++ticks;
            worked = at;
            // The timer's next timeout: a second later, or a second after a tick that overran.
            due += std::chrono::seconds(1);
            if (due < Steady::now())
                due = Steady::now() + std::chrono::seconds(1);
        }
    }
    world.desk.RemoveWindow(world.windows[0]);
    world.desk.SetForeground(world.windows[1]);
    const double close = world.Tick(world.clock.Now() + 1 / 86400.0);
    HandleStateChange(world.state, "Shutdown");
    const int stored = world.StoredSeconds(world.large, 7200000) + world.StoredSeconds(world.small, 0);
    st.counters["longest_tick_ms"] = longest;
    st.counters["mean_tick_ms"] = total / ticks;
    st.counters["closing_tick_ms"] = close;
    st.counters["seconds_worked"] = std::round(worked) + 1; // the closing tick charges one more
    st.counters["seconds_stored"] = stored;
    st.counters["store_MB"] =
        static_cast<double>(std::filesystem::file_size(SidecarStorePath(world.large))) / 1e6;
}
BENCHMARK(BM_MinuteSwitchingBesideALargeStore)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
