// A real timer counts a drawing on a file server mounted with sshfs; the server stops answering
// for 20 s (its processes stopped), or the share is unmounted for 20 s, and the drawing's window
// closes meanwhile, so its store is written while the share is out: no counted second is lost (the store and
// the pending file hold what was in front), the user is told once that the share cannot be reached, and told
// again when the kept time has been written. Needs root, sshd, sshfs and /dev/fuse; skipped where they are
// missing, never under CI=true.
#include "desktop/stored_totals.h"
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "timer/store/sync.h"

#include "support/sshfs_share.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/mount.h>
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

constexpr const char *kCode = "Sh77-test";
constexpr const char *kWritten = "has been written";

enum class Outage { Hang, Unmount };

size_t Count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class ShareOutage : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = test::SshfsShareMissing(); !missing.empty()) {
            if (test::ShareTestsMustRun())
                FAIL() << "CI must run the share outage test: " << missing;
            GTEST_SKIP() << missing;
        }
        team_ = std::make_unique<test::TeamAccounts>("wsh" + std::to_string(getpid()),
                                                     std::vector<std::string>{"A"});
        ASSERT_EQ(team_->Error(), "");
        root_ = test::MakeServedTeamFolder("wdhang", team_->Group());
        ASSERT_NE(root_, "");
        const test::TeamAccounts::Account &user = team_->Accounts()[0];
        const std::string served = Served();
        test::WriteTextFile(served + "/team/plan.dwg", "a drawing");
        ASSERT_EQ(chmod((served + "/team/plan.dwg").c_str(), 0664), 0);
        for (const char *sub : {"bin/Configure", "tools", "home", "run"})
            fs::create_directories(root_ + "/" + sub);
        for (const char *sub : {"home", "run"}) {
            ASSERT_EQ(chown((root_ + "/" + sub).c_str(), user.uid, team_->Group()), 0);
            ASSERT_EQ(chmod((root_ + "/" + sub).c_str(), 0700), 0);
        }
        timerExe_ = test::CopyExecutable(test::BinFolder() + "/Wendrake", root_ + "/bin", "Wendrake");
        acadExe_ = test::CopyExecutable(test::BinFolder() + "/wd_window", root_ + "/tools", "acad.exe");
        ASSERT_FALSE(timerExe_.empty() || acadExe_.empty());
        for (const std::string &exe : {timerExe_, acadExe_})
            ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
        share_ = std::make_unique<test::SshfsShare>(served);
        ASSERT_EQ(share_->Error(), "");
        // reconnect: an outage longer than the client's keep-alive ends the connection.
        ASSERT_TRUE(share_->Mount(user, team_->Group(), Mount(), "reconnect")) << share_->Error();
        test::WriteTextFile(root_ + "/bin/Configure/Wendrake.ini",
                            "[Install]\r\nCommonFileLocation=" + Mount() + "/team\r\nPrivacyCode=" + kCode +
                                "\r\nInstall_Update=0\r\n[Timers]\r\nTaskPrompt=0\r\n[Applications]\r\n"
                                "acad.exe=1\r\n[FileExtensions]\r\n*.dwg=1\r\n");
        ASSERT_EQ(chmod((root_ + "/bin/Configure/Wendrake.ini").c_str(), 0644), 0);
    }

    void TearDown() override {
        share_.reset(); // unmounted before its accounts go
        team_.reset();
        test::RemoveServedTeamFolder(root_);
    }

    std::string Served() const { return root_ + "/served"; }
    std::string Mount() const { return root_ + "/ws"; }
    std::string Drawing() const { return Mount() + "/team/plan.dwg"; }
    std::string Data() const { return root_ + "/home/data/Ostra/Wendrake"; }
    std::string Log() const { return ReadFileBytes(Data() + "/WendrakeError.log").value_or(""); }

    std::vector<std::string> AsUser(std::vector<std::string> argv) const {
        const test::TeamAccounts::Account &u = team_->Accounts()[0];
        std::vector<std::string> all = {
            "/usr/bin/setpriv", "--reuid", std::to_string(u.uid), "--regid", std::to_string(team_->Group()),
            "--init-groups"};
        all.insert(all.end(), argv.begin(), argv.end());
        return all;
    }
    std::map<std::string, std::string> UserEnv() const {
        const std::string home = root_ + "/home";
        return {{"HOME", home},
                {"XDG_DATA_HOME", home + "/data"},
                {"XDG_CONFIG_HOME", home + "/config"},
                {"XDG_RUNTIME_DIR", root_ + "/run"},
                {"TMPDIR", home},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus"},
                {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home + "/no-bus"}};
    }

    // The drawing's window on the display, then the timer, which counts the drawing from now on.
    void StartCounting(XvfbFixture &display, ChildProcess &window, ChildProcess &timer) const {
        ASSERT_TRUE(display.Ok()) << display.Error();
        ASSERT_TRUE(
            display.Launch(window, AsUser({acadExe_, "AutoCAD 2024 - [" + Drawing() + "]"}), UserEnv()))
            << window.Error();
        auto ready = window.ReadLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
        ASSERT_TRUE(display.Launch(timer, AsUser({timerExe_, "+e"}), UserEnv())) << timer.Error();
        ASSERT_TRUE(WaitUntil([&] { return Log().find("<<< Assigning Doc Main Loc") != std::string::npos; },
                              30s, 100ms))
            << Log();
    }

    // The user quits the timer ("q"), which ends cleanly.
    void Quit(XvfbFixture &display, ChildProcess &timer) const {
        ChildProcess quit;
        ASSERT_TRUE(display.Launch(quit, AsUser({timerExe_, "q"}), UserEnv()));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        auto status = timer.Wait(30s);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    // Told once that the team's folder cannot be reached, then once that its time was written.
    void ExpectToldOnce(const std::string &log) const {
        const std::string reached = "The shared folder " + Mount() + "/team cannot be reached";
        EXPECT_EQ(Count(log, "cannot be reached;"), 1u) << log;
        EXPECT_EQ(Count(log, reached), 1u) << log;
        EXPECT_EQ(Count(log, kWritten), 1u) << log;
        EXPECT_LT(log.find(reached), log.find(kWritten)) << log;
    }

    // The seconds the pending file keeps for the drawing (copies of a running timer included).
    int64_t PendingSeconds() const {
        int64_t seconds = 0;
        for (const PendingEntry &e :
             ParsePendingFile(ReadFileBytes(Data() + "/PendingTime.dat").value_or("")))
            if (e.DocPath == Drawing() && e.Owner.empty())
                seconds += e.Delta.ElapsedSeconds;
        return seconds;
    }

    std::string root_, timerExe_, acadExe_;
    std::unique_ptr<test::TeamAccounts> team_;
    std::unique_ptr<test::SshfsShare> share_;
};

