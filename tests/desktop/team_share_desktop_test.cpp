// Two workstations of a team on one file server, simulated on one machine: a folder served by a
// throw-away sshd holds the drawings and the installation's common folder; each workstation mounts
// it with sshfs as its own account, in a mount namespace of its own and over the served folder's
// own path (so both show the same paths and neither sees the other's mount), and runs the real
// timer on a display of its own. Both users work on the same two drawings, switching together,
// then end their timers with q together: each user's seconds reach both stores, both sessions
// reach Sessions.dat, nothing stays pending and no writer's file stays on the share. Needs root,
// sshd, sshfs and /dev/fuse; skipped where they are missing, never under CI=true.
#include "desktop/stored_totals.h"
#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/time/clock.h"
#include "shared/analytics_lines.h"
#include "shared/records.h"
#include "support/sshfs_share.h"
#include "support/test_support.h"
#include "timer/store/sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;
using test::XvfbFixture;
using Clock = std::chrono::steady_clock;

constexpr const char *kCode = "Tn43-test";
constexpr size_t kUsers = 2, kDrawings = 2;
constexpr size_t kPhases = 3; // the drawings in front in turn, both users together
constexpr auto kPhase = std::chrono::seconds(10);

struct MountCase {
    const char *name;
    const char *options; // sshfs's -o values on both workstations
};

