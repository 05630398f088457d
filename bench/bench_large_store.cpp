// The tick beside a drawing with a very large time store: 100,000 lines (about 31 MB, a hundred
// users over a thousand days), and a small drawing; the front switches between their windows
// every 2 seconds, as in a day's work. Reports the longest and the mean tick, through the real
// sidecar store (a tick over a second costs counted seconds).
#include "platform/datetime.h"
#include "platform/file_utils.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "shared/line_cipher.h"
#include "shared/stream_store.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "timer/running_apps.h"
#include "timer/timer_events.h"
#include "timer/timer_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace wd {
namespace {

constexpr uint32_t kTimerPid = 1;
constexpr uint32_t kCadPid = 1000;
const std::string kCode = "Lg31";

// The store of the large drawing, written through the project's cipher.
void WriteLargeStore(const std::string &doc, int today) {
    const std::string p = kCode + "WD4_";
    StringList lines;
    lines.Add(p + "00=" + doc);
    lines.Add(p + "01?OrigName=" + doc);
    std::string spans;
    for (int s = 0; s < 20; ++s)
        spans += "(." + std::to_string(3000 + s * 250) + "-." + std::to_string(3100 + s * 250) + ")|";
    for (int u = 0; u < 100; ++u) {
        const std::string user = "User " + std::to_string(u);
        lines.Add(p + "02?" + user + "=3600000|7200000***");
        for (int d = 1000; d >= 1; --d)
            lines.Add(p + "03?" + user + DaySerialText(today - d) + "=" + spans);
    }
    lines.Add(p + "99");
    RandomSaltSource salts;
    EncipherLines(lines, kCode, salts);
    SidecarStreamStore store;
    store.Update(
        doc, [&](const std::optional<std::string> &) { return std::optional<std::string>(lines.Text()); });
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
    // One tick; its wall time in milliseconds.
    double Tick() {
        clock.AdvanceSeconds(1);
        desk.SetIdleMilliseconds(0);
        const auto start = std::chrono::steady_clock::now();
        DetectActiveDocument(state);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    PrivateTempFolder temp{"wdbench."};
    std::string folder, large, small;
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0)};
    TimerState state;
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    SidecarStreamStore store;
    WindowId windows[2] = {0, 0};
};

// A minute of switching, then the large drawing's window closes (its store is written).
void BM_MinuteSwitchingBesideALargeStore(benchmark::State &st) {
    LargeStoreWorld world;
    double longest = 0, total = 0;
    int ticks = 0;
    for (auto _ : st) {
        for (int second = 0; second < 60; ++second) {
            world.desk.SetForeground(world.windows[(second / 2) % 2]);
            const double ms = world.Tick();
            longest = std::max(longest, ms);
            total += ms;
            ++ticks;
        }
    }
    world.desk.RemoveWindow(world.windows[0]);
    world.desk.SetForeground(world.windows[1]);
    const double close = world.Tick();
    st.counters["longest_tick_ms"] = longest;
    st.counters["mean_tick_ms"] = total / ticks;
    st.counters["closing_tick_ms"] = close;
    st.counters["store_MB"] =
        static_cast<double>(std::filesystem::file_size(SidecarStorePath(world.large))) / 1e6;
}
BENCHMARK(BM_MinuteSwitchingBesideALargeStore)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