class ShareOutageDesktopTest : public ShareOutage, public testing::WithParamInterface<Outage> {};

TEST_P(ShareOutageDesktopTest, NoCountedSecondIsLostAndTheUserIsToldOnce) {
    const Outage outage = GetParam();
    XvfbFixture display;
    ChildProcess window, timer;
    ASSERT_NO_FATAL_FAILURE(StartCounting(display, window, timer));
    const auto counted = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(6s);
    if (outage == Outage::Hang)
        share_->Hang(true);
    else
        ASSERT_EQ(umount2(Mount().c_str(), MNT_DETACH), 0);
    // The drawing's window closes while the share is out: its store is written then.
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(window.WriteLine("quit"));
    const auto inFront = std::chrono::steady_clock::now() - counted;
    std::this_thread::sleep_for(18s);
    if (outage == Outage::Hang)
        share_->Hang(false);
    else
        ASSERT_TRUE(share_->Mount(team_->Accounts()[0], team_->Group(), Mount(), "reconnect"))
            << share_->Error();
    EXPECT_TRUE(WaitUntil([&] { return Log().find(kWritten) != std::string::npos; }, 40s, 200ms)) << Log();
    // On the screen while it was out.
    EXPECT_NE(display.FirstLine({"xdotool", "search", "--name", "^Wendrake Alert$"}), "");
    ASSERT_NO_FATAL_FAILURE(Quit(display, timer));

    const std::string log = Log();
    ExpectToldOnce(log);
    const auto totals =
        test::StoredUserTotals(Served() + "/team/plan.dwg", team_->Accounts()[0].fullName, kCode);
    const int64_t stored = totals ? totals->ElapsedSeconds : 0;
    const int64_t pending = PendingSeconds();
    const double front = std::chrono::duration<double>(inFront).count();
    std::fprintf(stderr, "in front %.1f s, stored %lld s, pending %lld s\n", front,
                 static_cast<long long>(stored), static_cast<long long>(pending));
    EXPECT_NEAR(static_cast<double>(stored + pending), front, 2.5) << log;
    EXPECT_EQ(pending, 0) << "the kept time was written when the share came back";
}

