/*
 * Checks the file helpers against real files in a temporary folder. The helpers covered are the
 * checksum over a window of 32-bit words, the regular-file test, folder creation with private
 * modes, case-correcting path lookup, name search and atomic replacement. It also covers
 * modification dates in two-second steps, path string helpers and the XDG folders taken from the
 * environment. Some tests change process-wide state (umask, working folder, environment) and
 * restore it before they end, so later tests see it as before.
 */
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/time/clock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {
namespace {

// Lays each word out low byte first, four bytes per word. The extraBytes filler of 0x7f bytes does
// not complete a word, like a file whose last record is cut short.
std::string Words(std::initializer_list<uint32_t> words, size_t extraBytes = 0) {
    std::string s;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((w >> (8 * i)) & 0xFF);
    return s + std::string(extraBytes, '\x7f');
}

TEST(GetCheckSum, EdgeCases) {
    test::TempDir dir;
    // Sizes 0 through 11 hold fewer than three whole words, and each of them gives zero.
    for (size_t size = 0; size <= 11; ++size) {
        test::WriteTextFile(dir.File("small"), std::string(size, '\x11'));
        EXPECT_EQ(GetCheckSum(dir.File("small")), 0u) << size;
    }
    // With three words the result is the middle word alone. 0x04030201 has four different bytes,
    // so it only comes back unchanged if the bytes are read in the order Words wrote them.
    test::WriteTextFile(dir.File("three"), Words({1, 0x04030201, 7}));
    EXPECT_EQ(GetCheckSum(dir.File("three")), 0x04030201u);
    // Three bytes past the last whole word leave the result at the middle word, 5.
    test::WriteTextFile(dir.File("partial"), Words({1, 5, 7}, 3));
    EXPECT_EQ(GetCheckSum(dir.File("partial")), 5u);

    // 2000 records: the 500 words from record 1000 (values 1000..1499), wrapping modulo 2^32.
    std::string big;
    // Words 0..999 are all 0xFFFFFFFF, so counting any of them would change the sum; words
    // 1000..1999 hold their own index.
    for (uint32_t i = 0; i < 2000; ++i)
        big += Words({i < 1000 ? 0xFFFFFFFFu : i});
    test::WriteTextFile(dir.File("big"), big);
    // (1000 + 1499) * 500 / 2 = 624750, the sum of the values 1000 through 1499.
    EXPECT_EQ(GetCheckSum(dir.File("big")), (1000u + 1499u) * 500u / 2u);
    std::string wrap;
    // Each word is 2^31, so an even count of them summed wraps back to zero modulo 2^32.
    for (int i = 0; i < 10; ++i)
        wrap += Words({0x80000000u});
    test::WriteTextFile(dir.File("wrap"), wrap);
    EXPECT_EQ(GetCheckSum(dir.File("wrap")), 0u); // four words of 2^31

    // A missing file and a folder both give zero rather than an error.
    EXPECT_EQ(GetCheckSum(dir.File("missing")), 0u);
    EXPECT_EQ(GetCheckSum(dir.Path()), 0u);
}

// Only regular files count, even empty ones. A bare name with no folder part is refused even when
// it exists in the working folder, while "./a.dwg" is accepted.
TEST(TestMyFileExists, OnlyRegularFilesWithAFolder) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("empty.dwg"), "");
    test::WriteTextFile(dir.File("a.dwg"), "abc");
    EXPECT_TRUE(TestMyFileExists(dir.File("empty.dwg")));
    EXPECT_TRUE(TestMyFileExists(dir.File("a.dwg")));
    EXPECT_FALSE(TestMyFileExists(dir.File("none.dwg")));
    EXPECT_FALSE(TestMyFileExists(""));
    EXPECT_FALSE(TestMyFileExists(dir.Path()));

    // The working folder is shared by the whole process, so it is saved here and put back before
    // the test ends.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_FALSE(TestMyFileExists("a.dwg"));
    EXPECT_TRUE(TestMyFileExists("./a.dwg"));
    ASSERT_EQ(chdir(cwd), 0);
}

// A FIFO is not a regular file, and opening one for reading can block until a writer appears. The
// helpers run on their own thread so that a hang shows up as a timeout instead of stopping the
// run.
TEST(TestMyFileExists, FifoIsFalseAndNeverBlocks) {
    test::TempDir dir;
    std::string fifo = dir.File("pipe.dwg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto probe = std::async(std::launch::async, [&] {
        return std::make_tuple(TestMyFileExists(fifo), GetCheckSum(fifo), ReadFileBytes(fifo).has_value(),
                               IsRegularFile(fifo));
    });
    // After three seconds the helpers count as blocked. Waiting on the probe after opening the
    // write end lets that thread finish before fd is closed.
    if (probe.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // unblock the reader before failing
        ADD_FAILURE() << "opening a FIFO blocked";
        probe.wait();
        close(fd);
        return;
    }
    // Each helper must treat the FIFO as absent: not existing, checksum zero, no bytes, not a
    // regular file.
    EXPECT_EQ(probe.get(), std::make_tuple(false, 0u, false, false));
}

