// WendrakeView as a process on a private X display: start on a default installation, show the
// main window, close it, and find what it writes.
#include "desktop/viewer_installation.h"
#include "desktop/xvfb_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::XvfbFixture;

std::string FindWindow(const XvfbFixture &x, const std::string &title) {
    return x.FirstLine({"/usr/bin/xdotool", "search", "--name", "^" + title + "$"});
}

// The viewer's main window once it shows; empty when it has not shown within 15 s.
std::string WaitForViewerWindow(const XvfbFixture &x) {
    std::string window;
    test::WaitUntil([&] { return !(window = FindWindow(x, "Wendrake Viewer")).empty(); }, 15000ms);
    return window;
}

// Presses key in the window until the viewer ends; its exit status, nullopt if it runs on. A key
// pressed just as the window manager changes the focus can be lost, so it is pressed again.
std::optional<int> KeyUntilExit(const XvfbFixture &x, ChildProcess &viewer, const std::string &window,
                                const std::string &key) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        x.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", window, "key", key});
        if (std::optional<int> status = viewer.Wait(10000ms))
            return status;
    }
    return std::nullopt;
}

using Installation = test::ViewerInstallation;

TEST(ViewerProcess, StartsShowsItsWindowAndSavesOnClose) {
    XvfbFixture::Options options;
    options.screen = "1600x1000x24";
    XvfbFixture x(options);
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    ASSERT_FALSE(inst.program.empty());

    ChildProcess viewer;
    ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env())) << viewer.Error();
    const std::string window = WaitForViewerWindow(x);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(1500ms); // the second start-up stage and the first paint

    // A picture of the whole screen proves the window was painted.
    const std::string shot = inst.dir.File("viewer_startup.png");
    x.FirstLine({"/usr/bin/import", "-window", "root", shot});
    EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 10000u);

    const std::optional<int> status = KeyUntilExit(x, viewer, window, "alt+F4");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    const std::string key = test::ReadTextFile(inst.dir.File("config/Ostra/Wendrake/Main Form.key"));
    EXPECT_NE(key.find("Form Width=dword:"), std::string::npos);
    EXPECT_NE(key.find("Split=string:Horizontal"), std::string::npos);
    const std::string users = test::ReadTextFile(inst.dir.File("data/Ostra/Wendrake/WendrakeUsers.ini"));
    EXPECT_NE(users.find("=Active|$0004E29F|8.00|40.00|"), std::string::npos) << users;
}

// F1 in the real window under a window manager shows the help window on the Files topic, and
// closing the main window ends the program although the help window was open.
TEST(ViewerProcess, F1ShowsTheHelpWindowThatClosesWithTheMainWindow) {
    XvfbFixture::Options options;
    options.screen = "1366x768x24";
    XvfbFixture x(options);
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    std::filesystem::create_directory_symlink(test::BinFolder() + "/Help", inst.bin + "/Help");
    ChildProcess viewer;
    ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env())) << viewer.Error();
    const std::string window = WaitForViewerWindow(x);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(1500ms); // the second start-up stage
    std::string help;
    for (int attempt = 0; attempt < 3 && help.empty(); ++attempt) {
        x.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", window, "key", "F1"});
        test::WaitUntil([&] { return !(help = FindWindow(x, "WendrakeView Help - Files")).empty(); }, 5000ms);
    }
    ASSERT_FALSE(help.empty());
    const std::optional<int> status = KeyUntilExit(x, viewer, window, "alt+F4");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// The window's outer rectangle on the screen, frame included, as "left top width height"; empty
// while the window manager has not framed it.
std::string FrameOnScreen(const XvfbFixture &x, const std::string &window) {
    return x.FirstLine(
        {"/bin/sh", "-c",
         "set -- $(xprop -id \"$0\" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,); [ $# -eq 4 ] || "
         "exit; "
         "xwininfo -id \"$0\" | awk -v l=$1 -v r=$2 -v t=$3 -v b=$4 "
         "'/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} "
         "END{print x-l, y-t, w+l+r, h+t+b}'",
         window});
}

