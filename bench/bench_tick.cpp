// Cost of one tick of the timer with 50 windows on the desktop and 200 documents in the cache,
// on the scripted desktop (the logic alone); plus the resident memory of this process holding
// that state and of the real timer running for a few seconds, headless and (with $DISPLAY, e.g.
// under xvfb-run) on a display (targets: under 1 ms per tick, under 30 MiB).
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/temp_folder.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "shared/doc_cache.h"
#include "shared/stream_store.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/memory_stream_store.h"
#include "timer/counting/events.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

constexpr int kWindows = 50;
constexpr int kDocuments = 200;
constexpr uint32_t kTimerPid = 1;
constexpr uint32_t kCadPid = 1000;

// Resident memory of a process in KiB, from /proc.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// A timer whose cache holds kDocuments drawings of ten users with a month of day lines each,
// shown in the windows of five CAD processes; the other windows belong to other programs.
struct TickWorld {
    TickWorld() : folder(temp.Path()), state(clock) {
        Settings &set = state.common.settings;
        set.PrivacyCode = "Bn11";
        set.LinePrefix = "Bn11WD4_";
        set.CommonFileLocation = folder;
        set.IdleTimer = 300;
        set.ActivityTimer = 1200;
        set.Latency = 9;
        state.common.CurrentUser = "user0";
        state.common.ExtensionList.Add(".dwg");
        state.common.ApplicationList.Add("acad.exe=1");
        AddDefaultApplications(state.common.ApplicationList);
        state.services.desktop = &desk;
        state.services.processes = &procs;
        state.services.store = &store;
        procs.Add(kTimerPid, "wendrake.exe");
        for (uint32_t p = 0; p < 5; ++p)
            procs.Add(kCadPid + p, "acad.exe");
        for (uint32_t p = 5; p < 10; ++p)
            procs.Add(kCadPid + p, "other.exe");
        const int today = DaySerial(clock.Now());
        const int frames = kWindows - 10;
        for (int f = 0; f < frames; ++f)
            windows.push_back(desk.AddWindow(kCadPid + static_cast<uint32_t>(f % 5),
                                             "AutoCAD - frame " + std::to_string(f), "Frame"));
        for (int d = 0; d < kDocuments; ++d) {
            std::string path = JoinPath(folder, "Drawing" + std::to_string(d) + ".dwg");
            WriteFileAtomic(path, "x");
            // Five drawings in each CAD frame, one child window each.
            const WindowId frame = windows[static_cast<size_t>(d % frames)];
            TDocData doc;
            SetDocPathFields(path, doc);
            doc.ProcessId = doc.ThreadId = desk.WindowProcessId(frame);
            doc.ParentWnd = frame;
            doc.ParentTitle = LowerCase(desk.WindowText(frame));
            doc.ChildWnd = desk.AddChild(frame, path, "Drawing");
            doc.ChildTitle = LowerCase(path);
            std::vector<TUserData> users(1);
            std::vector<std::string> days(1);
            for (int u = 0; u < 10; ++u) {
                TUserData user{"user" + std::to_string(u), "", 3600 + u, 7200 + u, 3600 + u, 7200 + u, {}};
                if (u == 0)
                    user.TodaySpans = std::to_string(today) + "(.3750-.4000)|";
                users.push_back(user);
                for (int day = 1; day <= 30; ++day)
                    days.push_back(set.LinePrefix + "03?user" + std::to_string(u) +
                                   std::to_string(today - day) + "=(.3750-.4167)|(.5000-.5417)|");
            }
            StoreDocEntry(state.cache, doc, users, days);
        }
        for (uint32_t p = 5; p < 10; ++p)
            desk.AddWindow(kCadPid + p, "Other " + std::to_string(p), "Other");
        RunningAppsEnv env{desk, procs, analytics};
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
        desk.SetForeground(windows[0]);
        Tick();
        Tick();
    }
    void Tick() {
        clock.AdvanceSeconds(1);
        DetectActiveDocument(state);
    }

    PrivateTempFolder temp{"wdbench."};
    std::string folder;
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0)};
    Timer state;
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    MemoryStreamStore store;
    std::vector<WindowId> windows;
};

// The same document stays in front: charge the second, check every document's windows.
void BM_TickSameDocument(benchmark::State &st) {
    TickWorld world;
    for (auto _ : st)
        world.Tick();
    st.counters["documents"] = static_cast<double>(world.state.cache.AllDocsArray.size());
    st.counters["process_rss_MiB"] = static_cast<double>(ResidentKiB(getpid())) / 1024.0;
}
BENCHMARK(BM_TickSameDocument)->Unit(benchmark::kMicrosecond);

// Another document window comes to the front at every tick.
void BM_TickSwitchingDocuments(benchmark::State &st) {
    TickWorld world;
    size_t i = 0;
    for (auto _ : st) {
        world.desk.SetForeground(world.windows[++i % world.windows.size()]);
        world.Tick();
    }
    st.counters["documents"] = static_cast<double>(world.state.cache.AllDocsArray.size());
}
BENCHMARK(BM_TickSwitchingDocuments)->Unit(benchmark::kMicrosecond);

// The real timer for three seconds, headless (argument 0) or on $DISPLAY (argument 1): its
// resident memory.
void BM_TimerResidentMemory(benchmark::State &st) {
    const bool onDisplay = st.range(0) == 1;
    const char *display = std::getenv("DISPLAY");
    if (onDisplay && (!display || !*display)) {
        st.SkipWithError("no $DISPLAY");
        return;
    }
    const std::string timer = JoinPath(ProgramFolder(), "Wendrake");
    PrivateTempFolder temp("wdbench.");
    const std::string root = temp.Path();
    if (!IsRegularFile(timer) || root.empty()) {
        st.SkipWithError("Wendrake not built beside the benchmark");
        return;
    }
    const std::string program = JoinPath(root, "Wendrake");
    std::error_code ec;
    for (const char *sub : {"Configure", "common", "data", "run"})
        ForceDirectoryPath(JoinPath(root, sub));
    std::filesystem::permissions(JoinPath(root, "run"), std::filesystem::perms::owner_all, ec);
    std::filesystem::copy_file(timer, program, ec);
    WriteFileAtomic(JoinPath(root, "Configure/Wendrake.ini"),
                    "[Install]\r\nCommonFileLocation=" + root +
                        "/common\r\nPrivacyCode=Bn11\r\n"
                        "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
    long rss = -1;
    for (auto _ : st) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!onDisplay)
                unsetenv("DISPLAY");
            setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root + "/data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
            setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + root + "/run/none").c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        rss = ResidentKiB(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    st.counters["timer_rss_MiB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_TimerResidentMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
