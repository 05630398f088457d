// Two Unix users, each with a real timer on a display of its own, work on one drawing: in the
// team's shared folder (2775 root:team), or in a folder everyone may write that belongs to the
// first user and that user's own group (0777), under the default umask 022 and under a private
// 077. Whoever's timer makes the drawing's .wendrake folder first, both users' seconds reach the
// store. In a folder the second user may not write (0755), that user's timer says so on the
// screen. Needs root, to create the accounts; skipped elsewhere.
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "shared/common_state.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/fake_clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;
using test::XvfbFixture;
namespace fs = std::filesystem;

// Runs a command and waits; true when it exits 0.
bool RunCommand(const std::vector<std::string> &argv) {
    ChildProcess child;
    if (!child.Start(argv))
        return false;
    auto status = child.Wait(30s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

struct TeamUser {
    std::string login, fullName;
    uid_t uid = 0;
};

// Where the drawing lies: the team's folder, the first user's folder everyone may write, or the
// first user's folder only that user may write.
enum class Folder { Team, Open, Own };

struct Case {
    mode_t umask;
    Folder folder;
};

class TeamFolderDesktopTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (geteuid() != 0 || !fs::exists("/usr/sbin/useradd") || !fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "needs root, useradd and setpriv to act as two users";
        const std::string tag = "wdt" + std::to_string(getpid());
        group_ = tag + "g";
        ASSERT_TRUE(RunCommand({"/usr/sbin/groupadd", group_}));
        const group *g = getgrnam(group_.c_str());
        ASSERT_NE(g, nullptr);
        gid_ = g->gr_gid;
        ownGroup_ = tag + "a"; // the first user's own group, for the first user's folders
        ASSERT_TRUE(RunCommand({"/usr/sbin/groupadd", ownGroup_}));
        g = getgrnam(ownGroup_.c_str());
        ASSERT_NE(g, nullptr);
        ownGid_ = g->gr_gid;
        for (const char *who : {"Ann", "Bob"}) {
            TeamUser u{tag + who[0], std::string(who) + " Team" + tag, 0};
            ASSERT_TRUE(RunCommand({"/usr/sbin/useradd", "-M", "-N", "-g", group_, "-c", u.fullName, "-s",
                                    "/usr/sbin/nologin", u.login}));
            const passwd *p = getpwnam(u.login.c_str());
            ASSERT_NE(p, nullptr);
            u.uid = p->pw_uid;
            users_.push_back(u);
        }
        // A folder every user can reach; the per-user folders inside it are each user's own.
        char pattern[] = "/tmp/wdteam.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        for (const char *sub : {"bin/Configure", "tools", "team", "drawings"})
            fs::create_directories(root_ + "/" + sub);
        ASSERT_EQ(chown(Team().c_str(), 0, gid_), 0);
        ASSERT_EQ(chmod(Team().c_str(), 02775), 0);
        for (const TeamUser &u : users_)
            for (const char *sub : {"home", "run"}) {
                const std::string dir = root_ + "/" + sub + "-" + u.login;
                fs::create_directories(dir);
                ASSERT_EQ(chown(dir.c_str(), u.uid, gid_), 0);
                ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
            }
        timerExe_ = test::CopyExecutable(test::BinFolder() + "/Wendrake", root_ + "/bin", "Wendrake");
        acadExe_ = test::CopyExecutable(test::BinFolder() + "/wd_window", root_ + "/tools", "acad.exe");
        ASSERT_FALSE(timerExe_.empty() || acadExe_.empty());
        for (const std::string &exe : {timerExe_, acadExe_})
            ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
        test::WriteTextFile(root_ + "/bin/Configure/Wendrake.ini",
                            "[Install]\r\nCommonFileLocation=" + Team() +
                                "\r\nPrivacyCode=Tm21-test\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nTaskPrompt=0\r\n[Applications]\r\nacad.exe=1\r\n[FileExtensions]"
                                "\r\n*.dwg=1\r\n");
        ASSERT_EQ(chmod((root_ + "/bin/Configure/Wendrake.ini").c_str(), 0644), 0);
        const Folder folder = GetParam().folder;
        const std::string drawings = folder == Folder::Team ? Team() : root_ + "/drawings";
        if (folder != Folder::Team) {
            ASSERT_EQ(chown(drawings.c_str(), users_[0].uid, ownGid_), 0);
            ASSERT_EQ(chmod(drawings.c_str(), folder == Folder::Open ? 0777 : 0755), 0);
        }
        drawing_ = drawings + "/Site Plan.dwg";
        test::WriteTextFile(drawing_, "a drawing");
        ASSERT_EQ(chmod(drawing_.c_str(), 0664), 0);
        oldMask_ = umask(022); // Debian's default: what a new folder gets unless the program widens it
    }

    void TearDown() override {
        umask(oldMask_);
        for (const TeamUser &u : users_)
            RunCommand({"/usr/sbin/userdel", u.login});
        for (const std::string &g : {group_, ownGroup_})
            if (!g.empty())
                RunCommand({"/usr/sbin/groupdel", g});
        if (!root_.empty()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

    std::string Team() const { return root_ + "/team"; }
    std::string Log(const TeamUser &u) const {
        auto text = ReadFileBytes(root_ + "/home-" + u.login + "/data/Ostra/Wendrake/WendrakeError.log");
        return text ? *text : std::string();
    }

    // argv run as the user, with only the team as a further group; where the drawings lie in the
    // first user's folder, that user's own group comes first.
    std::vector<std::string> AsUser(const TeamUser &u, std::vector<std::string> argv) const {
        const bool own = GetParam().folder != Folder::Team && &u == &users_[0];
        const std::string groups =
            own ? std::to_string(ownGid_) + "," + std::to_string(gid_) : std::to_string(gid_);
        std::vector<std::string> all = {"/usr/bin/setpriv",
                                        "--reuid",
                                        std::to_string(u.uid),
                                        "--regid",
                                        std::to_string(own ? ownGid_ : gid_),
                                        "--groups",
                                        groups};
        all.insert(all.end(), argv.begin(), argv.end());
        return all;
    }
    std::map<std::string, std::string> UserEnv(const TeamUser &u) const {
        const std::string home = root_ + "/home-" + u.login;
        return {{"HOME", home},
                {"XDG_DATA_HOME", home + "/data"},
                {"XDG_CONFIG_HOME", home + "/config"},
                {"XDG_RUNTIME_DIR", root_ + "/run-" + u.login},
                {"TMPDIR", home},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus"},
                {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home + "/no-bus"}};
    }

    std::string root_, group_, ownGroup_, timerExe_, acadExe_, drawing_;
    gid_t gid_ = 0, ownGid_ = 0;
    mode_t oldMask_ = 022;
    std::vector<TeamUser> users_;
};

TEST_P(TeamFolderDesktopTest, BothUsersSecondsReachTheSharedStore) {
    umask(GetParam().umask); // the timers' umask
    const Folder folder = GetParam().folder;
    XvfbFixture displays[2];
    ChildProcess windows[2], timers[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(displays[i].Ok()) << displays[i].Error();
        const TeamUser &u = users_[static_cast<size_t>(i)];
        ASSERT_TRUE(displays[i].Launch(windows[i], AsUser(u, {acadExe_, "AutoCAD 2024 - [" + drawing_ + "]"}),
                                       UserEnv(u)))
            << windows[i].Error();
        auto ready = windows[i].ReadLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0);
    }
    for (int i = 0; i < 2; ++i) {
        const TeamUser &u = users_[static_cast<size_t>(i)];
        ASSERT_TRUE(displays[i].Launch(timers[i], AsUser(u, {timerExe_, "+e"}), UserEnv(u)))
            << timers[i].Error();
    }
    for (const TeamUser &u : users_)
        ASSERT_TRUE(WaitUntil([&] { return Log(u).find("<<< Assigning Doc Main Loc") != std::string::npos; },
                              30s, 100ms))
            << u.login << ": " << Log(u);
    std::this_thread::sleep_for(6s);
    // The second user's timer says on the screen, once, that it cannot write the store where the
    // folder refuses it (its time waits in the pending file).
    auto notices = [&](int i) {
        return displays[i].FirstLine({"xdotool", "search", "--name", "^Wendrake Alert$"});
    };
    if (folder == Folder::Own)
        EXPECT_TRUE(WaitUntil([&] { return !notices(1).empty(); }, 20s, 500ms)) << Log(users_[1]);
    else
        EXPECT_EQ(notices(1), "");
    EXPECT_EQ(notices(0), "");
    // One after the other: the first user's timer makes the .wendrake folder, the second writes
    // into it.
    for (int i = 0; i < 2; ++i) {
        ChildProcess quit;
        const TeamUser &u = users_[static_cast<size_t>(i)];
        ASSERT_TRUE(displays[i].Launch(quit, AsUser(u, {timerExe_, "q"}), UserEnv(u)));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        auto status = timers[i].Wait(20s);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    FakeClock clock(SystemClock().Now());
    CommonState common(ProgramKind::Viewer, clock);
    common.settings.PrivacyCode = "Tm21-test";
    common.settings.LinePrefix = "Tm21-testWD4_";
    common.CurrentUser = users_[0].fullName;
    DocCache cache;
    SidecarStreamStore store;
    ASSERT_TRUE(ReadProps(common, store, cache, drawing_));
    for (const TeamUser &u : users_) {
        const TUserData *found = nullptr;
        for (const TUserData &d : cache.AllDocsArray.back().Users)
            found = d.Name == u.fullName ? &d : found;
        if (folder == Folder::Own && &u == &users_[1]) {
            EXPECT_EQ(found, nullptr) << "the folder refuses " << u.fullName;
            continue;
        }
        ASSERT_NE(found, nullptr) << u.fullName << " has no time in the shared store\n" << Log(u);
        EXPECT_GE(found->ElapsedSeconds, 3) << u.fullName;
    }
    // What the timers made in the drawings' folder stays open to whoever may write the folder.
    const std::string drawings = ExtractFileDir(drawing_);
    const mode_t open = folder == Folder::Team ? 02070 : folder == Folder::Open ? 02777 : 0;
    const gid_t group = folder == Folder::Team ? gid_ : ownGid_;
    for (const std::string &made :
         {drawings + "/.wendrake", Team() + "/Session Log", Team() + "/Analytics"}) {
        struct stat st {};
        if (stat(made.c_str(), &st) != 0)
            continue;
        const bool inDrawings = made.rfind(drawings + "/", 0) == 0;
        EXPECT_EQ(st.st_mode & (inDrawings ? open : 02070), inDrawings ? open : 02070) << made;
        EXPECT_EQ(st.st_gid, inDrawings ? group : gid_) << made;
    }
    for (const std::string &top : {Team(), drawings})
        for (const auto &entry : fs::recursive_directory_iterator(top)) {
            struct stat st {};
            ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
            const mode_t shared = folder == Folder::Open && top == drawings ? 0666 : top == Team() ? 0660 : 0;
            if (S_ISREG(st.st_mode) && entry.path() != drawing_) {
                EXPECT_EQ(st.st_mode & shared, shared) << entry.path();
            }
            EXPECT_NE(entry.path().extension(), ".lock") << "a lock file stays behind";
        }
}

INSTANTIATE_TEST_SUITE_P(Umask, TeamFolderDesktopTest,
                         ::testing::Values(Case{022, Folder::Team}, Case{077, Folder::Team},
                                           Case{022, Folder::Open}, Case{077, Folder::Open},
                                           Case{022, Folder::Own}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             const char *folder = info.param.folder == Folder::Team   ? ""
                                                  : info.param.folder == Folder::Open ? "Open"
                                                                                      : "Own";
                             return std::string(folder) + (info.param.umask == 022 ? "Default" : "Private");
                         });

} // namespace
} // namespace wd
