/*
 * Runs each case of command-line words against a fresh TimerHarness: an optional prepare step sets
 * the opposite of what the words should produce, timers are set, ProcessCommandLine takes the
 * words, and a check reads the harness state, its recorded routine calls and its quits. The cases
 * cover t, d, e and q in either letter case, the minus forms that turn t and e off, and two rules:
 * words match only as whole lines, and they apply in order, so a later switch overrides an earlier
 * one.
 */
#include "timer/timer_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace wd::test {
namespace {

// The words are passed in the order given; prepare may be empty and is then skipped, while check
// is always called.
struct WordCase {
    std::vector<std::string> words;
    std::function<void(TimerHarness &)> prepare;
    std::function<void(TimerHarness &)> check;
};

class CommandWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(CommandWordTest, WordTakesEffect) {
    TimerHarness h;
    if (GetParam().prepare)
        GetParam().prepare(h);
    // Timers are set before the words so that AnyTimerActive in the unknown-words case shows those
    // words left them running.
    h.process.SetTimers();
    ProcessCommandLine(h.process, GetParam().words);
    GetParam().check(h);
}

// Expects "t" to turn TaskPrompt on, lift the session's suppression, and make exactly one routine
// call, ShowTaskWindow.
void ExpectTaskPrompt(TimerHarness &h) {
    EXPECT_TRUE(h.state.common.settings.TaskPrompt);
    EXPECT_FALSE(h.state.session.TaskPromptSuppressed);
    EXPECT_EQ(h.routines.calls, std::vector<std::string>{"ShowTaskWindow"});
}

void ExpectSuppressed(TimerHarness &h) {
    EXPECT_FALSE(h.state.common.settings.TaskPrompt);
    EXPECT_TRUE(h.state.session.TaskPromptSuppressed);
}

// Expects a quit to make exactly one routine call, the Shutdown state change, and one quit with
// code 0; the log line needs logging on, which is why the q cases use kLogging.
void ExpectSavedAndQuit(TimerHarness &h) {
    EXPECT_EQ(h.routines.calls, std::vector<std::string>{"HandleStateChange(Shutdown) timers off"});
    EXPECT_EQ(h.quits, std::vector<int>{0});
    EXPECT_NE(h.LogText().find("Quit Parameter Received"), std::string::npos);
}

// Each preparation sets the state its word must change, so a passing check shows the word changed
// it rather than finding it already set.
const auto kSuppressed = [](TimerHarness &h) { h.state.session.TaskPromptSuppressed = true; };
const auto kPrompting = [](TimerHarness &h) { h.state.common.settings.TaskPrompt = true; };
const auto kLogging = [](TimerHarness &h) { h.state.common.log.SetLoggingEnabled(true); };

const WordCase kWords[] = {
    {{"t"}, kSuppressed, ExpectTaskPrompt},
    {{"T"}, kSuppressed, ExpectTaskPrompt},
    {{"-t"}, kPrompting, ExpectSuppressed},
    {{"-T"}, kPrompting, ExpectSuppressed},
    {{"d"}, nullptr, [](TimerHarness &h) { EXPECT_TRUE(h.state.session.DisplayTimerRequested); }},
    {{"D"}, nullptr, [](TimerHarness &h) { EXPECT_TRUE(h.state.session.DisplayTimerRequested); }},
    {{"+e"}, nullptr, [](TimerHarness &h) { EXPECT_TRUE(h.state.common.log.LoggingEnabled()); }},
    {{"+E"}, nullptr, [](TimerHarness &h) { EXPECT_TRUE(h.state.common.log.LoggingEnabled()); }},
    {{"-e"}, kLogging, [](TimerHarness &h) { EXPECT_FALSE(h.state.common.log.LoggingEnabled()); }},
    {{"q"}, kLogging, ExpectSavedAndQuit},
    {{"Q"}, kLogging, ExpectSavedAndQuit},
    // Words are whole lines: nothing is trimmed or matched in part.
    {{"x", " t", "tt", "e", "-", ""},
     kSuppressed,
     [](TimerHarness &h) {
         // None of these words is recognised, so the suppression from kSuppressed survives,
         // nothing is called or quit, and the timers keep running.
         EXPECT_TRUE(h.routines.calls.empty());
         EXPECT_TRUE(h.state.session.TaskPromptSuppressed);
         EXPECT_FALSE(h.state.session.DisplayTimerRequested);
         EXPECT_TRUE(h.quits.empty());
         EXPECT_TRUE(h.process.AnyTimerActive());
     }},
    // Words run in order; the last switch wins.
    {{"+e", "-e", "-t", "t"},
     nullptr,
     [](TimerHarness &h) {
         // "+e" then "-e" leaves logging off, and "-t" then "t" ends with the prompt on and the
         // task window shown once.
         EXPECT_FALSE(h.state.common.log.LoggingEnabled());
         ExpectTaskPrompt(h);
     }},
};

// No name generator is given, so the cases are named by their position in kWords.
INSTANTIATE_TEST_SUITE_P(Words, CommandWordTest, testing::ValuesIn(kWords));

} // namespace
} // namespace wd::test
