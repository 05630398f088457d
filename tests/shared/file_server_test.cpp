// Two workstations of a team on one file server, simulated on one machine: one folder served by a
// throw-away sshd, mounted with sshfs by two accounts at two places (two FUSE connections, so
// flock on one mount is never seen on the other). Both replace each other's record files and
// stores, and updating one file together loses no update. Needs root, sshd, sshfs and /dev/fuse;
// skipped where they are missing, never under CI=true.
#include "platform/files/locked_file.h"
#include "platform/text/text.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "shared/stream_store.h"

#include "support/lock_contention.h"
#include "support/sshfs_share.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileServer : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::SshfsShareMissing();
        if (!missing.empty()) {
            if (test::ShareTestsMustRun())
                FAIL() << "CI must run the file server test: " << missing;
            GTEST_SKIP() << missing;
        }
        team_ = std::make_unique<test::TeamAccounts>("wfs" + std::to_string(getpid()),
                                                     std::vector<std::string>{"A", "B"});
        ASSERT_EQ(team_->Error(), "");
        root_ = test::MakeServedTeamFolder("wdserver", team_->Group());
        ASSERT_NE(root_, "");
        const std::string served = root_ + "/served";
        test::WriteTextFile(served + "/team/a.dwg", "a drawing");
        ASSERT_EQ(chmod((served + "/team/a.dwg").c_str(), 0664), 0);
        share_ = std::make_unique<test::SshfsShare>(served);
        ASSERT_EQ(share_->Error(), "");
        for (size_t i = 0; i < 2; ++i)
            ASSERT_TRUE(
                share_->Mount(team_->Accounts()[i], team_->Group(), Mount(i), i == 1 ? "cache=no" : ""))
                << share_->Error();
    }

    void TearDown() override {
        share_.reset();
        team_.reset();
        test::RemoveServedTeamFolder(root_);
    }

    // The team's folder as workstation i mounts it.
    std::string Mount(size_t i) const { return root_ + "/ws" + std::to_string(i); }
    std::string Team(size_t i) const { return Mount(i) + "/team"; }

    // Runs work as the account of workstation i in a child process; true when it returned true.
    bool AsUser(size_t i, const std::function<bool()> &work) const {
        return test::RunAsUser(team_->Accounts()[i].uid, team_->Group(), team_->Group(), 022, work);
    }

    std::string root_;
    std::unique_ptr<test::TeamAccounts> team_;
    std::unique_ptr<test::SshfsShare> share_;
};

FileChange Append(std::string text) {
    return [text](const std::optional<std::string> &current) -> std::optional<std::string> {
        return current.value_or("") + text;
    };
}

// Before, the second account's write of a file the first had made failed every time over sshfs:
// giving the new file to the old owner is refused there with EACCES, which was taken for a
// failure; the session record stayed pending for good.
TEST_F(FileServer, EachWorkstationReplacesTheFilesTheOtherMade) {
    for (size_t i : {0, 1, 0, 1}) {
        const std::string line = "ws" + std::to_string(i) + "\r\n";
        EXPECT_TRUE(AsUser(i,
                           [&] {
                               return UpdateSharedFile(RecordFilePath(Team(i), RecordKind::Session), 2s,
                                                       Append(line)) == UpdateResult::Written;
                           }))
            << "Sessions.dat by workstation " << i;
        EXPECT_TRUE(
            AsUser(i, [&] { return SidecarStreamStore(2s).Update(Team(i) + "/a.dwg", Append(line)); }))
            << "store by workstation " << i;
    }
    EXPECT_EQ(test::ReadTextFile(RecordFilePath(root_ + "/served/team", RecordKind::Session)),
              "ws0\r\nws1\r\nws0\r\nws1\r\n");
}

TEST_F(FileServer, TwoWorkstationsUpdatingOneFileTogetherLoseNoUpdate) {
    constexpr int kRounds = 40;
    // A marker made on the server: a second holder inside the lock at the same time could not make it.
    EXPECT_TRUE(test::InProcesses(2, [&](int i) {
        const size_t at = static_cast<size_t>(i);
        return AsUser(at,
                      [&] {
                          return test::CountUnderLock(Team(at) + "/Activity.dat", Team(at) + "/inside",
                                                      kRounds, 20s);
                      })
                   ? 0
                   : 1;
    }));
    EXPECT_EQ(test::ReadTextFile(root_ + "/served/team/Activity.dat"), std::to_string(2 * kRounds));
    // No lock file, break file or temporary stays; nor a lock file that sshfs hid
    // (".fuse_hidden…") because it was removed while open.
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(root_ + "/served/team"))
        if (e.path().filename() != "Activity.dat" && e.path().filename() != "a.dwg")
            left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>());
}

} // namespace
} // namespace wd