// A trailing slash is accepted, missing parents are made, an existing folder counts as success,
// and a regular file in the path makes it fail.
TEST(ForceDirectoryPath, MakesParentsAndAcceptsExisting) {
    test::TempDir dir;
    std::string deep = dir.File("a/b/c/");
    EXPECT_TRUE(ForceDirectoryPath(deep));
    EXPECT_TRUE(IsDirectory(dir.File("a/b/c")));
    EXPECT_TRUE(ForceDirectoryPath(dir.File("a/b")));
    test::WriteTextFile(dir.File("file"), "x");
    EXPECT_FALSE(ForceDirectoryPath(dir.File("file/sub")));
}

// Per-user folders (data, configuration, runtime) are made private whatever the umask. The data
// folder that an older version made open is closed, but only a real folder of ours.
TEST(ForcePrivateFolder, MakesPrivateAndClosesOnlyRealFoldersOfOurs) {
    test::TempDir dir;
    // Under umask 022 new folders would be 0755, so expecting 0700 shows that each level, parents
    // included, gets its mode set explicitly.
    const mode_t old = umask(022);
    auto mode = [](const std::string &path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    EXPECT_TRUE(ForceDirectoryPath(dir.File("share/Ostra/Wendrake")));
    for (const char *made : {"share", "share/Ostra", "share/Ostra/Wendrake"})
        EXPECT_EQ(mode(dir.File(made)), 0700u) << made;
    // An existing 0755 folder is tightened to 0700, and a folder that is not there yet is made
    // together with its parents.
    ASSERT_EQ(mkdir(dir.File("open").c_str(), 0755), 0);
    EXPECT_TRUE(ForcePrivateFolder(dir.File("open")));
    EXPECT_EQ(mode(dir.File("open")), 0700u);
    EXPECT_TRUE(ForcePrivateFolder(dir.File("new/data")));
    EXPECT_EQ(mode(dir.File("new/data")), 0700u);
    // A symlink to a folder is refused and its target keeps 0755, so the mode is never changed
    // through a link.
    ASSERT_EQ(mkdir(dir.File("target").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("link").c_str()), 0);
    EXPECT_FALSE(ForcePrivateFolder(dir.File("link")));
    EXPECT_EQ(mode(dir.File("target")), 0755u) << "closed through a link";
    umask(old);
}

// Each existing component is replaced by its spelling on disk, matched regardless of case, and a
// trailing slash is kept. If any component is missing, even only the last one, the whole path
// comes back as given.
TEST(GetExactCasePath, SpellsComponentsAsStored) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("Projects/Site Plan.DWG"), "x");
    EXPECT_EQ(GetExactCasePath(dir.File("projects/site plan.dwg")), dir.File("Projects/Site Plan.DWG"));
    EXPECT_EQ(GetExactCasePath(dir.File("PROJECTS/")), dir.File("Projects/"));
    std::string missing = dir.File("Nowhere/projects/site plan.dwg");
    EXPECT_EQ(GetExactCasePath(missing), missing);
    std::string missingLast = dir.File("projects/other.dwg");
    EXPECT_EQ(GetExactCasePath(missingLast), missingLast);
}

// Matches regular files whose names contain the text in any case, returned as full paths in name
// order. The folder plan.dir matches by name but is left out.
TEST(FindFilesByMask, RegularFilesContainingTextAnyCase) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("b_Plan.dwg"), "");
    test::WriteTextFile(dir.File("A_PLAN.bak"), "");
    test::WriteTextFile(dir.File("other.dwg"), "");
    ForceDirectoryPath(dir.File("plan.dir"));
    EXPECT_EQ(FindFilesByMask(dir.Path(), "plan"),
              (std::vector<std::string>{dir.File("A_PLAN.bak"), dir.File("b_Plan.dwg")}));
}

