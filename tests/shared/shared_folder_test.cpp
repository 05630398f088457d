// Stores and shared files in folders that other people can write: links planted there, and a
// team of two users whose umask keeps new folders closed to the group.
#include "platform/file_utils.h"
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
        ASSERT_EQ(mkdir(Shared().c_str(), 0700), 0);
        ASSERT_EQ(chown(Shared().c_str(), 0, team_), 0);
        ASSERT_EQ(chmod(Shared().c_str(), 02775), 0);
        if (!ReachableByOthers(dir_.Path()))
            GTEST_SKIP() << "the temporary folder is closed to other users";
    }

    std::string Shared() const { return dir_.File("team"); }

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
        pid_t child = fork();
        if (child == 0) {
            gid_t groups[] = {team_};
            umask(022);
            if (setgroups(1, groups) != 0 || setgid(users_[user]) != 0 || setuid(users_[user]) != 0)
                _exit(2);
            _exit(work() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    test::TempDir dir_;
    gid_t team_ = 0;
    uid_t users_[2] = {};
};

TEST_F(TeamFolder, BothUsersWriteStoresAndRecordsWhoeverCameFirst) {
    std::string doc = Shared() + "/a.dwg";
    test::WriteTextFile(doc, "drawing");
    std::string common = Shared();
    for (int user : {0, 1, 0}) {
        std::string line = "user" + std::to_string(user) + "\r\n";
        EXPECT_TRUE(AsUser(user, [&] { return SidecarStreamStore(500ms).Update(doc, Append(line)); }))
            << "store, user " << user;
        for (const std::string &file :
             {RecordFilePath(common, RecordKind::Session), common + "/Analytics/AppAnalytics.dat"})
            EXPECT_TRUE(
                AsUser(user, [&] { return UpdateSucceeded(UpdateSharedFile(file, 500ms, Append(line))); }))
                << file << ", user " << user;
    }
    EXPECT_EQ(SidecarStreamStore().Read(doc), "user0\r\nuser1\r\nuser0\r\n");
    for (const char *folder : {".wendrake", "Session Log", "Analytics"}) {
        struct stat st {};
        ASSERT_EQ(stat((Shared() + "/" + folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 02775u) << folder;
        EXPECT_EQ(st.st_gid, team_) << folder;
    }
    struct stat lock {};
    ASSERT_EQ(stat((Shared() + "/.wendrake/a.dwg.Wendrake4.dat.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0664u);
}

TEST_F(TeamFolder, PerUserFoldersAreNeverWidened) {
    // A user's own data folder made inside the shared folder keeps the umask's mode.
    std::string data = Shared() + "/home/.local/share/Ostra/Wendrake";
    EXPECT_TRUE(
        AsUser(0, [&] { return ForceDirectoryPath(data) && WriteFileAtomic(data + "/Users.txt", "x"); }));
    struct stat st {};
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWGRP, 0u);
    ASSERT_EQ(stat((data + "/Users.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

} // namespace
} // namespace wd
