/*
 * Starts the timer through RunMainBlock on a TimerHarness and checks what start-up leaves behind:
 * prompt geometry taken from the screen values, the session start time, the settings checksum,
 * running timers, how command-line words and the log switch are applied, when an install request
 * ends the process, and what the log holds. RunMainBlock takes the command-line words, the screen
 * values and whether an install request is present.
 */
#include "timer/timer_harness.h"

#include "platform/files/file_utils.h"
#include "timer/counting/state_changes.h"

#include <gtest/gtest.h>

namespace wd::test {
namespace {

using Strings = std::vector<std::string>;

// The search resumes one character past each hit, so overlapping matches are counted: "aa" occurs
// twice in "aaa".
size_t Count(const std::string &hay, const std::string &needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        ++n;
    return n;
}

TEST(StartupTest, PromptGeometryFollowsTheScreen) {
    TimerHarness h;
    h.process.RunMainBlock({}, {1920, 1040, 144}, false);
    EXPECT_EQ(h.state.PromptX, 480);
    EXPECT_EQ(h.state.PromptY, 520);
    EXPECT_DOUBLE_EQ(h.state.ScreenScale, 1.5);
    // The expected height is written as 97 + 70, the same sum the prompt tests expect for the task
    // window at scale 1.5.
    EXPECT_EQ(h.state.PromptHeight, 97 + 70);
}

TEST(StartupTest, StartsTheSessionClockAndTimers) {
    TimerHarness h;
    // The settings file is padded so its checksum cannot be zero; the two flags are set beforehand
    // to show that start-up clears them.
    WriteTextFile(h.dir.File("Configure/Wendrake.ini"), std::string(400, 'x') + "[Install]\r\n");
    h.state.UpdateInProgress = true;
    h.state.session.SessionActive = true;
    h.process.RunMainBlock({}, {}, false);
    EXPECT_EQ(h.state.session.SessionStart, h.clock.Now());
    EXPECT_FALSE(h.state.session.SessionActive);
    EXPECT_FALSE(h.state.UpdateInProgress);
    EXPECT_EQ(h.state.IniChecksum, IniFileChecksum(h.state.IniPath()));
    EXPECT_NE(h.state.IniChecksum, 0u);
    EXPECT_TRUE(h.process.AnyTimerActive());
}

TEST(StartupTest, ExactPlusEFirstLogsFromTheStart) {
    TimerHarness h;
    h.process.RunMainBlock({"+e"}, {}, false);
    std::string log = h.LogText();
    // With "+e" as the first word, logging is on before initialisation, so the Initialize line
    // with its rule of 91 tildes is written.
    EXPECT_NE(log.find("Initialize  " + std::string(91, '~') + "\r\n"), std::string::npos);
    // The first line is the time stamp alone: "mm/dd hh:nn:ss.zzz", two spaces.
    ASSERT_GT(log.size(), 22u);
    // The stamp fills 18 characters, so the two spaces and CRLF sit at positions 18 to 21 and the
    // next line starts at 22; "Initialize" at 42 leaves 20 characters before it, another stamp
    // plus two spaces.
    EXPECT_EQ(log.substr(18, 4), "  \r\n");
    EXPECT_EQ(log.find("Initialize"), 22u + 20u);
}

TEST(StartupTest, UpperCasePlusETurnsTheLogOnOnlyLater) {
    TimerHarness h;
    // "+E" also turns logging on, but only after initialisation, so the log has no Initialize
    // line.
    h.process.RunMainBlock({"+E"}, {}, false);
    EXPECT_TRUE(h.state.common.log.LoggingEnabled());
    h.state.common.log.AppendLogLine("later");
    std::string log = h.LogText();
    EXPECT_EQ(log.find("Initialize"), std::string::npos);
    EXPECT_NE(log.find("later"), std::string::npos);
}

// The parameters are processed once, after the prompt windows exist, so "t" finds the Task
// window even when the session-start prompt is on, and toggles are not applied four times.
TEST(StartupTest, ParametersAreProcessedOnceAfterTheWindows) {
    TimerHarness h;
    h.state.common.settings.TaskPromptOnSessionStart = true;
    // Even with the session-start prompt on, the only calls are the window creation and a single
    // ShowTaskWindow.
    h.process.RunMainBlock({"t", "d"}, {}, false);
    EXPECT_EQ(h.routines.calls, (Strings{"CreatePromptWindows", "ShowTaskWindow"}));
    EXPECT_TRUE(h.state.session.DisplayTimerRequested);
}

TEST(StartupTest, QuitWordAtStartSavesAndEnds) {
    TimerHarness h;
    // "q" is handled after the windows exist; its save runs while the inhibitor is held and it
    // quits with 0.
    h.process.RunMainBlock({"q"}, {}, false);
    EXPECT_EQ(h.routines.calls,
              (Strings{"CreatePromptWindows", "HandleStateChange(Shutdown) timers off inhibited"}));
    EXPECT_EQ(h.quits, std::vector<int>{0});
}

// "Install" in the settings at start: the end is asked for once the loop runs, not before and not
// lost because nothing listened yet.
TEST(StartupTest, InstallRequestIsQueuedUntilTheLoopRuns) {
    TimerHarness h;
    // With the install request present, nothing is ended until processEvents runs the queued
    // request.
    h.process.RunMainBlock({}, {}, true);
    EXPECT_TRUE(h.quits.empty());
    EXPECT_EQ(h.routines.calls, (Strings{"CreatePromptWindows"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.routines.calls,
              (Strings{"CreatePromptWindows", "HandleStateChange(Shutdown) timers off inhibited"}));
    EXPECT_EQ(h.quits, std::vector<int>{0});
}

TEST(StartupTest, PrivacyCodeNeverReachesTheLog) {
    TimerHarness h;
    h.state.common.settings.PrivacyCode = "Qx7-secret";
    // The privacy code is set before start-up and then appears both in an appended log line and in
    // passed parameters; the "q" that follows it in the parameters is still acted on.
    h.process.RunMainBlock({"+e"}, {}, false);
    h.state.common.log.AppendLogLine("line Qx7-secretWD4_abc");
    h.process.OnPassParams("Qx7-secret\r\nq");
    std::string log = h.LogText();
    EXPECT_EQ(log.find("Qx7-secret"), std::string::npos);
    EXPECT_NE(log.find("Quit Parameter Received"), std::string::npos);
}

TEST(StartupTest, StartupLogNamesWhatIsNotBuiltYet) {
    TimerHarness h;
    h.process.RunMainBlock({"+e"}, {}, false);
    std::string log = h.LogText();
    // Initialize must appear exactly once, so the start-up header is not written twice.
    EXPECT_EQ(Count(log, "Initialize"), 1u);
    EXPECT_NE(log.find("Timers set"), std::string::npos);
    EXPECT_NE(log.find("Session events: fake"), std::string::npos);
}

} // namespace
} // namespace wd::test
