/*
 * Checks the locked and atomic writers in a temporary folder. LockedUpdate hands a FileChange the
 * current bytes and writes what it returns, WriteFileAtomic replaces a file without a lock, and
 * OpenFolder opens subfolders. The cases cover the temporaries a killed writer leaves, the modes
 * of private and shared files, both durabilities, and symlinks put in place of the lock, the file
 * or a subfolder, none of which may be followed.
 */
#include "platform/files/file_utils.h"
#include "platform/files/folder_files.h"
#include "platform/files/locked_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Returns a change that writes text whatever the file held before.
FileChange Put(std::string text) {
    return [text](const std::optional<std::string> &) -> std::optional<std::string> { return text; };
}

// lstat reports a symlink's own mode rather than its target's; a failed call fails the test and
// returns 0.
mode_t ModeOf(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// What a writer killed between its temporary file and the rename leaves behind.
struct Leftover {
    const char *name;
    // The age is set on the file before the write; 120 seconds counts as abandoned, while 0 may
    // still belong to a writer at work.
    int ageSeconds;
    bool removedUnderLock;   // LockedUpdate of "Tasks.dat"
    bool removedWithoutLock; // WriteFileAtomic of "Tasks.dat"
};

// Each set of leftovers is tried once under LockedUpdate and once under WriteFileAtomic, each time
// in a fresh folder. Only old files named after the target with a six-letter-or-digit suffix are
// removed, and the lock-related names are removed only under the lock.
TEST(CrashLeftovers, WritersRemoveTheirTargetsTemporaries) {
    const Leftover cases[] = {
        // A young temporary may be another workstation's writer at work, also under the lock.
        {".Tasks.dat.AbC123", 0, false, false},      {".Tasks.dat.zz09Qx", 120, true, true},
        {".Wendrake.lock.Qw12Er", 120, true, false}, // a lock a taker moved aside and left
        {".Wendrake.lock.Qw12Es", 0, false, false},  // one a taker is looking at now
        {".Tasks.dat.AbC12", 120, false, false},     // not our pattern
        {".Tasks.dat.AbC1234", 120, false, false},   // not our pattern
        {".Tasks.dat.Ab-123", 120, false, false},    // not our pattern
        {".Sessions.dat.AbC123", 120, false, false}, // another target's
        {"Tasks.dat.lock", 120, true, false},        // no temporary: the lock, which its holder removes
    };
    for (bool locked : {true, false}) {
        test::TempDir dir;
        for (const auto &c : cases) {
            test::WriteTextFile(dir.File(c.name), "a whole copy");
            ASSERT_TRUE(test::SetFileAge(dir.File(c.name), c.ageSeconds));
        }
        if (locked)
            ASSERT_EQ(LockedUpdate(dir.File("Tasks.dat"), 1s, Put("new")), UpdateResult::Written);
        else
            ASSERT_TRUE(WriteFileAtomic(dir.File("Tasks.dat"), "new"));
        EXPECT_EQ(test::ReadTextFile(dir.File("Tasks.dat")), "new");
        // A leftover that is no longer a regular file has been removed.
        for (const auto &c : cases)
            EXPECT_EQ(!IsRegularFile(dir.File(c.name)), locked ? c.removedUnderLock : c.removedWithoutLock)
                << c.name << (locked ? " under the lock" : " without a lock");
    }
}

// Even when the change returns nothing and the file stays as it was, the old temporary next to it
// is cleared.
TEST(CrashLeftovers, AnUnchangedFileStillClearsLeftovers) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("x.dat"), "kept");
    test::WriteTextFile(dir.File(".x.dat.q1w2e3"), "copy");
    ASSERT_TRUE(test::SetFileAge(dir.File(".x.dat.q1w2e3"), 120));
    EXPECT_EQ(LockedUpdate(dir.File("x.dat"), 1s, [](const auto &) { return std::optional<std::string>(); }),
              UpdateResult::Unchanged);
    EXPECT_FALSE(IsRegularFile(dir.File(".x.dat.q1w2e3")));
}

