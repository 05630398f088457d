// The reports page of the running viewer on a private X display, over a common folder that the
// timer's own writers filled: ten weeks of sessions and analytics for two users. Every tab and
// analytics sub-tab is opened by mouse and photographed (WD_SCREENSHOT_DIR keeps the pictures
// for a person to look at).
#include "desktop/viewer_installation.h"
#include "desktop/xvfb_fixture.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"
#include "shared/analytics_lines.h"
#include "support/fake_clock.h"
#include "support/test_support.h"
#include "timer/process/timer.h"
#include "timer/records/analytics.h"
#include "timer/records/writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::XvfbFixture;

constexpr char kPrivacyCode[] = "1234567";

// What two users' timers leave in the common folder over ten weeks up to now.
void WriteTimerRecords(const std::string &common) {
    SystemClock system;
    const int today = DaySerial(system.Now());
    struct User {
        const char *name;
        double hours;    // a working day's session
        int acad, excel; // minutes a day
    } users[] = {{"Ann", 7.5, 240, 60}, {"Bob", 6, 300, 20}};
    for (const User &u : users) {
        FakeClock clock(today - 70 + 0.375);
        Timer state(clock);
        Settings &s = state.common.settings;
        s.CommonFileLocation = common;
        s.PrivacyCode = kPrivacyCode;
        s.LinePrefix = std::string(kPrivacyCode) + "WD4_";
        s.DaysInRecent = 14;
        state.common.CurrentUser = u.name;
        state.records.RecordLockWait = 500ms;
        std::filesystem::create_directories(common + "/Session Log");
        std::filesystem::create_directories(common + "/Analytics");
        for (int day = today - 70; day <= today; ++day) {
            const int weekday = DayOfWeek(day); // Sunday 1
            if (weekday == 1 || weekday == 7)
                continue;
            clock.Set(day + 0.375);
            CheckAnalyticsWeek(state);
            LoadUsageAnalytics(state.records, state.common, *state.clock);
            state.apps.RunningApps.MonitorApps = {TAppData{"acad.exe", 0, 1, 1, 0, 0, {}},
                                                  TAppData{"excel.exe", 0, 2, 2, 0, 0, {}}};
            LoadAppAnalytics(state, kAllApps);
            // Seconds count 9 a second engaged; the day's share of the week varies with the day
            // and the week.
            const int wobble = (day * 7) % 5, busy = (day / 7) % 4;
            auto &apps = state.apps.RunningApps.MonitorApps;
            apps[0].InputWeight += (u.acad - 20 * wobble + 40 * busy) * 60 * 9 / 2;
            apps[0].ActiveTicks += (u.acad + 10 * wobble + 20 * busy) * 60 * 9;
            apps[1].InputWeight += u.excel * 60 * 9 / 3;
            apps[1].ActiveTicks += u.excel * 60 * 9;
            TAnalyticsRec &rec = state.records.UsageAnalytics;
            rec.Mq1a += u.hours;
            rec.Mq3a += 40 + wobble * 5;
            rec.Mq3b += 90;
            rec.Mq4a += 200 + wobble * 30 + busy * 60;
            rec.Mq4b += 600;
            rec.Mq5a += 80;
            rec.Mq5b += 150;
            WriteUsageAnalytics(state);
            WriteAllAppAnalytics(state);
            state.session.SessionStart = day + 0.375;
            state.session.SessionEnd = day + 0.375 + (u.hours - wobble * 0.5) / 24;
            clock.Set(state.session.SessionEnd);
            WriteSessionRecord(state, BuildSessionRecord(*state.clock, state.common, state.session));
        }
    }
}

// The viewer's installation with two users and a common folder the timer's writers filled.
struct Installation : test::ViewerInstallation {
    Installation()
        : ViewerInstallation(kPrivacyCode, "[Applications]\r\nacad.exe=1\r\nexcel.exe=0\r\n"
                                           "[FileExtensions]\r\n*.dwg=1\r\n") {
        test::WriteTextFile(dir.File("data/Ostra/Wendrake/WendrakeUsers.ini"),
                            "Ann=Active|255|8.00|40.00|\r\nBob=Active|65280|6.00|30.00|\r\n");
        WriteTimerRecords(dir.File("common"));
    }
};

TEST(ReportsDesktop, EveryTabOfTheReportsPageShowsTheTimersRecords) {
    XvfbFixture::Options options;
    options.screen = "1600x1000x24";
    XvfbFixture x(options);
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    ASSERT_FALSE(inst.program.empty());
    ASSERT_TRUE(std::filesystem::exists(inst.dir.File("common/Analytics/AppAnalytics.dat")));

    ChildProcess viewer;
    ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env())) << viewer.Error();
    std::string window;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return !(window = x.FirstLine({"/usr/bin/xdotool", "search", "--name", "^Wendrake Viewer$"}))
                        .empty();
        },
        15000ms));
    x.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", window});
    x.FirstLine({"/usr/bin/xdotool", "windowmove", "--sync", window, "0", "0"});
    x.FirstLine({"/usr/bin/xdotool", "windowsize", "--sync", window, "1600", "1000"});
    std::this_thread::sleep_for(1500ms);

    const char *keep = std::getenv("WD_SCREENSHOT_DIR");
    const std::string dir = keep ? keep : inst.dir.File("shots");
    std::filesystem::create_directories(dir);
    const auto shot = [&](const std::string &name) {
        std::this_thread::sleep_for(700ms);
        const std::string path = dir + "/" + name + ".png";
        x.FirstLine({"/usr/bin/import", "-window", "root", path});
        EXPECT_GT(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0, 10000u) << name;
    };
    // Screen positions: the window fills the screen at its top left corner.
    const auto click = [&](int px, int py) {
        x.FirstLine({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py),
                     "click", "1"});
    };
    click(80, 913); // "Reports - Analytics"
    // Monday 7 to Friday 11 of the calendar's second full week, dragged over.
    x.FirstLine({"/usr/bin/xdotool", "mousemove", "--sync", "219", "742", "mousedown", "1", "mousemove",
                 "--sync", "317", "742", "mouseup", "1"});
    shot("reports_active_history");
    click(564, 673); // "Analytics"
    shot("analytics_applications");
    click(775, 953); // "Trend"
    shot("analytics_trend");
    click(844, 953); // "Varn Trend"
    shot("analytics_varn_trend");
    click(637, 673); // "Timeline"
    shot("timeline");
    click(710, 673); // "Teskavon"
    shot("teskavon");
    viewer.Stop();
}

} // namespace
} // namespace wd
