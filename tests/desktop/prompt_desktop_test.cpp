// The real Wendrake's Task window on a private Xvfb display with openbox, driven by key presses as
// a user gives them: what the window manager may do with it, Enter and Escape, and where its
// message boxes open. WD_SCREENSHOT_DIR=folder keeps a picture of the screen at each step.
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;
using test::XvfbFixture;

XvfbFixture::Options Screen() {
    XvfbFixture::Options options;
    options.screen = "1366x768x24";
    return options;
}

class PromptDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.Ok()) << xvfb.Error();
        for (const char *sub : {"bin/Configure", "common", "data", "config", "home", "run"})
            ASSERT_TRUE(ForceDirectoryPath(root.File(sub)));
        ::chmod(root.File("run").c_str(), 0700);
        timerExe = test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
        ASSERT_FALSE(timerExe.empty());
        test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                            "[Install]\r\nCommonFileLocation=" + root.File("common") +
                                "\r\nPrivacyCode=Pd31-test\r\nInstall_Update=0\r\n"
                                "[Timers]\r\nAllowDisplayTimer=1\r\n");
    }

    // Every line a helper program printed on the display.
    std::vector<std::string> Run(const std::vector<std::string> &argv) const {
        ChildProcess p;
        std::vector<std::string> lines;
        if (!xvfb.Launch(p, argv))
            return lines;
        while (auto line = p.ReadLine(5s))
            lines.push_back(*line);
        p.Wait(5s);
        return lines;
    }
    std::string Joined(const std::vector<std::string> &argv) const {
        std::string text;
        for (const std::string &line : Run(argv))
            text += line + "\n";
        return text;
    }
    std::vector<std::string> Windows(const std::string &title) const {
        return Run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    }
    // The one visible window of that title, or empty.
    std::string WaitForWindow(const std::string &title, const std::string &besides = {}) const {
        std::string found;
        WaitUntil(
            [&] {
                for (const std::string &w : Windows(title))
                    if (w != besides)
                        found = w;
                return !found.empty();
            },
            15s, 100ms);
        return found;
    }
    std::string Property(const std::string &window, const std::string &name) const {
        return Joined({"xprop", "-id", window, name});
    }
    static std::string Hex(const std::string &window) {
        std::ostringstream out;
        out << "0x" << std::hex << std::stoul(window);
        return out.str();
    }
    // The windows from bottom to top, as the window manager stacks them.
    std::vector<std::string> Stacking() const {
        std::string line = Joined({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
        std::vector<std::string> ids;
        for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2))
            ids.push_back(line.substr(at, line.find_first_of(",\n", at) - at));
        return ids;
    }
    void Key(const std::string &window, const std::string &key) const {
        Run({"xdotool", "windowactivate", "--sync", window});
        Run({"xdotool", "key", "--clearmodifiers", key});
    }
    // A key pressed just as openbox moves the focus is now and then lost under load: pressed again
    // (up to three times) until what it does is seen.
    bool PressUntil(const std::string &window, const std::string &key,
                    const std::function<bool()> &done) const {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Key(window, key);
            if (WaitUntil(done, 5s, 100ms))
                return true;
        }
        return false;
    }
    void Shot(const std::string &name) const {
        if (const char *folder = std::getenv("WD_SCREENSHOT_DIR"))
            Run({"import", "-window", "root", std::string(folder) + "/" + name + ".png"});
    }
    // A message box of the window: transient for it and stacked above it.
    void ExpectOwnedBox(const std::string &box, const std::string &owner) const {
        ASSERT_FALSE(box.empty());
        EXPECT_NE(Property(box, "WM_TRANSIENT_FOR").find(Hex(owner)), std::string::npos)
            << Property(box, "WM_TRANSIENT_FOR");
        const std::vector<std::string> stack = Stacking();
        auto ownerAt = std::find(stack.begin(), stack.end(), Hex(owner));
        auto boxAt = std::find(stack.begin(), stack.end(), Hex(box));
        ASSERT_NE(boxAt, stack.end());
        EXPECT_GT(boxAt, ownerAt) << Joined({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    }

    // What the window manager offers for the window: moving and closing, never maximizing or
    // resizing.
    void ExpectNeitherMaximizedNorResized(const std::string &window) const {
        const std::string actions = Property(window, "_NET_WM_ALLOWED_ACTIONS");
        for (const char *allowed : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"})
            EXPECT_NE(actions.find(allowed), std::string::npos) << allowed << "\n" << actions;
        for (const char *refused : {"_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(actions.find(refused), std::string::npos) << refused << "\n" << actions;
    }

    XvfbFixture xvfb{Screen()};
    test::TempDir root;
    std::string timerExe;
};

TEST_F(PromptDesktopTest, TaskWindowTakesEnterAndEscapeAndKeepsItsMessagesAbove) {
    ChildProcess timer;
    ASSERT_TRUE(xvfb.Launch(timer, {timerExe, "t"},
                            {{"HOME", root.File("home")},
                             {"XDG_DATA_HOME", root.File("data")},
                             {"XDG_CONFIG_HOME", root.File("config")},
                             {"XDG_RUNTIME_DIR", root.File("run")},
                             {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root.File("run/no-bus")}}))
        << timer.Error();
    const std::string title = "Wendrake - Task Timer";
    const std::string task = WaitForWindow(title);
    ASSERT_FALSE(task.empty());
    Shot("task");

    // Caption, system menu, minimize and close box: the window manager offers neither maximizing
    // nor resizing (the resize handle was a stray strip along the bottom edge).
    ExpectNeitherMaximizedNorResized(task);
    const std::string actions = Property(task, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;

    // Enter with no task name is Begin: its message opens above the topmost Task window.
    ASSERT_TRUE(PressUntil(task, "Return", [&] { return Windows(title).size() == 2; }));
    std::string box = WaitForWindow(title, task);
    Shot("task_message");
    ExpectOwnedBox(box, task);
    ExpectNeitherMaximizedNorResized(box);
    ASSERT_TRUE(PressUntil(box, "Return", [&] { return Windows(title).size() == 1; }));

    // Enter after a name begins the task, and the window is minimized.
    Run({"xdotool", "windowactivate", "--sync", task});
    Run({"xdotool", "type", "zoning"});
    EXPECT_TRUE(PressUntil(task, "Return", [&] {
        return Property(task, "_NET_WM_STATE").find("HIDDEN") != std::string::npos;
    })) << Property(task, "_NET_WM_STATE");

    // Escape while the task runs is the close box: it asks about the unsaved time (Cancel would
    // have dropped the task without asking), above the Task window.
    Run({"xdotool", "windowactivate", "--sync", task});
    std::this_thread::sleep_for(2s); // the tick counts the task's time
    ASSERT_TRUE(PressUntil(task, "Escape", [&] { return !Windows("Wendrake Alert").empty(); }));
    const std::string alert = WaitForWindow("Wendrake Alert");
    Shot("task_alert");
    ExpectOwnedBox(alert, task);
    ExpectNeitherMaximizedNorResized(alert);
    // Escape on the question is No: the task is discarded and the window goes.
    EXPECT_TRUE(PressUntil(alert, "Escape", [&] { return Windows(title).empty(); }));
    timer.Stop();
}

} // namespace
} // namespace wd
