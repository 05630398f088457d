// Helper programs run to their end: arguments arrive as they were given, the exit code comes
// back, and a program that hangs is ended at the time limit together with what it started.
#include "platform/programs/child_process.h"

#include "platform/text/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Writes a shell script with a shebang, makes it executable, and returns its path.
std::string Script(const test::TempDir &dir, const std::string &name, const std::string &body) {
    const std::string path = dir.File(name);
    test::WriteTextFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// Gone, or a zombie nobody has reaped yet.
bool ProcessEnded(const std::string &pid) {
    // A missing stat file means the process is gone. The state letter follows the last ')' and a
    // space, because the command name in parentheses may hold ')' or spaces itself; 'Z' is a
    // zombie.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

TEST(ChildProcess, ArgumentsArriveIntactAndTheExitCodeComesBack) {
    test::TempDir dir;
    const std::string log = dir.File("args");
    const std::string echo =
        Script(dir, "echo args", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$LOG\"\nexit 3\n");
    setenv("LOG", log.c_str(), 1);
    const std::vector<std::string> args{
        "echo args", "-rf", "a b", "\"q\" 'q'", "x;touch " + dir.File("hit"), "$(id)`id`", "|&>*?~#\\"};
    const ProgramRun run = RunProgram(echo, args, 10s);
    unsetenv("LOG");
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.Succeeded());
    // "$@" excludes argv0, so the output is compared from the second argument on.
    EXPECT_EQ(SplitLines(test::ReadTextFile(log)), std::vector<std::string>(args.begin() + 1, args.end()));
    EXPECT_FALSE(std::ifstream(dir.File("hit"))) << "nothing ran through a shell";

    EXPECT_TRUE(RunProgram("/bin/true", {"true"}, 10s).Succeeded());
    // A missing file, a bare name and an empty path all fail to start.
    for (const std::string &missing : {dir.File("none"), std::string("true"), std::string()})
        EXPECT_FALSE(RunProgram(missing, {"x"}, 10s).started) << missing;
}

TEST(ChildProcess, AHangingProgramIsKilledWithWhatItStarted) {
    test::TempDir dir;
    const std::string pidFile = dir.File("pid");
    // The script starts a background sleep, writes its pid to $1 and loops forever, so only the
    // time limit ends it.
    const std::string hang = Script(dir, "hang", "sleep 60 &\necho $! > \"$1\"\nwhile :; do sleep 1; done\n");
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(hang, {"hang", pidFile}, 500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.Succeeded());
    const std::string child = Trim(test::ReadTextFile(pidFile));
    ASSERT_FALSE(child.empty());
    // Polls for up to 100 × 20ms, two seconds, for the background sleep to end.
    for (int i = 0; i < 100 && !ProcessEnded(child); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProcessEnded(child)) << "the program's own child is gone too";
}

} // namespace
} // namespace wd
