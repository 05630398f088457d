// A change saved by the viewer's options page reaches a running timer through its settings-file
// check: both programs' libraries, one settings file, no display.
#include "platform/files/file_utils.h"
#include "shared/common_state.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "timer/counting/state_changes.h"
#include "timer/front/running_apps.h"
#include "timer/process/timer.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/options/settings_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace wd {
namespace {

using test::WriteTextFile;

// The timer and the viewer get the same program folder, so both read one Configure/Wendrake.ini;
// the viewer's change can reach the timer only through what that file holds when CheckIniModified
// runs.
TEST(OptionsUpdate, TheTimerTakesWhatTheOptionsPageApplied) {
    test::TempDir dir;
    const std::string timerFolder = dir.File("timer");
    const std::string common = dir.File("common");
    std::filesystem::create_directories(timerFolder + "/Configure");
    std::filesystem::create_directories(common + "/Session Log");
    // The file starts with acad.exe and *.dwg, so the later checks can show that applying the
    // options keeps .dwg while adding .fcstd.
    WriteTextFile(
        timerFolder + "/Configure/Wendrake.ini",
        "[Install]\r\nCommonFileLocation=" + common +
            "\r\nPrivacyCode=777\r\n[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");

    FakeClock clock{46100.25};
    Timer timer(clock);
    timer.common.ProgramFolder = timerFolder;
    ReadIniSettings(timer.IniPath(), timer.common);
    AddDefaultApplications(timer.common.ApplicationList);
    FakeDesktop desk;
    FakeProcessSource procs{100};
    procs.Add(100, "wendrake.exe");
    // freecad.exe runs as pid 300 with a window, so once it is monitored the running-app table is
    // expected to list that pid (checked at the end).
    procs.Add(300, "freecad.exe");
    desk.AddWindow(300, "FreeCAD 0.21 - part.fcstd", "FreeCAD");
    SidecarStreamStore store;
    timer.services.desktop = &desk;
    timer.services.processes = &procs;
    timer.services.store = &store;
    // The checksum is taken from the file as it stands, so this first check finds no change; the
    // assertion below confirms .fcstd is not yet known.
    timer.IniChecksum = IniFileChecksum(timer.IniPath());
    CheckIniModified(timer); // nothing changed yet
    ASSERT_EQ(timer.common.ExtensionList.IndexOf(".fcstd"), -1);

    FakePrompter prompter;
    ViewerContext viewer(clock, prompter);
    // Both locations point at the timer's folder, so SettingsIniPath names the same file the timer
    // checks.
    viewer.LogProgramLocation = timerFolder;
    viewer.common.ProgramFolder = timerFolder;
    ReadIniSettings(viewer.SettingsIniPath(), viewer.common);
    BuildAppTables(viewer);
    OptionsValues v = LoadOptionsValues(viewer);
    v.idleTimer = 120;
    v.taskNames = {"Housing"};
    v.apps.push_back({"freecad.exe", true, ""});
    v.exts.push_back({".fcstd", true});
    // Marks applications, extensions and settings as changed, matching the edits made to v just
    // above.
    viewer.ApplicationsChanged = viewer.ExtensionsChanged = viewer.SettingsChanged = true;
    ASSERT_TRUE(ApplyOptions(viewer, v));
    // No prompt was shown, so the apply finished without asking anything.
    ASSERT_TRUE(prompter.shown.empty());

    // The file has changed since the checksum was taken, so this check is expected to reload the
    // settings and rebuild the monitored apps.
    CheckIniModified(timer);
    EXPECT_EQ(timer.common.settings.IdleTimer, 120);
    EXPECT_GE(timer.common.ExtensionList.IndexOf(".fcstd"), 0);
    EXPECT_GE(timer.common.ExtensionList.IndexOf(".dwg"), 0);
    // ApplicationList entries hold a name and a flag, so the new app is found as "freecad.exe=1".
    EXPECT_GE(timer.common.ApplicationList.IndexOf("freecad.exe=1"), 0);
    EXPECT_EQ(timer.common.TaskList.Lines(), std::vector<std::string>{"Housing"});
    const auto &monitored = timer.apps.RunningApps.Apps(AppArray::Monitor);
    EXPECT_TRUE(std::any_of(monitored.begin(), monitored.end(),
                            [](const TAppData &a) { return a.ProcessId == 300; }));
}

} // namespace
} // namespace wd
