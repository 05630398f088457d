// A timer on the fake desktop, fake clock and in-memory document stores, with monitored CAD
// windows whose titles name real files in a private folder.
#pragma once

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/time/datetime.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/memory_stream_store.h"
#include "support/test_support.h"
#include "timer/counting/accounting.h"
#include "timer/counting/session.h"
#include "timer/counting/tick.h"
#include "timer/front/last_input.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"
#include "timer/store/sync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace wd::test {

inline constexpr uint32_t kTimerPid = 100;
inline constexpr uint32_t kCadPid = 200;

struct UserTime {
    int edit = -1;
    int elapsed = -1;
    std::string spans;
};

class TickTest : public ::testing::Test {
protected:
    TickTest() {
        Settings &set = state.common.settings;
        set.PrivacyCode = "QZ81";
        set.LinePrefix = "QZ81WD4_";
        set.CommonFileLocation = dir.Path();
        set.IdleTimer = 300;
        set.ActivityTimer = 1200;
        set.ComparePath = true;
        state.common.CurrentUser = "Ann";
        state.common.UserDataFolder = dir.Path();
        state.common.log.SetPath(dir.File("WendrakeError.log"));
        state.common.log.SetLoggingEnabled(true);
        state.common.ExtensionList.Add(".dwg");
        state.common.ApplicationList.Add("acad.exe=1");
        state.common.ApplicationList.Add("notes.exe=0");
        AddDefaultApplications(state.common.ApplicationList);
        state.services.desktop = &desk;
        state.services.processes = &procs;
        state.services.store = &store;
        procs.Add(kTimerPid, "wendrake.exe");
        RunningAppsEnv env{desk, procs, analytics};
        ScanRunningApps(state.apps, env, state.common.ApplicationList);
        ForceDirectoryPath(dir.File("proj"));
        ForceDirectoryPath(dir.File("Session Log")); // the record files' folder of an installation
    }

    void TearDown() override {
        if (HasFailure() && std::getenv("WD_DUMP_LOG"))
            std::fputs(LogText().c_str(), stderr);
    }

    // A drawing file in the private folder; its path.
    std::string Drawing(const std::string &name) {
        std::string path = dir.File("proj/" + name);
        WriteTextFile(path, "drawing " + name);
        return path;
    }
    // A CAD window of process pid titled as given (in front when front is true).
    WindowId OpenCad(const std::string &title, uint32_t pid = kCadPid, bool front = true) {
        procs.Add(pid, "acad.exe");
        WindowId w = desk.AddWindow(pid, title, "CadFrame");
        if (front)
            desk.SetForeground(w);
        return w;
    }
    // A drawing in front after a tick, for the input samples to count: its application's counters.
    const TAppData &CadInFront() {
        OpenCad("AutoCAD - [" + Drawing("plan.dwg") + "]");
        Tick();
        EXPECT_TRUE(state.apps.CurrentAppMonitored);
        return state.apps.RunningApps.MonitorApps.at(static_cast<size_t>(state.apps.MonitorIndex));
    }
    // A drawing counted for five seconds whose window then closes while its store cannot be
    // written; its path.
    std::string CloseWithFailingStore() {
        std::string a = Drawing("a.dwg");
        WindowId w = OpenCad("AutoCAD - [" + a + "]");
        Tick(5);
        store.failWrites = true;
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        return a;
    }
    // The user gives input now (between ticks).
    void Input() { lastInput = clock.Now(); }
    // n ticks, one second apart.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.AdvanceSeconds(1);
            TickNow();
        }
    }
    void TickNow() {
        desk.SetIdleMilliseconds(idleKnown ? std::optional<uint64_t>(static_cast<uint64_t>(
                                                 std::llround(DateTimeMs(clock.Now() - lastInput))))
                                           : std::nullopt);
        DetectActiveDocument(state);
    }
    // The current user's time in the cache entry of path (first entry of that path).
    UserTime Cached(const std::string &path) const {
        for (const TDocAndUsers &e : state.cache.AllDocsArray)
            if (e.Doc.FullPath == path)
                for (const TUserData &u : e.Users)
                    if (u.Name == state.common.CurrentUser)
                        return {u.EditSeconds, u.ElapsedSeconds, u.TodaySpans};
        return {};
    }
    int EntriesOf(const std::string &path) const {
        int n = 0;
        for (const TDocAndUsers &e : state.cache.AllDocsArray)
            n += e.Doc.FullPath == path ? 1 : 0;
        return n;
    }
    // The current user's time as the document's store holds it (read back with ReadProps).
    UserTime Stored(const std::string &path) {
        FakeClock readClock(clock.Now());
        Timer reader(readClock);
        reader.common.settings = state.common.settings;
        reader.common.CurrentUser = state.common.CurrentUser;
        if (!ReadProps(reader.common, store, reader.cache, path) || reader.cache.AllDocsArray.empty())
            return {};
        UserTime t;
        for (const TUserData &u : reader.cache.AllDocsArray.back().Users)
            if (u.Name == state.common.CurrentUser) {
                t.edit = u.EditSeconds;
                t.elapsed = u.ElapsedSeconds;
            }
        for (const std::string &line : reader.cache.AllDocsArray.back().DayLines)
            t.spans += line.empty() ? "" : line.substr(line.find("03?")) + "\n";
        return t;
    }
    std::string LogText() const { return ReadTextFile(dir.File("WendrakeError.log")); }
    // The timer started again: a new state on the same desktop, stores and data folder.
    std::unique_ptr<Timer> Restarted() {
        auto next = std::make_unique<Timer>(clock);
        next->common.settings = state.common.settings;
        next->common.CurrentUser = state.common.CurrentUser;
        next->common.UserDataFolder = state.common.UserDataFolder;
        next->common.ExtensionList = state.common.ExtensionList;
        next->common.ApplicationList = state.common.ApplicationList;
        next->services.desktop = &desk;
        next->services.processes = &procs;
        next->services.store = &store;
        return next;
    }

    TempDir dir;
    FakeClock clock{EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0, 0)};
    DateTime lastInput = clock.Now();
    bool idleKnown = true; // false: the desktop cannot tell the idle time
    Timer state{clock};
    FakeDesktop desk;
    FakeProcessSource procs{kTimerPid};
    NoAppAnalytics analytics;
    MemoryStreamStore store;
};

} // namespace wd::test
