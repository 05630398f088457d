/*
 * Tests LockedUpdate, which hands a FileChange the file's current text (nullopt when the file is
 * missing) and reports an UpdateResult. The result is Written when the change returns text and
 * Unchanged when it returns nullopt. It is LockTimeout when another process's FileLock outlasts
 * the wait, ReadFailed when the path exists but cannot be read as a file, and WriteFailed when the
 * folder is missing. The cross-process case forks a child that holds the lock, and a pipe makes
 * the parent wait until the child's Acquire has returned.
 */
#include "platform/files/locked_file.h"

#include "platform/files/file_utils.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Treats a missing file as empty text and always returns a value, so it never yields Unchanged;
// "a\r\n" with "b\r\n" gives "a\r\nb\r\n".
FileChange Append(std::string text) {
    return [text](const std::optional<std::string> &current) -> std::optional<std::string> {
        return current.value_or("") + text;
    };
}

TEST(LockedUpdate, CreatesThenChangesTheFile) {
    test::TempDir dir;
    std::string path = dir.File("Sessions.dat");
    bool sawMissing = false;
    EXPECT_EQ(LockedUpdate(path, 1s,
                           [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                               // The first update sees no file yet, so the change must get nullopt
                               // rather than an empty string.
                               sawMissing = !current.has_value();
                               return std::string("a\r\n");
                           }),
              UpdateResult::Written);
    EXPECT_TRUE(sawMissing);
    EXPECT_EQ(LockedUpdate(path, 1s, Append("b\r\n")), UpdateResult::Written);
    EXPECT_EQ(test::ReadTextFile(path), "a\r\nb\r\n");
    // An empty optional from the change means leave the file alone: the result is Unchanged and
    // the text is kept.
    EXPECT_EQ(LockedUpdate(path, 1s, [](const auto &) { return std::optional<std::string>(); }),
              UpdateResult::Unchanged);
    EXPECT_EQ(test::ReadTextFile(path), "a\r\nb\r\n");
}

TEST(LockedUpdate, LockHeldByAnotherProcessTimesOutWithinTheBound) {
    test::TempDir dir;
    std::string path = dir.File("Tasks.dat");
    test::WriteTextFile(path, "kept");
    // The child writes one byte once its Acquire has returned, so the parent's LockedUpdate can
    // never win the race for the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = FileLock::Acquire(path, 1s);
        (void)!write(ready[1], held ? "x" : "-", 1);
        // Keeps the child alive, holding the lock, until the parent sends SIGKILL.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'x');
    auto start = std::chrono::steady_clock::now();
    bool called = false;
    UpdateResult r = LockedUpdate(path, 300ms, [&](const auto &) {
        called = true;
        return std::optional<std::string>("lost");
    });
    auto took = std::chrono::steady_clock::now() - start;
    // Checked before the child is killed: while it lives, a zero wait fails at once.
    EXPECT_FALSE(FileLock::Acquire(path, 0ms).has_value());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(r, UpdateResult::LockTimeout);
    EXPECT_FALSE(called);
    // The whole 300ms bound was waited out, and the 2s ceiling checks that the wait stopped near
    // it.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2s);
    EXPECT_EQ(test::ReadTextFile(path), "kept");
    // Once the other process is gone its lock file is taken over at once.
    EXPECT_TRUE(FileLock::Acquire(path, 1s).has_value());
    EXPECT_EQ(LockedUpdate(path, 1s, Append("+")), UpdateResult::Written);
}

TEST(LockedUpdate, ExistingFileThatCannotBeReadIsNeverReplaced) {
    test::TempDir dir;
    // A FIFO and a folder in the file's place: both exist and neither can be read as a file.
    std::string fifo = dir.File("Activity.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = dir.File("Analytics.dat");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Both paths must report ReadFailed without calling the change; the lstat checks below confirm
    // neither was replaced by a regular file.
    for (const auto &path : {fifo, folder}) {
        bool called = false;
        EXPECT_EQ(LockedUpdate(path, 1s,
                               [&](const auto &) {
                                   called = true;
                                   return std::optional<std::string>("new");
                               }),
                  UpdateResult::ReadFailed)
            << path;
        EXPECT_FALSE(called);
    }
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(LockedUpdate, MissingFolderIsAWriteFailure) {
    test::TempDir dir;
    // The parent folder "no" is missing, so the outcome is a WriteFailed, not a ReadFailed.
    EXPECT_EQ(LockedUpdate(dir.File("no/x.dat"), 100ms, Append("x")), UpdateResult::WriteFailed);
}

} // namespace
} // namespace wd
