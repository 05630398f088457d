// "Apply Changes" on a viewer installation in a temporary folder: the settings file rewritten in
// place, the name lists, refusals and failures that leave everything as it was.
#include "viewer/options/settings_writer.h"

#include "platform/settings/ini_file.h"
#include "shared/common_state.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wd {
namespace {

using test::ReadTextFile;
using test::WriteTextFile;

// Like the OptionsForm fixture but without a form; Load can be run again after a test replaces the
// settings file.
class SettingsWriter : public ::testing::Test {
protected:
    SettingsWriter() {
        std::filesystem::create_directories(inst.common + "/Session Log");
        ctx = inst.MakeContext(clock, prompter);
        ctx->LogProgramLocation = inst.timer;
        Load();
    }
    void Load() {
        ReadIniSettings(ctx->SettingsIniPath(), ctx->common);
        BuildAppTables(*ctx);
    }
    // The raw text, so line endings and line order can be compared exactly.
    std::string IniText() const { return ReadTextFile(ctx->SettingsIniPath()); }

    test::ViewerInstall inst;
    FakeClock clock{46000.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
};

TEST_F(SettingsWriter, KeepsForeignLinesAndRewritesLfFilesWithCrLf) {
    const std::string before = "; written by the installer\n"
                               "[Install]\n"
                               "CommonFileLocation=/srv/common\n"
                               "PrivacyCode=123\n"
                               "Install_Update=0\n"
                               "[timers]\n"
                               "IDLETIMER = 120\n"
                               "Colour=blue\n"
                               "; keep me\n"
                               "[Applications]\n"
                               "acad.exe=1\n";
    OptionsValues v;
    v.idleTimer = 600;
    v.activityMinutes = 7;
    v.taskPrompt = false;
    v.comparePath = false;
    // MakeWendrakeIniText builds the new text from the old one and the values, without touching
    // disk.
    const std::string after = MakeWendrakeIniText(before, v, {});
    // Traced: comments and unknown keys such as Colour=blue stay; section and key names match
    // regardless of case, so "[timers]" keeps its spelling and "IDLETIMER = 120" becomes
    // "IDLETIMER=600"; missing Timers keys are appended at the end of that section, after "; keep
    // me"; activityMinutes 7 is stored as ActivityTimer=420 seconds; missing sections come last;
    // every line ends in CRLF.
    EXPECT_EQ(after, "; written by the installer\r\n"
                     "[Install]\r\n"
                     "CommonFileLocation=/srv/common\r\n"
                     "PrivacyCode=123\r\n"
                     "Install_Update=0\r\n"
                     "[timers]\r\n"
                     "IDLETIMER=600\r\n"
                     "Colour=blue\r\n"
                     "; keep me\r\n"
                     "Latency=9\r\n"
                     "TaskPrompt=0\r\n"
                     "TaskRePrompt=1\r\n"
                     "TaskPromptOnSessionStart=1\r\n"
                     "ActivityTimer=420\r\n"
                     "ActivityPrompt=1\r\n"
                     "ActivityUseDefault=1\r\n"
                     "ActivityDefault=Dismissed\r\n"
                     "ProhibitActivityIncrementing=1\r\n"
                     "ExtendedDisplay=1\r\n"
                     "AllowDisplayTimer=1\r\n"
                     "DaysInRecent=14\r\n"
                     "[Applications]\r\n"
                     "acad.exe=1\r\n"
                     "[Purge]\r\n"
                     "Log_AlwaysPurge=1\r\n"
                     "RetainPercents=1\r\n"
                     "Log_PurgePrevious=1\r\n"
                     "ComparePath=0\r\n"
                     "[FileOperations]\r\n"
                     "TriggerUpdate=Yes\r\n");
}

TEST_F(SettingsWriter, TwoAppliesFlipTriggerUpdateAndLeaveUnchangedListsAlone) {
    WriteTextFile(ctx->SettingsIniPath(),
                  "[Install]\r\nCommonFileLocation=" + inst.common +
                      "\r\n[Applications]\r\nAcad.exe=1\r\n; note\r\nnotepad.exe=0\r\n[UnawareAppPaths]\r\n"
                      "/opt/x/x.exe=1\r\n[BrowsedAppPaths]\r\nmy.exe=/opt/my/My.exe\r\n[FileExtensions]\r\n"
                      "*.DWG=1\r\n*.dxf=0\r\n");
    Load();
    // Nothing is edited and no Changed flag is set, so the list sections must come back byte for
    // byte, keeping "Acad.exe", "*.DWG" and the "; note" line.
    const OptionsValues v = LoadOptionsValues(*ctx);
    const std::string lists =
        "[Applications]\r\nAcad.exe=1\r\n; note\r\nnotepad.exe=0\r\n[UnawareAppPaths]\r\n"
        "/opt/x/x.exe=1\r\n[BrowsedAppPaths]\r\nmy.exe=/opt/my/My.exe\r\n[FileExtensions]\r\n"
        "*.DWG=1\r\n*.dxf=0\r\n";
    ASSERT_TRUE(ApplyOptions(*ctx, v));
    const std::string first = IniText();
    EXPECT_NE(first.find(lists), std::string::npos) << first;
    EXPECT_NE(first.find("TriggerUpdate=Yes\r\n"), std::string::npos);
    // Each Apply flips TriggerUpdate, Yes on the first and No on the second, with no message
    // shown.
    ASSERT_TRUE(ApplyOptions(*ctx, v));
    const std::string second = IniText();
    EXPECT_NE(second.find(lists), std::string::npos);
    EXPECT_NE(second.find("TriggerUpdate=No\r\n"), std::string::npos);
    EXPECT_EQ(second.find("TriggerUpdate=Yes"), std::string::npos);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SettingsWriter, ChangedListsAreRewrittenAndTheReaderGetsThemBack) {
    OptionsValues v = LoadOptionsValues(*ctx);
    // The two apps are the installation's stored acad.exe and notepad.exe.
    ASSERT_EQ(v.apps.size(), 2u);
    v.idleTimer = 90;
    v.latency = 20;
    v.daysInRecent = 30;
    v.activityMinutes = 15;
    v.activityPrompt = false;
    v.activityUseDefault = false;
    v.activityDefault = "Coffee";
    v.incrementTimers = true;
    v.retainPercents = false;
    v.comparePath = false;
    // The empty task name is dropped; names are written in the order given and come back sorted
    // when read.
    v.taskNames = {"Review", "Layout", ""};
    v.activityNames = {"Phone"};
    v.apps.push_back({"freecad.exe", true, "/usr/bin/freecad"});
    v.exts.push_back({".dwg", false}); // added twice: one key, the second mark
    v.exts.push_back({".ifc", true});
    // A successful Apply clears all three flags.
    ctx->ApplicationsChanged = ctx->ExtensionsChanged = ctx->SettingsChanged = true;
    ASSERT_TRUE(ApplyOptions(*ctx, v));
    EXPECT_FALSE(ctx->ApplicationsChanged || ctx->ExtensionsChanged || ctx->SettingsChanged);

    const std::string text = IniText();
    EXPECT_NE(text.find("[FileExtensions]\r\n*.dwg=0\r\n*.dxf=0\r\n*.ifc=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[BrowsedAppPaths]\r\nfreecad.exe=/usr/bin/freecad\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadTextFile(inst.common + "/Session Log/TaskList.txt"), "Review\r\nLayout\r\n");
    EXPECT_EQ(ReadTextFile(inst.common + "/Session Log/ActivityList.txt"), "Phone\r\n");

    FakeClock clock2{46000.5};
    // A separate CommonState with its own clock reads the file back, so the checks see only what
    // was written.
    CommonState again(ProgramKind::Timer, clock2);
    ReadIniSettings(ctx->SettingsIniPath(), again);
    const Settings &s = again.settings;
    EXPECT_EQ(s.IdleTimer, 90);
    EXPECT_EQ(s.Latency, 20);
    EXPECT_EQ(s.DaysInRecent, 30);
    // 15 minutes are stored as 900 seconds; incrementTimers true comes back as
    // ProhibitActivityIncrementing false; the .dwg key marked 0 leaves .ifc as the only extension.
    EXPECT_EQ(s.ActivityTimer, 900);
    EXPECT_FALSE(s.ActivityPrompt);
    EXPECT_FALSE(s.ActivityUseDefault);
    EXPECT_EQ(s.ActivityDefault, "Coffee");
    EXPECT_FALSE(s.ProhibitActivityIncrementing);
    EXPECT_FALSE(s.RetainPercents);
    EXPECT_FALSE(s.ComparePath);
    EXPECT_EQ(again.ExtensionList.Lines(), (std::vector<std::string>{".ifc"}));
    EXPECT_GE(again.ApplicationList.IndexOf("freecad.exe=1"), 0);
    EXPECT_GE(again.ApplicationList.IndexOf("acad.exe=1"), 0);
    EXPECT_EQ(again.TaskList.Lines(), (std::vector<std::string>{"Layout", "Review"}));
    EXPECT_EQ(again.ActivityList.Lines(), (std::vector<std::string>{"Phone"}));

    // Removing the browsed program ends its monitoring.
    v.apps.pop_back();
    // Popping freecad.exe and marking the apps changed removes both its Applications and
    // BrowsedAppPaths lines.
    ctx->ApplicationsChanged = true;
    ASSERT_TRUE(ApplyOptions(*ctx, v));
    EXPECT_EQ(IniText().find("freecad"), std::string::npos);
}

TEST_F(SettingsWriter, RefusedValuesWriteNothing) {
    const std::string before = IniText();
    OptionsValues v = LoadOptionsValues(*ctx);
    v.taskNames = {"Lay|out"};
    // The bar gives one "| Character not allowed" message; the second refusal, a default holding
    // CR, LF and a section header, also writes nothing.
    ctx->SettingsChanged = true;
    EXPECT_FALSE(ApplyOptions(*ctx, v));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "| Character not allowed");
    v.taskNames = {"Layout"};
    v.activityDefault = "x\r\n[Install]";
    EXPECT_FALSE(ApplyOptions(*ctx, v));
    // After both refusals the file, the task list and SettingsChanged are all as before.
    EXPECT_EQ(IniText(), before);
    EXPECT_FALSE(std::filesystem::exists(inst.common + "/Session Log/TaskList.txt"));
    EXPECT_TRUE(ctx->SettingsChanged);
}

TEST_F(SettingsWriter, AFolderInPlaceOfTheFileGivesTheBoxAndKeepsTheFlags) {
    std::filesystem::remove(ctx->SettingsIniPath());
    // A folder where the settings file should be makes the write fail.
    std::filesystem::create_directories(ctx->SettingsIniPath());
    ctx->SettingsChanged = ctx->ExtensionsChanged = true;
    EXPECT_FALSE(ApplyOptions(*ctx, LoadOptionsValues(*ctx)));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Attempting to save changes - Write Access Denied");
    // The message names the path and puts "\r" between its two lines; the flags stay set and the
    // folder is left in place.
    EXPECT_EQ(prompter.shown[0].text,
              "Unable to save changes to " + ctx->SettingsIniPath() + "\rPlease see your IT Specialist.");
    EXPECT_TRUE(ctx->SettingsChanged);
    EXPECT_TRUE(ctx->ExtensionsChanged);
    EXPECT_TRUE(std::filesystem::is_directory(ctx->SettingsIniPath()));
}

TEST_F(SettingsWriter, ANameListThatCannotBeWrittenDoesNotStopApply) {
    const std::string list = inst.common + "/Session Log/ActivityList.txt";
    // A folder at the activity list's path makes that one list fail to write.
    std::filesystem::create_directories(list);
    ctx->SettingsChanged = true;
    OptionsValues v = LoadOptionsValues(*ctx);
    v.idleTimer = 900;
    // The failure is reported on stderr with the list's path rather than in a message box, and
    // Apply still writes the settings file, clears the flag and updates ctx->common.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ApplyOptions(*ctx, v));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_NE(err.find(list), std::string::npos) << err;
    EXPECT_NE(IniText().find("IdleTimer=900"), std::string::npos);
    EXPECT_FALSE(ctx->SettingsChanged);
    EXPECT_EQ(ctx->common.settings.IdleTimer, 900);
}

TEST_F(SettingsWriter, ASettingsFileThatCannotBeWrittenLeavesTheNameListsAlone) {
    const std::string tasks = inst.common + "/Session Log/TaskList.txt";
    WriteTextFile(tasks, "Old\r\n");
    std::filesystem::remove(ctx->SettingsIniPath());
    std::filesystem::create_directories(ctx->SettingsIniPath());
    OptionsValues v = LoadOptionsValues(*ctx);
    v.taskNames = {"New"};
    // With the settings file unwritable, the old task list keeps "Old" and no activity list is
    // created.
    EXPECT_FALSE(ApplyOptions(*ctx, v));
    EXPECT_EQ(test::ReadTextFile(tasks), "Old\r\n");
    EXPECT_FALSE(std::filesystem::exists(inst.common + "/Session Log/ActivityList.txt"));
}

} // namespace
} // namespace wd

namespace wd {
namespace {

TEST_F(SettingsWriter, AMissingSessionLogFolderIsMadeForTheLists) {
    // Apply makes the Session Log folder again before writing TaskList.txt.
    std::filesystem::remove_all(inst.common + "/Session Log");
    OptionsValues v = LoadOptionsValues(*ctx);
    v.taskNames = {"Layout"};
    ASSERT_TRUE(ApplyOptions(*ctx, v));
    EXPECT_EQ(test::ReadTextFile(inst.common + "/Session Log/TaskList.txt"), "Layout\r\n");
}

} // namespace
} // namespace wd
