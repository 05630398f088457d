// Stores and shared files in folders that other people can write: links planted there, and a
// team of two users whose umasks keep new folders and files closed to the group.
#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "shared/analytics_lines.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "shared/stream_store.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace wd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

StreamStore::Change Append(std::string text) {
    return [text](const std::optional<std::string> &current) -> std::optional<std::string> {
        return current.value_or("") + text;
    };
}

bool NothingIn(const std::string &folder) {
    return fs::is_empty(folder);
}

TEST(PlantedLinks, StoreFolderThatIsNoRealFolderIsRefused) {
    struct Case {
        const char *what;
        std::function<void(const test::TempDir &)> plant;
    };
    const Case cases[] = {
        {"link to another folder",
         [](const test::TempDir &d) {
             fs::create_directory_symlink(d.File("victim"), d.File("proj/.wendrake"));
         }},
        {"dangling link",
         [](const test::TempDir &d) {
             fs::create_directory_symlink(d.File("victim/gone"), d.File("proj/.wendrake"));
         }},
        {"file", [](const test::TempDir &d) { test::WriteTextFile(d.File("proj/.wendrake"), ""); }},
    };
    for (const auto &c : cases) {
        test::TempDir dir;
        fs::create_directories(dir.File("proj"));
        fs::create_directories(dir.File("victim"));
        test::WriteTextFile(dir.File("proj/a.dwg"), "drawing");
        c.plant(dir);
        SidecarStreamStore store(200ms);
        EXPECT_FALSE(store.Update(dir.File("proj/a.dwg"), Append("line\r\n"))) << c.what;
        EXPECT_TRUE(NothingIn(dir.File("victim"))) << c.what;
        EXPECT_FALSE(store.Read(dir.File("proj/a.dwg")).has_value()) << c.what;
    }
}

TEST(PlantedLinks, ReadingAStoreFolderLinkReadsNothingOfWhereItPoints) {
    test::TempDir dir;
    fs::create_directories(dir.File("proj"));
    fs::create_directories(dir.File("victim"));
    test::WriteTextFile(dir.File("proj/a.dwg"), "drawing");
    test::WriteTextFile(dir.File("victim/a.dwg.Wendrake4.dat"), "victim's lines");
    fs::create_directory_symlink(dir.File("victim"), dir.File("proj/.wendrake"));
    EXPECT_FALSE(SidecarStreamStore().Read(dir.File("proj/a.dwg")).has_value());
}

TEST(PlantedLinks, DanglingLockLinkMakesNoFileWhereItPoints) {
    test::TempDir dir;
    fs::create_directories(dir.File("proj/.wendrake"));
    test::WriteTextFile(dir.File("proj/a.dwg"), "drawing");
    fs::create_symlink(dir.File("planted"), dir.File("proj/.wendrake/a.dwg.Wendrake4.dat.lock"));
    SidecarStreamStore store(200ms);
    EXPECT_FALSE(store.Update(dir.File("proj/a.dwg"), Append("line\r\n")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("planted"))));
}

TEST(PlantedLinks, CommonFolderSubfoldersThatAreLinksAreRefused) {
    for (std::string_view sub : {kSessionLogFolder, kAnalyticsFolder}) {
        test::TempDir dir;
        fs::create_directories(dir.File("common"));
        fs::create_directories(dir.File("victim"));
        std::string folder = dir.File("common/" + std::string(sub));
        fs::create_directory_symlink(dir.File("victim"), folder);
        auto put = [](const std::optional<std::string> &) -> std::optional<std::string> { return "x\r\n"; };
        EXPECT_EQ(UpdateSharedFile(folder + "/Sessions.dat", 100ms, put), UpdateResult::WriteFailed) << sub;
        EXPECT_TRUE(NothingIn(dir.File("victim"))) << sub;
    }
}