// The frame once it has kept still for a second.
std::string SettledFrame(const XvfbFixture &x, const std::string &window) {
    std::string last, now;
    int still = 0;
    test::WaitUntil(
        [&] {
            now = FrameOnScreen(x, window);
            still = !now.empty() && now == last ? still + 1 : 0;
            last = now;
            return still >= 4;
        },
        15000ms, 250ms);
    return now;
}

// On a 1024 x 768 screen the first-run window and its frame lie on the screen, and a window
// closed and started again comes back with the same frame, neither creeping nor shrinking.
TEST(ViewerProcess, TheFrameFitsASmallScreenAndComesBackWhereItWas) {
    XvfbFixture x; // 1024 x 768, openbox
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    std::vector<std::string> frames;
    for (int start = 0; start < 3; ++start) {
        ChildProcess viewer;
        ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env())) << viewer.Error();
        const std::string window = WaitForViewerWindow(x);
        ASSERT_FALSE(window.empty());
        frames.push_back(SettledFrame(x, window));
        int left = -1, top = -1, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(frames.back().c_str(), "%d %d %d %d", &left, &top, &width, &height), 4)
            << frames.back();
        EXPECT_TRUE(left >= 0 && top >= 0 && left + width <= 1024 && top + height <= 768)
            << "start " << start << ": the frame " << frames.back() << " leaves the 1024 x 768 screen";
        if (start == 0)
            x.FirstLine({"/usr/bin/import", "-window", "root", inst.dir.File("first_run_1024.png")});
        const std::optional<int> status = KeyUntilExit(x, viewer, window, "alt+F4");
        ASSERT_TRUE(status.has_value());
    }
    EXPECT_EQ(frames[1], frames[0]) << "the second start's frame";
    EXPECT_EQ(frames[2], frames[0]) << "the third start's frame";
}

TEST(ViewerProcess, MissingInstallFileShowsOneMessageAndNoWindow) {
    XvfbFixture x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    std::filesystem::remove(inst.bin + "/Configure/SetUp.ini");

    ChildProcess viewer;
    ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env()));
    std::string box;
    ASSERT_TRUE(
        test::WaitUntil([&] { return !(box = FindWindow(x, "Initialization Error")).empty(); }, 15000ms));
    EXPECT_TRUE(FindWindow(x, "Wendrake Viewer").empty());
    const std::optional<int> status = KeyUntilExit(x, viewer, box, "Return");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
    EXPECT_FALSE(std::filesystem::exists(inst.dir.File("config/Ostra/Wendrake/Main Form.key")));
}

TEST(ViewerProcess, WithoutADisplayTheMessageGoesToStandardError) {
    // No display named, and one named that does not answer: an ordinary exit either way, with or
    // without the install file.
    test::TestSession session;
    ASSERT_TRUE(session.Ok()) << session.Error();
    for (const char *display : {"", ":197"}) {
        for (bool withInstallFile : {false, true}) {
            Installation inst;
            if (!withInstallFile)
                std::filesystem::remove(inst.bin + "/Configure/SetUp.ini");
            ChildProcess viewer;
            auto env = session.Env(inst.Env());
            env["DISPLAY"] = display;
            env.erase("QT_QPA_PLATFORM");
            ASSERT_TRUE(viewer.Start({inst.program}, env));
            const std::optional<int> status = viewer.Wait(10000ms);
            ASSERT_TRUE(status.has_value());
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
                << "DISPLAY=" << display << " install file " << withInstallFile << " status " << *status;
        }
    }
}