// The user quits while the server does not answer: the timer's save is over within a few seconds,
// and what it counted waits in the pending file (the process itself ends once the kernel lets its
// calls stuck on the mount go: here when the server goes on). The stuck write, going on then,
// adds nothing: the time is in the store or the pending file once.
TEST_F(ShareOutage, QuittingWhileTheServerHangsEndsSoonAndKeepsTheTime) {
    XvfbFixture display;
    ChildProcess window, timer;
    ASSERT_NO_FATAL_FAILURE(StartCounting(display, window, timer));
    const auto counted = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);
    share_->Hang(true);
    std::this_thread::sleep_for(4s);
    const double front = std::chrono::duration<double>(std::chrono::steady_clock::now() - counted).count();
    ChildProcess quit;
    ASSERT_TRUE(display.Launch(quit, AsUser({timerExe_, "q"}), UserEnv()));
    const auto quitAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return Log().find("ShutDown - Data Write Completed") != std::string::npos; },
                          20s, 100ms))
        << "the save waits for the server\n"
        << Log();
    const double quitting = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitAt).count();
    share_->Hang(false);
    auto status = timer.Wait(60s);
    ASSERT_TRUE(status.has_value()) << Log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const auto totals =
        test::StoredUserTotals(Served() + "/team/plan.dwg", team_->Accounts()[0].fullName, kCode);
    const int64_t stored = totals ? totals->ElapsedSeconds : 0;
    const int64_t pending = PendingSeconds();
    std::fprintf(stderr, "in front %.1f s, stored %lld s, pending %lld s, the save took %.1f s\n", front,
                 static_cast<long long>(stored), static_cast<long long>(pending), quitting);
    EXPECT_NEAR(static_cast<double>(stored + pending), front, 2.5) << Log();
}

// A drawing on the share, in a folder of its own, comes to the front for the first time while the server does
// not answer, stays there 12 s and is closed before the share answers again: the timer cannot look at its
// file, so it charges the drawing its title names, keeps the time pending and writes it once the
// share is back. Its seconds reach its store (a tick held up by the share would have lost them, or
// given them to the first drawing), the first drawing's seconds around it reach its own, and the
// user is told once.
TEST_F(ShareOutage, ADrawingFirstSeenWhileTheServerHangsKeepsItsSeconds) {
    // In a folder of its own, which the timer has not looked at yet.
    const std::string folder = "team/north";
    const std::string other = Mount() + "/" + folder + "/other.dwg";
    ASSERT_TRUE(fs::create_directory(Served() + "/" + folder));
    ASSERT_EQ(chown((Served() + "/" + folder).c_str(), 0, team_->Group()), 0);
    ASSERT_EQ(chmod((Served() + "/" + folder).c_str(), 02775), 0);
    test::WriteTextFile(Served() + "/" + folder + "/other.dwg", "another drawing");
    ASSERT_EQ(chmod((Served() + "/" + folder + "/other.dwg").c_str(), 0664), 0);
    XvfbFixture display;
    ChildProcess window, second, timer;
    ASSERT_NO_FATAL_FAILURE(StartCounting(display, window, timer));
    const auto counted = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);
    share_->Hang(true);
    const auto hung = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(display.Launch(second, AsUser({acadExe_, "AutoCAD 2024 - [" + other + "]"}), UserEnv()))
        << second.Error();
    auto ready = second.ReadLine(10s);
    ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
    ASSERT_TRUE(second.WriteLine("front"));
    auto said = second.ReadLine(10s);
    ASSERT_TRUE(said && *said == "front");
    const auto secondAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(12s);
    ASSERT_TRUE(second.WriteLine("quit"));
    const auto secondGone = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.Wait(10s).has_value());
    // The user takes up the first drawing again.
    ASSERT_TRUE(window.WriteLine("front"));
    said = window.ReadLine(10s);
    ASSERT_TRUE(said && *said == "front");
    std::this_thread::sleep_until(hung + 20s);
    share_->Hang(false);
    EXPECT_TRUE(WaitUntil([&] { return Log().find(kWritten) != std::string::npos; }, 40s, 200ms)) << Log();
    const auto quitAt = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Quit(display, timer));

    const std::string log = Log();
    ExpectToldOnce(log); // the common folder stands for its subfolders
    const std::string name = team_->Accounts()[0].fullName;
    const auto otherTotals = test::StoredUserTotals(Served() + "/" + folder + "/other.dwg", name, kCode);
    const auto planTotals = test::StoredUserTotals(Served() + "/team/plan.dwg", name, kCode);
    const double otherFront = std::chrono::duration<double>(secondGone - secondAt).count();
    const double planFront = std::chrono::duration<double>(quitAt - counted).count() - otherFront;
    const int64_t otherStored = otherTotals ? otherTotals->ElapsedSeconds : 0;
    const int64_t planStored = planTotals ? planTotals->ElapsedSeconds : 0;
    std::fprintf(stderr, "second drawing in front %.1f s, stored %lld s; first %.1f s, stored %lld s\n",
                 otherFront, static_cast<long long>(otherStored), planFront,
                 static_cast<long long>(planStored));
    EXPECT_NEAR(static_cast<double>(otherStored), otherFront, 1.5) << log;
    EXPECT_NEAR(static_cast<double>(planStored), planFront, 2.5) << log;
    EXPECT_EQ(ParsePendingFile(ReadFileBytes(Data() + "/PendingTime.dat").value_or("")).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Share, ShareOutageDesktopTest, testing::Values(Outage::Hang, Outage::Unmount),
                         [](const testing::TestParamInfo<Outage> &info) {
                             return info.param == Outage::Hang ? std::string("Hangs")
                                                               : std::string("Unmounted");
                         });

} // namespace
} // namespace wd
