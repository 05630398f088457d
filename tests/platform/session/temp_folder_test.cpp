/*
 * Tests PrivateTempFolder. Each object makes its own folder under TMPDIR with the given prefix and
 * mode 0700, and removes it with all its contents when destroyed. With TempLeftovers::Sweep, it
 * first deletes this user's folders of the same prefix whose owner file names a process that is no
 * longer running. The owner file's text is "<pid> <start time>\n", where the start time is field
 * 22 of /proc/<pid>/stat, so a pid that has been reused does not count as running.
 */
#include "platform/session/temp_folder.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd {
namespace {

TEST(PrivateTempFolder, PrivateUniqueAndRemoved) {
    std::string kept;
    {
        PrivateTempFolder a("wdtest-"), b("wdtest-");
        ASSERT_FALSE(a.Path().empty());
        EXPECT_NE(a.Path(), b.Path());
        struct stat st {};
        ASSERT_EQ(stat(a.Path().c_str(), &st), 0);
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Writes a file in a subfolder, so the removal below must be recursive.
        test::WriteTextFile(a.Path() + "/sub/WDChrt.bmp", "x");
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// What a viewer killed with SIGKILL left behind goes at the next start: this user's folders of
// the prefix whose maker no longer runs. A running one's, another user's, a link, an older
// version's young one and another prefix's stay.
TEST(PrivateTempFolder, LeftoversOfRunsThatEndedAreRemoved) {
    test::TempDir tmp;
    const char *saved = std::getenv("TMPDIR");
    const std::string savedTmp = saved ? saved : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    // A process that has ended: its folder's owner file names it.
    pid_t child = fork();
    // The child exits at once. After waitpid reaps it, its pid no longer runs, and an owner file
    // naming it counts as dead.
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    struct Folder {
        std::string name, owner; // owner: the owner file's text, empty for none
        int ageSeconds;
        bool kept;
    };
    // Sets both times to now minus the given seconds. AT_SYMLINK_NOFOLLOW sets the times of the
    // path itself, not of a link's target.
    auto setAge = [](const std::string &path, int seconds) {
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = time(nullptr) - seconds;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    std::string dead, running;
    {
        std::ifstream stat("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name in the stat line may contain ')'. Cutting after the last ')' plus 2
        // skips ") " and starts at field 3, the state.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        // The loop reads fields 3 through 22 and leaves field 22, the start time, in running.
        for (int i = 3; i <= 22 && fields >> field; ++i)
            running = field;
        running = std::to_string(getpid()) + " " + running + "\n";
    }
    int status = 0;
    waitpid(child, &status, 0);
    dead = std::to_string(child) + " 1\n";
    // "pidRe1" names this live process with start time 1, which does not match, so it is removed.
    // "young1" has no owner file and is 60 seconds old, so it stays. "older1" has no owner file
    // and is two days old, so it goes. "wdview-dead01" has another prefix, so it stays.
    const Folder folders[] = {
        {"wdtest-dead01", dead, 0, false},
        {"wdtest-pidRe1", std::to_string(getpid()) + " 1\n", 0, false}, // the number taken again
        {"wdtest-alive1", running, 0, true},
        {"wdtest-young1", "", 60, true},
        {"wdtest-older1", "", 2 * 24 * 3600, false},
        {"wdview-dead01", dead, 0, true},
    };
    for (const Folder &f : folders) {
        ASSERT_EQ(mkdir(tmp.File(f.name).c_str(), 0700), 0);
        test::WriteTextFile(tmp.File(f.name + "/WDChrt.bmp"), "x");
        if (!f.owner.empty())
            test::WriteTextFile(tmp.File(f.name + "/owner"), f.owner);
        // The age is set after the files are written, because writing into the folder updates its
        // modification time.
        setAge(tmp.File(f.name), f.ageSeconds);
    }
    ASSERT_EQ(mkdir(tmp.File("elsewhere").c_str(), 0700), 0);
    // A link whose name carries the prefix, pointing at a real folder. The sweep must leave both
    // the link and the folder it points to.
    ASSERT_EQ(symlink(tmp.File("elsewhere").c_str(), tmp.File("wdtest-link01").c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(tmp.File("wdtest-other1").c_str(), 0700), 0);
        ASSERT_EQ(chown(tmp.File("wdtest-other1").c_str(), 65534, 65534), 0);
    }
    {
        PrivateTempFolder next("wdtest-", TempLeftovers::Sweep);
        ASSERT_FALSE(next.Path().empty());
        // The new folder's owner file records this process's pid and start time in the same
        // format.
        EXPECT_EQ(test::ReadTextFile(next.Path() + "/owner"), running);
        for (const Folder &f : folders)
            EXPECT_EQ(std::filesystem::exists(tmp.File(f.name)), f.kept) << f.name;
        EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("wdtest-link01")));
        EXPECT_TRUE(std::filesystem::is_directory(tmp.File("elsewhere")));
        if (geteuid() == 0) {
            EXPECT_TRUE(std::filesystem::exists(tmp.File("wdtest-other1")));
        }
    }
    if (saved)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
} // namespace wd
