/*
 * Checks that reading the settings file fills a CommonState's settings and name lists, that the
 * outcome flags it returns drive what ReportIniProblems shows through a prompter, and that
 * InitCommonOps reads the file only for the timer. The fixture writes an [Install] section holding
 * the common location and privacy code ahead of each test's own sections. Timer and viewer states
 * share one fake clock, so the same file can be read as either program.
 */
#include "shared/common_state.h"

#include "platform/files/paths.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd {
namespace {

class ReadIniSettingsTest : public ::testing::Test {
protected:
    // Extra install keys go right after the fixed ones so they stay inside [Install] rather than
    // landing in the body's sections.
    std::string WriteIni(const std::string &body, const std::string &install = "") {
        test::WriteTextFile(iniPath, "[Install]\r\nCommonFileLocation=" + common + "\r\nPrivacyCode=K3y\r\n" +
                                         install + body);
        return iniPath;
    }
    test::TempDir dir;
    std::string common = dir.File("Common");
    std::string iniPath = dir.File("Configure/Wendrake.ini");
    FakeClock clock{40179.5};
    CommonState timer{ProgramKind::Timer, clock};
    CommonState viewer{ProgramKind::Viewer, clock};
    FakePrompter prompter;
};

TEST_F(ReadIniSettingsTest, WithoutTimersEveryDefaultApplies) {
    WriteIni("");
    IniReadOutcome out = ReadIniSettings(iniPath, timer);
    EXPECT_FALSE(out.fileMissing || out.commonLocationMissing || out.installRequested || out.readError);
    const Settings &s = timer.settings;
    EXPECT_EQ(s.CommonFileLocation, common);
    EXPECT_EQ(s.PrivacyCode, "K3y");
    // The line prefix is the privacy code followed by WD4_.
    EXPECT_EQ(s.LinePrefix, "K3yWD4_");
    EXPECT_EQ(s.InstallUpdate, "0");
    EXPECT_EQ(s.IdleTimer, 300);
    EXPECT_EQ(s.ActivityTimer, 1200);
    EXPECT_EQ(s.Latency, 9);
    EXPECT_EQ(s.DaysInRecent, 14);
    EXPECT_EQ(s.ActivityDefault, "Dismissed");
    for (bool on :
         {s.RetainPercents, s.View_AlwaysPurge, s.View_PurgePrevious, s.Log_AlwaysPurge, s.Log_PurgePrevious,
          s.ComparePath, s.TaskPrompt, s.TaskRePrompt, s.TaskPromptOnSessionStart, s.ActivityPrompt,
          s.ActivityUseDefault, s.ProhibitActivityIncrementing, s.ExtendedDisplay, s.AllowDisplayTimer})
        EXPECT_TRUE(on);
    // With no outcome flag set, nothing is shown and false comes back.
    EXPECT_FALSE(ReportIniProblems(iniPath, out, prompter));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ReadIniSettingsTest, ValuesAndActivityUseDefaultFollowsActivityPrompt) {
    // A hex value is read as a number, an unreadable one keeps its default, and 2 counts as on for
    // a flag.
    WriteIni("[Timers]\r\nIdleTimer=0x3C\r\nLatency=abc\r\nActivityPrompt=0\r\nActivityDefault=Away\r\n"
             "[Purge]\r\nComparePath=0\r\nRetainPercents=2\r\n");
    ReadIniSettings(iniPath, timer);
    EXPECT_EQ(timer.settings.IdleTimer, 60);
    EXPECT_EQ(timer.settings.Latency, 9);
    EXPECT_FALSE(timer.settings.ActivityPrompt);
    // Unset, ActivityUseDefault follows ActivityPrompt; the second write shows that an explicit
    // value wins.
    EXPECT_FALSE(timer.settings.ActivityUseDefault);
    EXPECT_EQ(timer.settings.ActivityDefault, "Away");
    EXPECT_FALSE(timer.settings.ComparePath);
    EXPECT_TRUE(timer.settings.RetainPercents);

    WriteIni("[Timers]\r\nActivityPrompt=0\r\nActivityUseDefault=1\r\n");
    ReadIniSettings(iniPath, timer);
    EXPECT_TRUE(timer.settings.ActivityUseDefault);
}

TEST_F(ReadIniSettingsTest, ExtensionsPerProgram) {
    WriteIni("[FileExtensions]\r\n*.dwt=0\r\n*.dwg=1\r\n*.DXF=1\r\n");
    ReadIniSettings(iniPath, timer);
    ReadIniSettings(iniPath, viewer);
    // The timer keeps only extensions set to 1, drops the asterisk and keeps them sorted; the
    // viewer keeps every entry as written. Both orders ignore case.
    EXPECT_EQ(timer.ExtensionList.Lines(), (std::vector<std::string>{".dwg", ".DXF"}));
    EXPECT_EQ(viewer.ExtensionList.Lines(), (std::vector<std::string>{"*.dwg", "*.dwt", "*.DXF"}));
    EXPECT_TRUE(timer.ExtensionList.Sorted());
}

TEST_F(ReadIniSettingsTest, ApplicationsWithBrowsedAndUnawarePaths) {
    WriteIni("[Applications]\r\nacad.exe=1\r\nnotepad.exe=0\r\n"
             "[BrowsedAppPaths]\r\nC:\\Program Files\\Draft\\DraftSight.EXE=C:\\Program "
             "Files\\Draft\\DraftSight.EXE\r\n"
             "[UnawareAppPaths]\r\n/opt/freecad/bin/FreeCAD.exe=1\r\nacad.exe=1\r\n");
    ReadIniSettings(iniPath, timer);
    // Applications keep their name=value form; browsed and unaware paths are cut to the file name,
    // the browsed one lowercased. An unaware acad.exe therefore adds a bare entry beside
    // acad.exe=1, and Value still finds 1.
    EXPECT_EQ(timer.ApplicationList.Lines(),
              (std::vector<std::string>{"acad.exe", "acad.exe=1", "draftsight.exe", "freecad.exe",
                                        "notepad.exe=0"}));
    EXPECT_EQ(timer.ApplicationList.Value("acad.exe"), "1");
}

TEST_F(ReadIniSettingsTest, NameListsFromSessionLogWhenTaskListIsNotAtTop) {
    WriteIni("");
    test::WriteTextFile(JoinPath(common, "ActivityList.txt"), "Top\r\n");
    test::WriteTextFile(JoinPath(common, "Session Log/TaskList.txt"), "Review\r\ndrafting\r\nDrafting\r\n");
    test::WriteTextFile(JoinPath(common, "Session Log/ActivityList.txt"), "Calls\nEmail\n");
    ReadIniSettings(iniPath, timer);
    // An ActivityList.txt at the top does not move the folder: only TaskList.txt decides it.
    EXPECT_EQ(NameListFolder(common), JoinPath(common, "Session Log"));
    // The task list is sorted ignoring case and keeps one of the two spellings of drafting;
    // LF-only line ends read the same as CRLF.
    EXPECT_EQ(timer.TaskList.Lines(), (std::vector<std::string>{"drafting", "Review"}));
    EXPECT_EQ(timer.ActivityList.Lines(), (std::vector<std::string>{"Calls", "Email"}));

    // With TaskList.txt at the top both lists come from there; a missing one is empty.
    test::WriteTextFile(JoinPath(common, "TaskList.txt"), "Top task\r\n");
    // Removing the top ActivityList.txt shows that the Session Log copy is not used as a fallback
    // once the top folder is chosen.
    std::remove(JoinPath(common, "ActivityList.txt").c_str());
    ReadIniSettings(iniPath, timer);
    EXPECT_EQ(timer.TaskList.Lines(), (std::vector<std::string>{"Top task"}));
    EXPECT_TRUE(timer.ActivityList.Empty());
}

TEST_F(ReadIniSettingsTest, InstallRequestStillReadsEverything) {
    WriteIni("[Timers]\r\nIdleTimer=42\r\n", "Install_Update=Install\r\n");
    IniReadOutcome out = ReadIniSettings(iniPath, timer);
    // An install request is flagged but the rest is still read, and it is not reported as a
    // problem.
    EXPECT_TRUE(out.installRequested);
    EXPECT_EQ(timer.settings.IdleTimer, 42);
    EXPECT_FALSE(ReportIniProblems(iniPath, out, prompter));

    WriteIni("", "Install_Update=install\r\n");
    // Only the exact spelling Install counts.
    EXPECT_FALSE(ReadIniSettings(iniPath, timer).installRequested);
}

TEST_F(ReadIniSettingsTest, MissingFileAndMissingCommonLocationAreReported) {
    IniReadOutcome out = ReadIniSettings(iniPath, timer);
    EXPECT_TRUE(out.fileMissing);
    // With no file nothing is read, not even defaults, so IdleTimer stays 0 rather than 300.
    EXPECT_EQ(timer.settings.IdleTimer, 0); // nothing read
    EXPECT_TRUE(ReportIniProblems(iniPath, out, prompter));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Wendrake Error");
    EXPECT_EQ(prompter.shown[0].text, iniPath + " file not found.");
    EXPECT_EQ(prompter.shown[0].icon, MessageIcon::Error);

    test::WriteTextFile(iniPath, "[Timers]\r\nIdleTimer=5\r\n");
    out = ReadIniSettings(iniPath, viewer);
    // A file without [Install] lacks the common location; the other sections are still read, and
    // the message uses a different caption from the missing-file error.
    EXPECT_TRUE(out.commonLocationMissing);
    EXPECT_EQ(viewer.settings.IdleTimer, 5);
    EXPECT_TRUE(ReportIniProblems(iniPath, out, prompter));
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].caption, "Wendrake Message");
    EXPECT_EQ(prompter.shown[1].text, "Unable to find the common log location in Wendrake.ini.");
}