// Two users of one group share a set-group-id folder; the umask is Debian's 022.
class TeamFolder : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as two users";
        // Numbers nobody on this machine has: the kernel needs no account to check permissions.
        team_ = FreeGid(62000);
        users_[0] = FreeUid(62001);
        users_[1] = FreeUid(users_[0] + 1);
        ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
        MakeFolder(Shared(), 0, team_, 02775);
        if (!ReachableByOthers(dir_.Path()))
            GTEST_SKIP() << "the temporary folder is closed to other users";
    }

    std::string Shared() const { return dir_.File("team"); }

    static void MakeFolder(const std::string &path, uid_t owner, gid_t group, mode_t mode) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
    static void MakeFile(const std::string &path, uid_t owner, gid_t group, mode_t mode) {
        test::WriteTextFile(path, "before");
        ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
    static struct stat StatOf(const std::string &path) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }
    // Lock files left anywhere below folder.
    static std::vector<std::string> LockFiles(const std::string &folder) {
        std::vector<std::string> found;
        for (const auto &e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == ".lock")
                found.push_back(e.path().string());
        return found;
    }

    static gid_t FreeGid(gid_t from) {
        while (getgrgid(from))
            ++from;
        return from;
    }
    static uid_t FreeUid(uid_t from) {
        while (getpwuid(from))
            ++from;
        return from;
    }
    static bool ReachableByOthers(const std::string &path) {
        for (fs::path p = path; !p.empty() && p != p.root_path(); p = p.parent_path()) {
            struct stat st {};
            if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
                return false;
        }
        return true;
    }

    // Runs work as user 0 or 1 of the team (its own group first, the team's as a member) in a
    // child process; true when work returned true.
    bool AsUser(int user, const std::function<bool()> &work) const {
        return test::RunAsUser(users_[user], users_[user], team_, mask_, work);
    }

    test::TempDir dir_;
    gid_t team_ = 0;
    uid_t users_[2] = {};
    mode_t mask_ = 022; // Debian's default
};

// Whatever the umask of the user who comes first, the other one gets in: what the programs make
// in the team's folder is open to the group (folders also searchable and set-group-id), what they
// make in a folder everyone may write (0777, one user's own group) is open to everyone, and no
// lock file stays behind.
TEST_F(TeamFolder, BothUsersWriteStoresAndRecordsWhoeverCameFirst) {
    struct Case {
        mode_t umask;
        bool open; // the first user's folder, 0777 in that user's own group; else the team's 2775
        mode_t folderMode, fileModes;
    };
    for (const Case c : {Case{022, false, 02775, 0660}, Case{077, false, 02770, 0660},
                         Case{022, true, 02777, 0666}, Case{077, true, 02777, 0666}}) {
        mask_ = c.umask;
        const std::string common = Shared() + (c.open ? "/open" : "/umask") + std::to_string(c.umask);
        const gid_t group = c.open ? users_[0] : team_;
        MakeFolder(common, c.open ? users_[0] : 0, group, c.open ? 0777 : 02775);
        const std::string label =
            std::string(c.open ? "open" : "team") + ", umask " + std::to_string(c.umask);
        const std::string doc = common + "/a.dwg";
        test::WriteTextFile(doc, "drawing");
        const std::string files[] = {RecordFilePath(common, RecordKind::Session),
                                     common + "/Analytics/AppAnalytics.dat"};
        for (int user : {0, 1, 0}) {
            std::string line = "user" + std::to_string(user) + "\r\n";
            EXPECT_TRUE(AsUser(user, [&] { return SidecarStreamStore(500ms).Update(doc, Append(line)); }))
                << "store, " << label << ", user " << user;
            for (const std::string &file : files)
                EXPECT_TRUE(AsUser(
                    user, [&] { return UpdateSucceeded(UpdateSharedFile(file, 500ms, Append(line))); }))
                    << file << ", " << label << ", user " << user;
        }
        EXPECT_EQ(SidecarStreamStore().Read(doc), "user0\r\nuser1\r\nuser0\r\n") << label;
        for (const char *folder : {".wendrake", "Session Log", "Analytics"}) {
            struct stat st = StatOf(common + "/" + folder);
            EXPECT_EQ(st.st_mode & 07777, c.folderMode) << folder << ", " << label;
            EXPECT_EQ(st.st_gid, group) << folder << ", " << label;
        }
        for (const std::string &file : {SidecarStorePath(doc), files[0], files[1]}) {
            struct stat st = StatOf(file);
            EXPECT_EQ(st.st_mode & c.fileModes, c.fileModes) << file << ", " << label;
            EXPECT_EQ(st.st_gid, group) << file << ", " << label;
        }
        EXPECT_EQ(LockFiles(common), std::vector<std::string>()) << label;
    }
}