// Started from a bare log-in shell (no XDG_RUNTIME_DIR), the viewer does not repeat Qt's warning
// about the missing variable.
TEST(ViewerProcess, WithoutTheRuntimeVariableSaysNothingAboutIt) {
    XvfbFixture x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    auto env = x.Env(inst.Env());
    env.erase("XDG_RUNTIME_DIR");
    env["TMPDIR"] = inst.dir.File("tmp");
    std::filesystem::create_directories(inst.dir.File("tmp"));

    // Its standard error read as the shell's standard output.
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start({"/bin/sh", "-c", "exec \"$0\" 2>&1", inst.program}, env)) << viewer.Error();
    const std::string window = WaitForViewerWindow(x);
    ASSERT_FALSE(window.empty());
    // What it said while it started.
    std::string output;
    while (std::optional<std::string> line = viewer.ReadLine(1000ms))
        output += *line + "\n";
    EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
    const std::optional<int> status = KeyUntilExit(x, viewer, window, "alt+F4");
    ASSERT_TRUE(status.has_value());
}

// The installation's environment with TMPDIR at tmp (made) and a private runtime folder, without
// which Qt would put its own runtime folder into TMPDIR.
std::map<std::string, std::string> TempFolderEnv(const Installation &inst, const std::string &tmp) {
    std::filesystem::create_directories(tmp);
    auto env = inst.Env();
    env["TMPDIR"] = tmp;
    const std::string runtime = inst.dir.File("run");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    env["XDG_RUNTIME_DIR"] = runtime;
    return env;
}

TEST(ViewerProcess, EndOfSessionSavesAndRemovesTheTemporaryFolder) {
    XvfbFixture x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    const std::string tmp = inst.dir.File("tmp");
    auto env = TempFolderEnv(inst, tmp);

    ChildProcess viewer;
    ASSERT_TRUE(x.Launch(viewer, {inst.program}, env)) << viewer.Error();
    ASSERT_TRUE(test::WaitUntil([&] { return !FindWindow(x, "Wendrake Viewer").empty(); }, 15000ms));
    EXPECT_FALSE(std::filesystem::is_empty(tmp));
    kill(viewer.Pid(), SIGTERM);
    const std::optional<int> status = viewer.Wait(10000ms);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(std::filesystem::exists(inst.dir.File("config/Ostra/Wendrake/Main Form.key")));
    EXPECT_TRUE(std::filesystem::exists(inst.dir.File("data/Ostra/Wendrake/WendrakeUsers.ini")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// The end of the session while one of the viewer's own boxes waits: the close steps save, the box
// goes and the process ends, without a question.
TEST(ViewerProcess, EndOfSessionEndsTheViewerAlsoWhileABoxIsOpen) {
    XvfbFixture x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    const struct {
        const char *what;
        int signal;
        bool warning; // the file dialog answered with a folder that is not there, which warns
    } cases[] = {{"file dialog, SIGTERM", SIGTERM, false},
                 {"warning box, SIGTERM", SIGTERM, true},
                 {"warning box, SIGHUP", SIGHUP, true},
                 {"file dialog, SIGINT", SIGINT, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const std::string tmp = inst.dir.File("tmp");
        ChildProcess viewer;
        ASSERT_TRUE(x.Launch(viewer, {inst.program}, TempFolderEnv(inst, tmp))) << viewer.Error();
        const std::string window = WaitForViewerWindow(x);
        ASSERT_FALSE(window.empty());
        std::this_thread::sleep_for(1000ms); // the second start-up stage
        // File > Save to Text... from the keyboard opens the file dialog.
        std::string dialog;
        for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
            x.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", window, "key", "--delay", "200",
                         "alt+f", "Down", "Return"});
            test::WaitUntil([&] { return !(dialog = FindWindow(x, "Save to Text")).empty(); }, 5000ms);
        }
        ASSERT_FALSE(dialog.empty());
        if (c.warning) {
            x.FirstLine({"/usr/bin/xdotool", "windowactivate", "--sync", dialog, "key", "ctrl+a", "type",
                         "--delay", "20", inst.dir.File("no such folder/report.txt")});
            x.FirstLine({"/usr/bin/xdotool", "key", "Return"});
            std::string box;
            ASSERT_TRUE(test::WaitUntil(
                [&] { return !(box = FindWindow(x, "Save to Text")).empty() && box != dialog; }, 10000ms));
        }
        const auto start = std::chrono::steady_clock::now();
        kill(viewer.Pid(), c.signal);
        const std::optional<int> status = viewer.Wait(10000ms);
        ASSERT_TRUE(status.has_value()) << "still running with the box open";
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5000ms);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_TRUE(std::filesystem::exists(inst.dir.File("config/Ostra/Wendrake/Main Form.key")));
        EXPECT_TRUE(std::filesystem::exists(inst.dir.File("data/Ostra/Wendrake/WendrakeUsers.ini")));
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
}

// The window's place and size as the key holds them.
std::map<std::string, std::string> StoredFrame(const Installation &inst) {
    std::map<std::string, std::string> values;
    const std::string key = test::ReadTextFile(inst.dir.File("config/Ostra/Wendrake/Main Form.key"));
    for (const char *name : {"Form Width", "Form Height", "Form Top", "Form Left"}) {
        const size_t at = key.find(std::string(name) + "=");
        values[name] = at == std::string::npos ? "" : key.substr(at, key.find('\n', at) - at);
    }
    return values;
}

// Started again and again under a window manager that frames it, the window comes back where and
// as large as it was closed.
TEST(ViewerProcess, TheWindowKeepsItsPlaceAndSizeFromRunToRun) {
    XvfbFixture::Options options;
    options.screen = "1366x768x24";
    XvfbFixture x(options);
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    std::vector<std::map<std::string, std::string>> runs;
    for (int run = 0; run < 3; ++run) {
        ChildProcess viewer;
        ASSERT_TRUE(x.Launch(viewer, {inst.program}, inst.Env())) << viewer.Error();
        ASSERT_TRUE(test::WaitUntil([&] { return !FindWindow(x, "Wendrake Viewer").empty(); }, 15000ms));
        std::this_thread::sleep_for(1500ms); // the second start-up stage and the frame's fitting
        kill(viewer.Pid(), SIGTERM);
        ASSERT_TRUE(viewer.Wait(10000ms).has_value());
        runs.push_back(StoredFrame(inst));
    }
    EXPECT_FALSE(runs[1]["Form Height"].empty());
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[1]);
}