// A settings file that is there but cannot be read says so, and why; "file not found" stays for
// a missing one. A folder closed to the user (Configure 0700 root) is read as another user.
TEST_F(ReadIniSettingsTest, AnUnreadableFileIsNotReportedAsMissing) {
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool asAnotherUser;
        std::string text;
    };
    // Each case names what it sets up, whether it must be read as another user, and the message
    // expected.
    const Case cases[] = {
        {"missing folder", [] {}, false, iniPath + " file not found."},
        {"a folder in its place", [&] { std::filesystem::create_directories(iniPath); }, false,
         iniPath + " cannot be read: Is a directory."},
        {"folder closed to the user",
         [&] {
             WriteIni("");
             chmod(ExtractFileDir(iniPath).c_str(), 0700);
         },
         true, iniPath + " cannot be read: Permission denied."},
    };
    for (const Case &c : cases) {
        // Each case starts with no Configure folder, so one case's leftovers cannot shape the
        // next.
        std::filesystem::remove_all(ExtractFileDir(iniPath));
        c.prepare();
        // Switching user needs root, so that case is skipped otherwise.
        if (c.asAnotherUser && geteuid() != 0)
            continue; // needs root to be another user
        std::string text;
        if (c.asAnotherUser) {
            int pipeFds[2];
            ASSERT_EQ(pipe(pipeFds), 0);
            pid_t child = fork();
            if (child == 0) {
                // The group is changed before the user, since after giving up root the process
                // could no longer change its group; on failure the child exits with 2 and sends
                // nothing.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(2);
                FakePrompter shown;
                // The child's prompter lives in the child's own memory, so the shown text travels
                // back through the pipe.
                ReportIniProblems(iniPath, ReadIniSettings(iniPath, timer), shown);
                const std::string said = shown.shown.empty() ? "" : shown.shown[0].text;
                (void)!write(pipeFds[1], said.data(), said.size());
                _exit(0);
            }
            // Closing the parent's write end lets read return 0 once the child exits.
            close(pipeFds[1]);
            char buf[4096];
            ssize_t n;
            while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
                text.append(buf, static_cast<size_t>(n));
            close(pipeFds[0]);
            // Reaps the child; its exit status is not checked, so a failed switch shows up as
            // empty text.
            waitpid(child, nullptr, 0);
        } else {
            FakePrompter shown;
            EXPECT_TRUE(ReportIniProblems(iniPath, ReadIniSettings(iniPath, timer), shown)) << c.what;
            ASSERT_EQ(shown.shown.size(), 1u) << c.what;
            EXPECT_EQ(shown.shown[0].caption, "Wendrake Error");
            text = shown.shown[0].text;
        }
        EXPECT_EQ(text, c.text) << c.what;
    }
}