void PrintTo(const MountCase &c, std::ostream *os) {
    *os << c.name;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class TeamShareDesktopTest : public ::testing::TestWithParam<MountCase> {
protected:
    void SetUp() override {
        const std::string missing = test::SshfsShareMissing(true);
        if (!missing.empty()) {
            if (test::ShareTestsMustRun())
                FAIL() << "CI must run the team share test: " << missing;
            GTEST_SKIP() << missing;
        }
        char pattern[] = "/tmp/wdshare.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        team_ = std::make_unique<test::TeamAccounts>("wsh" + std::to_string(getpid()),
                                                     std::vector<std::string>{"A", "B"});
        ASSERT_EQ(team_->Error(), "");
        // The server's folder: the team's group may write it and what is made in it.
        for (const std::string &f : {Share(), Share() + "/drawings", Common()}) {
            fs::create_directories(f);
            ASSERT_EQ(chown(f.c_str(), 0, team_->Group()), 0);
            ASSERT_EQ(chmod(f.c_str(), 02775), 0);
        }
        drawings_ = {Share() + "/drawings/North Plan.dwg", Share() + "/drawings/South Plan.dwg"};
        for (const std::string &d : drawings_) {
            test::WriteTextFile(d, "a drawing");
            ASSERT_EQ(chown(d.c_str(), 0, team_->Group()), 0);
            ASSERT_EQ(chmod(d.c_str(), 0664), 0);
        }
        // Each workstation's own installation of the programs, over the common folder on the share.
        for (size_t i = 0; i < kUsers; ++i) {
            const std::string bin = Local(i) + "/bin";
            fs::create_directories(bin + "/Configure");
            fs::create_directories(Local(i) + "/tools");
            timerExe_[i] = test::CopyExecutable(test::BinFolder() + "/Wendrake", bin, "Wendrake");
            acadExe_[i] =
                test::CopyExecutable(test::BinFolder() + "/wd_window", Local(i) + "/tools", "acad.exe");
            ASSERT_FALSE(timerExe_[i].empty() || acadExe_[i].empty());
            test::WriteTextFile(bin + "/Configure/Wendrake.ini",
                                "[Install]\r\nCommonFileLocation=" + Common() + "\r\nPrivacyCode=" + kCode +
                                    "\r\nInstall_Update=0\r\n[Timers]\r\nTaskPrompt=0\r\n"
                                    "[Applications]\r\nacad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
            for (const std::string &f : {Local(i), Local(i) + "/tools", bin, bin + "/Configure"})
                ASSERT_EQ(chmod(f.c_str(), 0755), 0);
            for (const std::string &f : {timerExe_[i], acadExe_[i]})
                ASSERT_EQ(chmod(f.c_str(), 0755), 0);
            ASSERT_EQ(chmod((bin + "/Configure/Wendrake.ini").c_str(), 0644), 0);
        }
        share_ = std::make_unique<test::SshfsShare>(Share());
        ASSERT_EQ(share_->Error(), "");
        for (size_t i = 0; i < kUsers; ++i) {
            spaces_[i] = std::make_unique<test::MountNamespace>();
            ASSERT_EQ(spaces_[i]->Error(), "");
            ASSERT_TRUE(share_->Mount(team_->Accounts()[i], team_->Group(), Share(), GetParam().options,
                                      spaces_[i].get()))
                << share_->Error();
        }
    }

    void TearDown() override {
        share_.reset(); // unmounts in the namespaces, so before them
        for (auto &space : spaces_)
            space.reset();
        team_.reset();
        if (!root_.empty()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

    std::string Share() const { return root_ + "/share"; }
    std::string Common() const { return Share() + "/common"; }
    std::string Local(size_t i) const { return root_ + "/ws" + std::to_string(i); }
    const test::TeamAccounts::Account &User(size_t i) const { return team_->Accounts()[i]; }

    // argv as workstation i's user, in its namespace.
    std::vector<std::string> OnWorkstation(size_t i, const std::vector<std::string> &argv) const {
        return spaces_[i]->Enter(test::AsUser(User(i).uid, argv));
    }

    std::string root_;
    std::unique_ptr<test::TeamAccounts> team_;
    std::array<std::unique_ptr<test::MountNamespace>, kUsers> spaces_;
    std::unique_ptr<test::SshfsShare> share_;
    std::array<std::string, kUsers> timerExe_, acadExe_;
    std::array<std::string, kDrawings> drawings_;
};

TEST_P(TeamShareDesktopTest, BothUsersSecondsInBothDrawingsReachTheShare) {
    std::array<std::unique_ptr<XvfbFixture>, kUsers> displays;
    for (size_t i = 0; i < kUsers; ++i) {
        XvfbFixture::Options options;
        options.session.user = User(i).uid;
        displays[i] = std::make_unique<XvfbFixture>(options);
        ASSERT_TRUE(displays[i]->Ok()) << displays[i]->Error();
    }
    auto dataFile = [&](size_t i, const std::string &name) {
        return displays[i]->Session().Env().at("XDG_DATA_HOME") + "/Ostra/Wendrake/" + name;
    };
    auto log = [&](size_t i) { return ReadFileBytes(dataFile(i, "WendrakeError.log")).value_or(""); };
    // Each display shows both drawings' windows, the first drawing's in front.
    std::array<std::array<ChildProcess, kDrawings>, kUsers> windows;
    auto front = [&](size_t d) {
        for (size_t i = 0; i < kUsers; ++i) {
            ASSERT_TRUE(windows[i][d].WriteLine("front"));
            auto said = windows[i][d].ReadLine(10s);
            ASSERT_TRUE(said && *said == "front") << User(i).login;
        }
    };
    for (size_t i = 0; i < kUsers; ++i)
        for (size_t d : {1, 0}) {
            ASSERT_TRUE(displays[i]->Launch(
                windows[i][d], OnWorkstation(i, {acadExe_[i], "AutoCAD 2024 - [" + drawings_[d] + "]"})))
                << windows[i][d].Error();
            auto ready = windows[i][d].ReadLine(10s);
            ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0) << User(i).login;
        }
    front(0);
    std::array<ChildProcess, kUsers> timers;
    const auto launched = Clock::now();
    const std::string weekAtStart = AnalyticsWeekKey(SystemClock().Now());
    for (size_t i = 0; i < kUsers; ++i)
        ASSERT_TRUE(displays[i]->Launch(timers[i], OnWorkstation(i, {timerExe_[i], "+e"})))
            << timers[i].Error();
    for (size_t i = 0; i < kUsers; ++i)
        ASSERT_TRUE(WaitUntil([&] { return log(i).find("<<< Assigning Doc Main Loc") != std::string::npos; },
                              30s, 100ms))
            << User(i).login << ": " << log(i);
    // Each timer sees the share through its own workstation's mount; this process sees the folder.
    auto sshfsAtShare = [&](const std::string &pid) {
        const std::string mounts = ReadFileBytes("/proc/" + pid + "/mountinfo").value_or("");
        const size_t at = mounts.find(" " + Share() + " ");
        return at != std::string::npos && mounts.find("fuse.sshfs", at) < mounts.find('\n', at);
    };
    for (size_t i = 0; i < kUsers; ++i)
        EXPECT_TRUE(sshfsAtShare(std::to_string(timers[i].Pid()))) << User(i).login;
    EXPECT_FALSE(sshfsAtShare("self"));
    const auto ready = Clock::now();
    // A key on each display every half second, so both users are at work all along.
    auto workFor = [&](std::chrono::milliseconds length) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            for (size_t i = 0; i < kUsers; ++i)
                displays[i]->FirstLine({"/usr/bin/xdotool", "key", "shift"});
            std::this_thread::sleep_for(500ms);
        }
    };
    // The first drawing, the second, the first again: what each was in front, at least.
    // (While the windows are switched, either may be in front.)
    std::array<double, kDrawings> least = {};
    double switching = 0;
    for (size_t phase = 0; phase < kPhases; ++phase) {
        const auto before = Clock::now();
        if (phase > 0)
            front(phase % kDrawings);
        const auto from = Clock::now();
        switching += Seconds(from - before);
        workFor(kPhase);
        least[phase % kDrawings] += Seconds(Clock::now() - from);
    }
    // Both end together, as a team leaving for the day.
    const auto ending = Clock::now();
    std::array<ChildProcess, kUsers> quits;
    for (size_t i = 0; i < kUsers; ++i)
        ASSERT_TRUE(displays[i]->Launch(quits[i], OnWorkstation(i, {timerExe_[i], "q"}))) << quits[i].Error();
    for (size_t i = 0; i < kUsers; ++i) {
        EXPECT_TRUE(quits[i].Wait(30s).has_value()) << User(i).login;
        auto status = timers[i].Wait(30s);
        ASSERT_TRUE(status.has_value()) << User(i).login << ": " << log(i);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << User(i).login;
    }
    const auto ended = Clock::now();

    // At most: the timers count from their start, and the last drawing's seconds while they end.
    std::array<double, kDrawings> most = least;
    for (double &m : most)
        m += switching;
    most[0] += Seconds(ready - launched);
    most[(kPhases - 1) % kDrawings] += Seconds(ended - ending);
    for (size_t i = 0; i < kUsers; ++i)
        for (size_t d = 0; d < kDrawings; ++d) {
            const std::optional<TUserData> totals =
                test::StoredUserTotals(drawings_[d], User(i).fullName, kCode);
            const int seconds = totals ? totals->ElapsedSeconds : 0;
            std::printf("team share, %s: %s %d s in %s for %.1f to %.1f s in front\n", GetParam().name,
                        User(i).login.c_str(), seconds, ExtractFileName(drawings_[d]).c_str(), least[d],
                        most[d]);
            EXPECT_TRUE(totals.has_value()) << User(i).fullName << " has no time in " << drawings_[d] << "\n"
                                            << log(i);
            // Ticks are dropped on a busy machine; losing one turn in front or counting it twice is not.
            EXPECT_GE(seconds, least[d] - std::max(3.0, least[d] * 0.4)) << User(i).login << "\n" << log(i);
            EXPECT_LE(seconds, most[d] + 3) << User(i).login << "\n" << log(i);
        }
    // Both sessions are recorded, once each.
    const StringList sessions =
        LoadRecordLines(RecordFilePath(Common(), RecordKind::Session), kCode, RecordKind::Session);
    for (size_t i = 0; i < kUsers; ++i) {
        int found = 0;
        for (int n = 0; n < sessions.Count(); ++n)
            found += sessions[n].rfind(User(i).fullName, 0) == 0 ? 1 : 0;
        EXPECT_EQ(found, 1) << User(i).fullName << "'s session record\n" << log(i);
    }
    // Both users' application analytics too: the drawing program in front all along.
    const StringList apps =
        LoadAnalyticsLines(AppAnalyticsPath(Common()), kCode, std::string(kCode) + "WD4_");
    for (size_t i = 0; i < kUsers; ++i) {
        std::optional<CountPair> acad;
        for (const std::string &week : {weekAtStart, AnalyticsWeekKey(SystemClock().Now())}) {
            const std::string key = AppLineKey(std::string(kCode) + "WD4_", User(i).fullName, week);
            for (int n = 0; n < apps.Count() && !acad; ++n)
                if (apps[n].rfind(key, 0) == 0)
                    acad = ParseCountPair("acad.exe", apps[n].substr(key.size()));
        }
        const int ticks = acad ? acad->ActiveTicks : 0;
        std::printf("team share, %s: %s acad.exe in front %d tenths of a second\n", GetParam().name,
                    User(i).login.c_str(), ticks);
        // About 300, ten a second; none when the user's analytics did not reach the share.
        EXPECT_GE(ticks, 100) << User(i).fullName << "'s application analytics\n" << log(i);
    }
    // Nothing waits on either workstation.
    for (size_t i = 0; i < kUsers; ++i) {
        EXPECT_TRUE(ParsePendingFile(ReadFileBytes(dataFile(i, "PendingTime.dat")).value_or("")).empty())
            << User(i).login << "\n"
            << log(i);
        EXPECT_EQ(ReadFileBytes(dataFile(i, "PendingRecords.dat")).value_or(""), "") << User(i).login;
    }
    // No lock, break, temporary or hidden file of a writer stays on the share.
    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(Share())) {
        const std::string name = entry.path().filename();
        if (entry.is_regular_file() && (name[0] == '.' || name.ends_with(".lock")))
            left.push_back(entry.path());
    }
    EXPECT_EQ(left, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Mounts, TeamShareDesktopTest,
                         ::testing::Values(MountCase{"Default", ""}, MountCase{"NoCache", "cache=no"},
                                           MountCase{"Reconnect", "reconnect"}),
                         [](const ::testing::TestParamInfo<MountCase> &info) { return info.param.name; });

} // namespace
} // namespace wd