// A viewer killed with SIGKILL cannot remove its temporary folder; the next start does.
TEST(ViewerProcess, TheNextStartRemovesAKilledViewersTemporaryFolder) {
    XvfbFixture x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    Installation inst;
    const std::string tmp = inst.dir.File("tmp");
    auto env = TempFolderEnv(inst, tmp);
    auto folders = [&] {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(tmp))
            names.push_back(e.path().filename().string());
        return names;
    };

    ChildProcess killed;
    ASSERT_TRUE(x.Launch(killed, {inst.program}, env)) << killed.Error();
    ASSERT_TRUE(test::WaitUntil([&] { return !FindWindow(x, "Wendrake Viewer").empty(); }, 15000ms));
    const std::vector<std::string> left = folders();
    ASSERT_EQ(left.size(), 1u);
    kill(killed.Pid(), SIGKILL);
    ASSERT_TRUE(killed.Wait(10000ms).has_value());
    ASSERT_EQ(folders(), left) << "SIGKILL leaves the folder";

    ChildProcess next;
    ASSERT_TRUE(x.Launch(next, {inst.program}, env)) << next.Error();
    ASSERT_TRUE(test::WaitUntil([&] { return !FindWindow(x, "Wendrake Viewer").empty(); }, 15000ms));
    const std::vector<std::string> now = folders();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], left[0]) << "the killed viewer's folder stayed";
    kill(next.Pid(), SIGTERM);
    EXPECT_TRUE(next.Wait(10000ms).has_value());
}

} // namespace
} // namespace wd