// The install request makes reading log a line; the log then replaces the privacy code in any line
// with <P>, so the code appears nowhere in the file.
TEST_F(ReadIniSettingsTest, PrivacyCodeNeverReachesTheLog) {
    WriteIni("", "Install_Update=Install\r\n");
    timer.log.SetPath(dir.File("WendrakeError.log"));
    timer.log.SetLoggingEnabled(true);
    ReadIniSettings(iniPath, timer);
    timer.log.AppendLogLine("prefix K3yWD4_ seen");
    std::string text = test::ReadTextFile(dir.File("WendrakeError.log"));
    EXPECT_NE(text.find("Ini file sends WM_CLOSE message"), std::string::npos);
    EXPECT_NE(text.find("prefix <P>WD4_ seen"), std::string::npos);
    EXPECT_EQ(text.find("K3y"), std::string::npos);
}

TEST_F(ReadIniSettingsTest, InitCommonOpsReadsTheTimersSettings) {
    timer.ProgramFolder = dir.Path();
    WriteIni("[Timers]\r\nDaysInRecent=3\r\n");
    // The timer finds the file in the Configure folder below ProgramFolder and reads it during
    // initialization.
    EXPECT_TRUE(InitCommonOps(timer, prompter));
    EXPECT_EQ(timer.settings.DaysInRecent, 3);
    // Initialization also sets the current user and the per-user data folder.
    EXPECT_FALSE(timer.CurrentUser.empty());
    EXPECT_EQ(timer.UserDataFolder, UserDataFolderPath());

    viewer.ProgramFolder = dir.Path();
    EXPECT_TRUE(InitCommonOps(viewer, prompter));
    EXPECT_EQ(viewer.settings.DaysInRecent, 0); // the viewer reads the file later, itself

    CommonState lost{ProgramKind::Timer, clock};
    lost.ProgramFolder = dir.File("nowhere");
    // A ProgramFolder that does not exist makes initialization fail with the file-system message.
    EXPECT_FALSE(InitCommonOps(lost, prompter));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text, "The file system must be NTFS.");
    EXPECT_EQ(prompter.shown.back().caption, "Wendrake Message");
}

} // namespace
} // namespace wd
