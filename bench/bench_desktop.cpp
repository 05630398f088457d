// Cost of identifying the application in front (once a second) and of a full scan of the running
// applications (at start and after a settings change), with 50 windows and 300 processes.
//
// The *_Fake cases run on the scripted desktop and measure the logic alone. The *_X11 cases need
// $DISPLAY (e.g. `xvfb-run -a bench_desktop`): the bench creates the 50 windows itself on the X
// server and pairs them with 300 scripted processes, so every desktop query is a real round trip.
// BM_WindowListOfProcess_X11 is the per-tick listing of the windows of the process in front.
// ProcProcessSource reads this machine's /proc.
#include "platform/desktop/x11_desktop.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace wd {
namespace {

constexpr int kWindows = 50;
constexpr int kProcesses = 300;
constexpr uint32_t kTimerPid = 1;
constexpr uint32_t kFirstPid = 1000;

// Every sixth windowed process is monitored; the other processes show no window.
std::string ProgramOf(int i) {
    return i % 6 == 0 ? "cad" + std::to_string(i) + ".exe" : "prog" + std::to_string(i) + ".exe";
}

void FillProcesses(FakeProcessSource &procs) {
    procs.Add(kTimerPid, "Wendrake.exe");
    for (int i = 0; i < kProcesses - 1; ++i)
        procs.Add(kFirstPid + static_cast<uint32_t>(i), ProgramOf(i));
}

void FillApplications(StringList &list) {
    for (int i = 0; i < kWindows; i += 6)
        list.Add(ProgramOf(i) + "=1");
    AddDefaultApplications(list);
}

struct FakeWorld {
    FakeWorld() : state(clock), env{desk, procs, analytics} {
        FillProcesses(procs);
        FillApplications(state.common.ApplicationList);
        for (int i = 0; i < kWindows; ++i) {
            WindowId w =
                desk.AddWindow(kFirstPid + static_cast<uint32_t>(i), "Drawing" + std::to_string(i) + ".dwg");
            desk.AddChild(w, "child");
            if (i == 0)
                desk.SetForeground(w);
        }
    }
    FakeClock clock{46000.5};
    Timer state;
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    RunningAppsEnv env;
};

void BM_IdentifyForeground_Fake(benchmark::State &st) {
    FakeWorld world;
    ScanRunningApps(world.state.apps, world.env, world.state.common.ApplicationList);
    for (auto _ : st)
        benchmark::DoNotOptimize(
            IdentifyForegroundApp(world.state.apps, world.env, world.state.common.ApplicationList));
}
BENCHMARK(BM_IdentifyForeground_Fake);

void BM_ScanRunningApps_Fake(benchmark::State &st) {
    FakeWorld world;
    for (auto _ : st) {
        ClearRunningApps(world.state.apps);
        ScanRunningApps(world.state.apps, world.env, world.state.common.ApplicationList);
    }
    st.counters["monitored"] = static_cast<double>(world.state.apps.RunningApps.MonitorApps.size());
    st.counters["ignored"] = static_cast<double>(world.state.apps.RunningApps.IgnoreApps.size());
}
BENCHMARK(BM_ScanRunningApps_Fake);

// Opens a connection and puts 50 windows on the X server, each claiming one of the scripted
// processes; the first gets the input focus. nullptr without a display.
Display *OpenWithWindows() {
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return nullptr;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    Window root = DefaultRootWindow(dpy), first = 0;
    Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    for (int i = 0; i < kWindows; ++i) {
        Window w = XCreateSimpleWindow(dpy, root, 10 + i, 10 + i, 200, 100, 0, 0, 0);
        std::string title = "Drawing" + std::to_string(i) + ".dwg";
        XStoreName(dpy, w, title.c_str());
        unsigned long pid = kFirstPid + static_cast<unsigned long>(i);
        XChangeProperty(dpy, w, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&pid), 1);
        XChangeProperty(dpy, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char *>(host), static_cast<int>(std::strlen(host)));
        XMapWindow(dpy, w);
        if (i == 0)
            first = w;
    }
    XSync(dpy, False);
    usleep(300000); // let a window manager take them in
    XSetInputFocus(dpy, first, RevertToParent, CurrentTime);
    XSync(dpy, False);
    return dpy;
}

struct X11World {
    X11World() {
        FillProcesses(procs);
        FillApplications(state.common.ApplicationList);
    }
    ~X11World() {
        if (dpy)
            XCloseDisplay(dpy); // destroys the windows
    }
    bool Ok() const { return dpy && desk.Connected(); }

    FakeClock clock{46000.5};
    Timer state{clock};
    Display *dpy = OpenWithWindows(); // before the desktop's own connection
    X11Desktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    RunningAppsEnv env{desk, procs, analytics};
};

void BM_IdentifyForeground_X11(benchmark::State &st) {
    X11World world;
    if (!world.Ok()) {
        st.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    ScanRunningApps(world.state.apps, world.env, world.state.common.ApplicationList);
    for (auto _ : st)
        benchmark::DoNotOptimize(
            IdentifyForegroundApp(world.state.apps, world.env, world.state.common.ApplicationList));
    st.counters["monitored"] = world.state.apps.CurrentAppMonitored;
}
BENCHMARK(BM_IdentifyForeground_X11)->Unit(benchmark::kMicrosecond);

void BM_ScanRunningApps_X11(benchmark::State &st) {
    X11World world;
    if (!world.Ok()) {
        st.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    for (auto _ : st) {
        ClearRunningApps(world.state.apps);
        ScanRunningApps(world.state.apps, world.env, world.state.common.ApplicationList);
    }
    st.counters["monitored"] = static_cast<double>(world.state.apps.RunningApps.MonitorApps.size());
    st.counters["ignored"] = static_cast<double>(world.state.apps.RunningApps.IgnoreApps.size());
}
BENCHMARK(BM_ScanRunningApps_X11)->Unit(benchmark::kMillisecond);

// What the tick does for the process in front: list its windows among all top-level windows.
void BM_WindowListOfProcess_X11(benchmark::State &st) {
    X11World world;
    if (!world.Ok()) {
        st.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    TWindowList list;
    for (auto _ : st)
        GetWindowList(world.desk, kFirstPid, kFirstPid, false, list);
    st.counters["windows"] = static_cast<double>(list.size());
}
BENCHMARK(BM_WindowListOfProcess_X11)->Unit(benchmark::kMillisecond);

void BM_ProcProcesses(benchmark::State &st) {
    ProcProcessSource procs;
    size_t n = 0;
    for (auto _ : st)
        n = procs.Processes().size();
    st.counters["processes"] = static_cast<double>(n);
}
BENCHMARK(BM_ProcProcesses)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wd

BENCHMARK_MAIN();
