/*
 * Checks when LockedUpdate may take over a lock file another writer left. A lock file names its
 * owner by a tag of host, boot, process id and process start, plus a time. The tests forge such
 * files for each owner state, hold a flock from a child process, and race forked processes to show
 * that only one holder is inside at a time and no count is lost. Each written case must also leave
 * no lock or moved-aside file behind.
 */
#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/process_tag.h"
#include "platform/text/text.h"

#include "support/lock_contention.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Returns a change that writes text whatever the file held.
FileChange Put(std::string text) {
    return [text](const std::optional<std::string> &) -> std::optional<std::string> { return text; };
}

// host, boot, pid, start of this process
std::vector<std::string> OwnTagParts() {
    return SplitFields(OwnProcessTag(), '/');
}

// Builds a tag in the same slash-separated form that OwnTagParts splits.
std::string Tag(const std::string &host, const std::string &boot, const std::string &pid,
                const std::string &start) {
    return host + "/" + boot + "/" + pid + "/" + start;
}

// The tag of a process of this host that has ended (reaped, so its number is free).
std::string EndedProcessTag() {
    int out[2];
    if (pipe(out) != 0)
        return {};
    // The child writes its own tag to the pipe and exits. Reaping it after the read means its
    // process is gone by the time the tag is used.
    pid_t child = fork();
    if (child == 0) {
        const std::string tag = OwnProcessTag();
        (void)!write(out[1], tag.data(), tag.size());
        _exit(0);
    }
    // Closing the parent's write end lets read see end of file once the child has exited.
    close(out[1]);
    std::string tag;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        tag.append(buf, static_cast<size_t>(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return tag;
}

// The lock's stated time is age seconds before now, apart from the file's own modification age,
// which SetFileAge sets separately.
std::string LockText(const std::string &tag, long long age) {
    return LockFileText({tag, static_cast<long long>(time(nullptr)) - age, "Zk3Lq9Xw2Pr7Mn4Bv6"});
}

struct LockState {
    const char *what;
    std::string text; // the lock file's bytes; empty with symlink or without lock
    int fileAge;      // seconds since the lock file was last changed
    // When false there is no lock file at all.
    bool present;
    bool symlink;
    UpdateResult expected;
};

// Each state gets a fresh folder, a data file holding "before" and the lock as described, and the
// update waits 300 ms. Another host's lock is taken over only when both its stated time and the
// file's modification time are old. A lock from this host is taken over once its owner has ended,
// by pid, start time or boot. Unreadable or empty locks are judged by file age alone.
TEST(LockTakeOver, EveryStateOfTheLockFile) {
    const auto own = OwnTagParts();
    ASSERT_EQ(own.size(), 4u);
    const std::string host = own[0], boot = own[1];
    const std::string ended = EndedProcessTag();
    ASSERT_EQ(SplitFields(ended, '/').size(), 4u);
    // A host other than this one, so whether its owner lives cannot be checked here.
    const std::string elsewhere = Tag("drafting-7.example", "4b1f", "4242", "1234567");
    const LockState states[] = {
        {"free", "", 0, false, false, UpdateResult::Written},
        {"held by this live process", LockText(OwnProcessTag(), 0), 0, true, false,
         UpdateResult::LockTimeout},
        {"held by a live process for long", LockText(OwnProcessTag(), 600), 600, true, false,
         UpdateResult::LockTimeout},
        {"owner on this host ended", LockText(ended, 0), 0, true, false, UpdateResult::Written},
        {"pid reused: another start time", LockText(Tag(host, boot, own[2], own[3] + "1"), 0), 0, true, false,
         UpdateResult::Written},
        {"owner of an earlier boot of this host", LockText(Tag(host, boot + "x", own[2], own[3]), 0), 0, true,
         false, UpdateResult::Written},
        {"other host, fresh", LockText(elsewhere, 0), 0, true, false, UpdateResult::LockTimeout},
        {"other host, stale", LockText(elsewhere, 120), 120, true, false, UpdateResult::Written},
        {"other host, old time but file just written (clocks apart)", LockText(elsewhere, 120), 0, true,
         false, UpdateResult::LockTimeout},
        {"other host, file old but its time fresh (server clock behind)", LockText(elsewhere, 0), 120, true,
         false, UpdateResult::LockTimeout},
        {"garbage, fresh", "\x01\x02not a lock", 0, true, false, UpdateResult::LockTimeout},
        {"garbage, stale", "\x01\x02not a lock", 120, true, false, UpdateResult::Written},
        {"empty (owner died before naming itself), fresh", "", 0, true, false, UpdateResult::LockTimeout},
        {"empty, stale", "", 120, true, false, UpdateResult::Written},
        {"a symlink planted as the lock", "", 0, true, true, UpdateResult::WriteFailed},
    };
    for (const LockState &s : states) {
        SCOPED_TRACE(s.what);
        test::TempDir dir;
        const std::string path = dir.File("Sessions.dat");
        const std::string lock = path + ".lock";
        test::WriteTextFile(path, "before");
        if (s.symlink) {
            ASSERT_EQ(symlink(dir.File("victim").c_str(), lock.c_str()), 0);
        } else if (s.present) {
            test::WriteTextFile(lock, s.text);
            ASSERT_TRUE(test::SetFileAge(lock, s.fileAge));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LockedUpdate(path, 300ms, Put("after")), s.expected);
        // Even the cases that time out must return soon after the 300 ms wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        const bool written = s.expected == UpdateResult::Written;
        // The new text gets in only when the lock was free or could be taken over.
        EXPECT_EQ(test::ReadTextFile(path), written ? "after" : "before");
        struct stat st {};
        if (written) {
            EXPECT_NE(lstat(lock.c_str(), &st), 0) << "the lock file stays behind";
        } else if (s.symlink) {
            ASSERT_EQ(lstat(lock.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_NE(lstat(dir.File("victim").c_str(), &st), 0) << "made where the link points";
        } else {
            // A lock that is kept must still hold exactly the bytes written for the case.
            EXPECT_EQ(test::ReadTextFile(lock), s.text) << "a live owner's lock was touched";
        }
        // Nothing but the file and what the case left is in the folder.
        for (const auto &e : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "Sessions.dat" || (!written && name == "Sessions.dat.lock")) << name;
        }
    }
}

// The lock file names an ended process, so only the child's flock keeps it from being taken over.
// Once the child is killed its flock is released and the update goes through.
TEST(LockTakeOver, AFlockHeldOnTheLockFileKeepsItsOwnerAlive) {
    // Where flock reaches the server, a held flock proves a live owner whatever the file says.
    test::TempDir dir;
    const std::string path = dir.File("Tasks.dat");
    test::WriteTextFile(path + ".lock", LockText(EndedProcessTag(), 0));
    // The child reports through the pipe whether it got the flock, so the update is only tried
    // while the flock is held.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        (void)!write(ready[1], fd >= 0 && flock(fd, LOCK_EX) == 0 ? "x" : "-", 1);
        // pause keeps the child, and so its flock, alive until SIGKILL.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'x');
    EXPECT_EQ(LockedUpdate(path, 200ms, Put("new")), UpdateResult::LockTimeout);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(LockedUpdate(path, 1s, Put("new")), UpdateResult::Written);
    EXPECT_EQ(test::ReadTextFile(path), "new");
}

// Two processes each run kRounds counted updates under the lock. An end value of 2 * 150 = 300
// shows that no update overwrote another.
TEST(LockTakeOver, TwoProcessesCountingTogetherLoseNoUpdate) {
    test::TempDir dir;
    const std::string path = dir.File("Activity.dat");
    const std::string marker = dir.File("inside");
    constexpr int kRounds = 150;
    ASSERT_TRUE(
        test::InProcesses(2, [&](int) { return test::CountUnderLock(path, marker, kRounds, 10s) ? 0 : 1; }));
    EXPECT_EQ(test::ReadTextFile(path), std::to_string(2 * kRounds));
}

TEST(LockTakeOver, OfSeveralTakersOfOneStaleLockOnlyOneWins) {
    // Each holder dies holding the lock, so every round is a race of the workers to take over the
    // lock of a gone owner; the first round races for another host's stale lock.
    test::TempDir dir;
    const std::string path = dir.File("Users.dat");
    const std::string marker = dir.File("inside");
    // The first lock belongs to another host, and both its stated time and its file time are 600
    // seconds old, so it is stale by both tests.
    test::WriteTextFile(path + ".lock", LockText(Tag("drafting-7.example", "4b1f", "4242", "1"), 600));
    ASSERT_TRUE(test::SetFileAge(path + ".lock", 600));
    constexpr int kRounds = 12;
    ASSERT_TRUE(test::InProcesses(4, [&](int) {
        for (int i = 0; i < kRounds; ++i) {
            // Each round's holder is a new child, so once it exits the lock file names a process
            // that has ended.
            pid_t holder = fork();
            if (holder == 0) {
                auto lock = FileLock::Acquire(path, 20s);
                if (!lock)
                    _exit(2);
                _exit(test::EnterAlone(marker) ? 0 : 3); // ends without letting go of the lock
            }
            int status = 0;
            // A holder that failed to take the lock within 20 s, or found another inside, makes
            // this worker fail.
            if (waitpid(holder, &status, 0) != holder || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return 1;
        }
        return 0;
    }));
    // The last holder's lock is left; nothing moved aside stays behind.
    for (const auto &e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string(), "Users.dat.lock");
    // The last holder has exited, so the lock it left can be taken over at once.
    EXPECT_TRUE(FileLock::Acquire(path, 1s).has_value());
}

} // namespace
} // namespace wd