// Both durabilities replace the file whole, keep its lock rule and leave no temporary or lock.
TEST(LockedWrites, EachDurabilityReplacesTheFileWhole) {
    for (Durability durability : {Durability::Full, Durability::Contents}) {
        test::TempDir dir;
        const std::string path = dir.File("PendingTime.dat");
        test::WriteTextFile(path, "a longer text before");
        ASSERT_EQ(LockedUpdate(path, 1s, Put("new"), FileAccess::Private, durability), UpdateResult::Written);
        EXPECT_EQ(ReadFileBytes(path).value_or(""), "new");
        // Private access gives 0600 under both durabilities.
        EXPECT_EQ(ModeOf(path), 0600u);
        // Every entry in the folder is counted, so the replaced file must be the only one left.
        size_t entries = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir.Path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a temporary or the lock file was left";
    }
}

TEST(PrivateFiles, AreWrittenOwnerOnlyWhateverTheUmaskOrTheFileBefore) {
    test::TempDir dir;
    // Under umask 0 new files would be 0666. Private writes must still give 0600, and a private
    // update also closes a file that was 0666 before.
    mode_t old = umask(0);
    std::string path = dir.File("pending.dat");
    test::WriteTextFile(path, "before");
    chmod(path.c_str(), 0666);
    EXPECT_EQ(LockedUpdate(path, 1s, Put("a"), FileAccess::Private), UpdateResult::Written);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_TRUE(WriteFileAtomic(dir.File("other.dat"), "b", FileAccess::Private));
    EXPECT_EQ(ModeOf(dir.File("other.dat")), 0600u);
    // A shared file keeps the mode it had.
    EXPECT_TRUE(WriteFileAtomic(dir.File("shared.dat"), "c"));
    // Under umask 0 the shared file still comes out 0644, so its mode is set by the writer and not
    // left to the umask.
    EXPECT_EQ(ModeOf(dir.File("shared.dat")), 0644u);
    umask(old);
}

// The lock name is a dangling symlink. Both the update and a plain Acquire fail, nothing is
// created where the link points, and the data file is never written.
TEST(Links, ALinkInPlaceOfTheLockIsRefusedAndNothingIsMadeWhereItPoints) {
    test::TempDir dir;
    ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File("x.dat.lock").c_str()), 0);
    EXPECT_EQ(LockedUpdate(dir.File("x.dat"), 100ms, Put("x")), UpdateResult::WriteFailed);
    EXPECT_FALSE(FileLock::Acquire(dir.File("x.dat"), 100ms).has_value());
    struct stat st {};
    EXPECT_NE(lstat(dir.File("victim").c_str(), &st), 0);
    EXPECT_FALSE(IsRegularFile(dir.File("x.dat")));
}

// The file itself is a symlink to another file. The change is given no current content, the target
// keeps its bytes, and the link is replaced by a regular file.
TEST(Links, ALinkInPlaceOfTheFileIsNeitherReadNorFollowedButReplaced) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("victim"), "secret");
    ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File("x.dat").c_str()), 0);
    // Starting with a value means that finding nullopt afterwards shows the change ran and was
    // given no content.
    std::optional<std::string> seen = std::string("not called");
    EXPECT_EQ(LockedUpdate(dir.File("x.dat"), 1s,
                           [&](const std::optional<std::string> &current) -> std::optional<std::string> {
                               seen = current;
                               return std::string("ours");
                           }),
              UpdateResult::Written);
    EXPECT_FALSE(seen.has_value());
    EXPECT_EQ(test::ReadTextFile(dir.File("victim")), "secret");
    struct stat st {};
    ASSERT_EQ(lstat(dir.File("x.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(test::ReadTextFile(dir.File("x.dat")), "ours");
}

// Sub refuses names that are symlinks (live or dangling), regular files, ".." or a path with a
// slash. With create set it makes a missing folder; without it a missing name fails.
TEST(Links, SubfoldersAreNeverOpenedThroughALinkOrAFile) {
    test::TempDir dir;
    ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("linked").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()), 0);
    test::WriteTextFile(dir.File("file"), "");
    auto top = OpenFolder::Open(dir.Path());
    ASSERT_TRUE(top);
    for (const char *name : {"linked", "dangling", "file", "..", "a/b"})
        EXPECT_FALSE(top->Sub(name, true).has_value()) << name;
    // Creating through the dangling link would have made "gone".
    EXPECT_NE(access(dir.File("gone").c_str(), F_OK), 0);
    EXPECT_TRUE(top->Sub("made", true).has_value());
    EXPECT_TRUE(top->Sub("made", false).has_value());
    EXPECT_FALSE(top->Sub("missing", false).has_value());
}

} // namespace
} // namespace wd