// A new file gets no group or other write bit. A later write keeps the 0600 set in between and
// leaves only the target in the folder.
TEST(WriteFileAtomic, ReplacesWholeAndKeepsMode) {
    test::TempDir dir;
    std::string path = dir.File("Tasks.dat");
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0022, 0u);
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomic(path, "second"));
    EXPECT_EQ(*ReadFileBytes(path), "second");
    // The limit caps the bytes read: 3 gives a prefix, 0 gives an empty but present string, and a
    // limit past the end gives the whole file.
    EXPECT_EQ(*ReadFileBytes(path, 3), "sec");
    EXPECT_EQ(*ReadFileBytes(path, 0), "");
    EXPECT_EQ(*ReadFileBytes(path, 100), "second");
    // Files of /proc have no size; a read stops at their end.
    std::optional<std::string> self = ReadFileBytes("/proc/self/cmdline", 1 << 20);
    ASSERT_TRUE(self.has_value());
    EXPECT_FALSE(self->empty());
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FindFilesByMask(dir.Path(), "").size(), 1u); // no temporary file left behind
    // A missing folder makes the write fail; the folder is not created.
    EXPECT_FALSE(WriteFileAtomic(dir.File("no/such/folder/x"), "x"));
}

// DateTime counts days, with the time of day as the fraction, so 10.0/24 is ten hours and
// 31.0/86400 is 31 seconds. Modified dates move in two-second steps, so 31 seconds comes back as
// 30.
TEST(FileDates, ModifiedDateRoundTripsInTwoSecondSteps) {
    test::TempDir dir;
    std::string path = dir.File("d.dwg");
    test::WriteTextFile(path, "x");
    DateTime when = 40179 + 10.0 / 24 + 31.0 / 86400; // 10:00:31 -> 10:00:30
    ASSERT_TRUE(SetFileModifiedDate(path, when));
    EXPECT_NEAR(GetFileModifiedDate(path), 40179 + 10.0 / 24 + 30.0 / 86400, 1e-9);
    // A missing file gives 0, and so does the creation date of a file that exists.
    EXPECT_EQ(GetFileModifiedDate(dir.File("none")), 0);
    EXPECT_EQ(GetFileCreationDate(path), 0);
}

// ExtractFileExt looks only at the last dot of the file name and ignores dots in folders. UncForm
// resolves . and .., merges doubled slashes, keeps a trailing slash, stops .. at the root and
// makes a relative path absolute.
TEST(Paths, Helpers) {
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(ExtractFileName("/a/b.dwg"), "b.dwg");
    EXPECT_EQ(ExtractFilePath("/a/b.dwg"), "/a/");
    EXPECT_EQ(ExtractFileDir("/a/b.dwg"), "/a");
    EXPECT_EQ(ExtractFileDir("/b.dwg"), "/");
    EXPECT_EQ(ExtractFileExt("/a.x/b"), "");
    EXPECT_EQ(ExtractFileExt("/a/b.tar.DWG"), ".DWG");
    EXPECT_EQ(ChangeFileExt("/a/b.dwg", ".bak"), "/a/b.bak");
    EXPECT_EQ(UncForm("/a/./b/../c//d"), "/a/c/d");
    EXPECT_EQ(UncForm("/.."), "/");
    EXPECT_EQ(UncForm("/a/b/"), "/a/b/");
    EXPECT_EQ(UncForm("x")[0], '/');
    EXPECT_EQ(ExcludeTrailingSlash("/"), "/");
    EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
    EXPECT_FALSE(ProgramFolder().empty());
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Saving the old value as an optional lets the destructor tell a variable that was unset from
    // one set to an empty string.
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable when there was none before.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Points at the caller's string, which must outlive this object; the tests pass literals.
    const char *name_;
    std::optional<std::string> old_;
};

// A relative XDG_DATA_HOME is ignored and $HOME/.local/share is used instead. user-dirs.dirs is
// read from XDG_CONFIG_HOME with $HOME expanded, and a name not listed there falls back to a
// folder under home.
TEST(Paths, XdgFoldersFollowTheEnvironment) {
    test::TempDir dir;
    ScopedEnv home("HOME", dir.Path());
    ScopedEnv config("XDG_CONFIG_HOME", dir.File("cfg"));
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(XdgDataHome(), dir.File(".local/share"));
    EXPECT_EQ(UserDataFolderPath(), dir.File(".local/share/Ostra/Wendrake"));
    test::WriteTextFile(dir.File("cfg/user-dirs.dirs"),
                        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(XdgUserDir("DESKTOP"), dir.File("Schreibtisch"));
    EXPECT_EQ(XdgUserDir("DOCUMENTS"), dir.File("Documents"));
}

TEST(SystemClock, LocalTimeNow) {
    SystemClock clock;
    DateTime before = DateTimeFromUnix(std::time(nullptr));
    DateTime now = clock.Now();
    // Now must fall within five seconds, 5/86400 of a day, after a time taken just before it.
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 5.0 / 86400);
}

} // namespace
} // namespace wd
