// A window known only by its app id is given the one running process of this user its app id
// names; none or several give no process.
#include "platform/programs/app_ids.h"
#include "support/fake_desktop.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace wd {
namespace {

TEST(AppIds, TheOneProcessOfThisUserTheAppIdNamesIsTaken) {
    struct Running {
        uint32_t pid;
        const char *programId, *executableName;
        bool otherUser;
    };
    struct Case {
        const char *appId;
        std::vector<Running> running;
        uint32_t pid;
        size_t candidates;
    };
    const Running librecad{30, "librecad.exe", "librecad.exe", false};
    const Running freecad{31, "freecad.exe", "freecad-python3.exe", false};
    const Running foot{40, "foot.exe", "foot.exe", false};
    const Running otherFoot{41, "foot.exe", "foot.exe", false};
    const Running othersFoot{42, "foot.exe", "foot.exe", true};
    const Running acad{50, "acad.exe", "acad.exe", false};
    const Case cases[] = {
        {"librecad", {foot, librecad}, 30, 1},
        {"org.librecad.librecad", {librecad, foot}, 30, 1}, // reverse DNS: its last part
        {"LibreCAD", {librecad}, 30, 1},                    // ignoring case
        {"org.freecad.FreeCAD", {freecad}, 31, 1},          // the command's id
        {"freecad-python3", {freecad}, 31, 1},              // the executable's id
        {"acad", {acad}, 50, 1},                            // ".exe" is not part of the name
        {"acad.exe", {acad}, 50, 1},
        {"foot", {foot, othersFoot}, 40, 1}, // another user's process is not this user's window
        {"foot", {foot, otherFoot}, 0, 2},   // several: which one is not known
        {"foot", {othersFoot}, 0, 0},
        {"terminal", {foot, librecad}, 0, 0},
        {"cad", {acad}, 0, 0},                 // no part of a name
        {"librecad.helper", {librecad}, 0, 0}, // the last part decides
        {"org.librecad", {librecad}, 30, 1},
        {"", {librecad}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.appId);
        FakeProcessSource processes;
        for (const Running &r : c.running) {
            if (r.otherUser) {
                processes.AddOtherUsers(r.pid, r.programId);
            } else {
                processes.Add(r.pid, r.programId, r.executableName);
            }
        }
        const AppIdMatch match = MatchAppId(c.appId, processes.Processes(), processes);
        EXPECT_EQ(match.Pid, c.pid);
        EXPECT_EQ(match.Candidates.size(), c.candidates);
    }
}

TEST(AppIds, TheNoteSaysWhyNoProcessWasTaken) {
    const std::string none = AppIdMatchNote("terminal", AppIdMatch{});
    EXPECT_NE(none.find("\"terminal\" names none of this user's running programs"), std::string::npos)
        << none;
    const std::string several = AppIdMatchNote("foot", AppIdMatch{0, {40, 41}});
    EXPECT_NE(several.find("\"foot\" names several running programs (processes 40, 41)"), std::string::npos)
        << several;
    EXPECT_NE(several.find("not monitored"), std::string::npos) << several;
    EXPECT_NE(AppIdMatchNote("", AppIdMatch{}).find("without an app id"), std::string::npos);
}

// The owner of a process's folder is the user it runs as.
TEST(AppIds, TheProcessFolderTellsTheUser) {
    ProcProcessSource proc;
    EXPECT_TRUE(proc.RunsAsThisUser(static_cast<uint32_t>(getpid())));
    test::TempDir root;
    ASSERT_EQ(mkdir(root.File("123").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(root.File("124").c_str(), 0700), 0);
    const bool asRoot = geteuid() == 0; // only root can give a folder away
    if (asRoot) {
        ASSERT_EQ(chown(root.File("124").c_str(), 65534, 65534), 0);
    }
    ProcProcessSource tree(root.Path());
    EXPECT_TRUE(tree.RunsAsThisUser(123));
    EXPECT_EQ(tree.RunsAsThisUser(124), !asRoot);
    EXPECT_FALSE(tree.RunsAsThisUser(125)) << "no such process";
}

} // namespace
} // namespace wd