// A file rewritten by rename keeps its group and mode, and its owner where the writer may give a
// file away (root). A writer that cannot keep the group says so and leaves the file as it was.
TEST_F(TeamFolder, RewritesKeepGroupModeAndWherePossibleTheOwner) {
    const gid_t other = FreeGid(users_[1] + 100); // no user's own group either
    const uid_t root = 0;
    // An installation's settings folder: not writable by the team, no set-group-id.
    const std::string configure = dir_.File("Configure");
    MakeFolder(configure, 0, 0, 0755);
    struct Case {
        const char *what;
        std::string path;
        int writer; // -1: root
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool written;
        uid_t ownerAfter;
    };
    const Case cases[] = {
        {"root, the team's settings file", configure + "/Wendrake.ini", -1, root, team_, 0640, true, root},
        {"root, a member's file", Shared() + "/Tasks.dat", -1, users_[0], team_, 0640, true, users_[0]},
        {"a member, another member's file", Shared() + "/Activity.dat", 1, users_[0], team_, 0664, true,
         users_[1]},
        {"a group the writer is not in", Shared() + "/Sessions.dat", 0, root, other, 0666, false, root},
    };
    for (const Case &c : cases) {
        MakeFile(c.path, c.owner, c.group, c.mode);
        const std::string journal = Shared() + "/stderr-" + std::to_string(&c - cases) + ".txt";
        auto write = [&] {
            if (!freopen(journal.c_str(), "w", stderr))
                return false;
            return LockedUpdate(c.path, 500ms, Append("after")) == UpdateResult::Written;
        };
        bool written = false;
        if (c.writer < 0) {
            mode_t old = umask(022);
            written = LockedUpdate(c.path, 500ms, Append("after")) == UpdateResult::Written;
            umask(old);
        } else {
            written = AsUser(c.writer, write);
        }
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_EQ(test::ReadTextFile(c.path), c.written ? "beforeafter" : "before") << c.what;
        struct stat st = StatOf(c.path);
        EXPECT_EQ(st.st_uid, c.ownerAfter) << c.what;
        EXPECT_EQ(st.st_gid, c.group) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(LockFiles(ExtractFileDir(c.path)), std::vector<std::string>()) << c.what;
        if (!c.written) {
            std::string said = IsRegularFile(journal) ? test::ReadTextFile(journal) : "";
            EXPECT_NE(said.find(ExtractFileName(c.path) + " left as it was: its group"), std::string::npos)
                << said;
        }
    }
}

TEST_F(TeamFolder, PerUserFoldersAreNeverWidened) {
    // A user's own data folder made inside the shared folder keeps the umask's mode.
    std::string data = Shared() + "/home/.local/share/Ostra/Wendrake";
    EXPECT_TRUE(
        AsUser(0, [&] { return ForceDirectoryPath(data) && WriteFileAtomic(data + "/Users.txt", "x"); }));
    struct stat st {};
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWGRP, 0u);
    EXPECT_EQ(st.st_mode & 077, 0u) << "a per-user folder is made private";
    ASSERT_EQ(stat((data + "/Users.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

} // namespace
} // namespace wd
