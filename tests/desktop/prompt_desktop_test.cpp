// The real Wendrake's Task window on a private Xvfb display with openbox, driven by key presses as
// a user gives them: what the window manager may do with it, Enter and Escape, and where its
// message boxes open. WD_SCREENSHOT_DIR=folder keeps a picture of the screen at each step.
#include "desktop/xvfb_fixture.h"
#include "platform/files/file_utils.h"
#include "support/test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
        UseThemeWithDisabledButtons();
    }

    // Openbox draws a box a window lacks in its theme's disabled look when a box nearer the title
    // is shown (its maximize box between a minimize and a close box); the default theme draws
    // that look as it draws a live box. Here disabled boxes are magenta and live ones green.
    void UseThemeWithDisabledButtons() {
        const std::map<std::string, std::string> env = xvfb.Env();
        const std::string theme = env.at("HOME") + "/.themes/WdDisabled/openbox-3";
        ASSERT_TRUE(ForceDirectoryPath(theme));
        std::string rc =
            "window.active.title.bg: Flat Solid\nwindow.active.title.bg.color: #4060a0\n"
            "window.inactive.title.bg: Flat Solid\nwindow.inactive.title.bg.color: #808080\n"
            "window.active.label.bg: Parentrelative\nwindow.inactive.label.bg: Parentrelative\n"
            "window.active.label.text.color: #ffffff\nwindow.inactive.label.text.color: #000000\n";
        for (const std::string focus : {"active", "inactive"}) {
            const std::string button = "window." + focus + ".button.";
            rc += button + "*.bg: Flat Solid\n" + button +
                  "*.bg.color: " + (focus == "active" ? "#4060a0\n" : "#808080\n");
            for (const char *live : {"unpressed", "pressed", "hover"})
                rc += button + live + ".image.color: #00ff00\n";
            rc += button + "disabled.image.color: #ff00ff\n";
        }
        test::WriteTextFile(theme + "/themerc", rc);
        std::string config = test::ReadTextFile("/etc/xdg/openbox/rc.xml");
        const size_t name = config.find("<name>Clearlooks</name>");
        ASSERT_NE(name, std::string::npos);
        config.replace(name, 23, "<name>WdDisabled</name>");
        ASSERT_TRUE(ForceDirectoryPath(env.at("XDG_CONFIG_HOME") + "/openbox"));
        test::WriteTextFile(env.at("XDG_CONFIG_HOME") + "/openbox/rc.xml", config);
        Run({"/usr/bin/openbox", "--reconfigure"});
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
    // What a timer that shows a prompt has loaded and started: no GL (Qt's GLX integration or a
    // GL driver; the prompts are painted in memory) and none of the C++ standard streams (their
    // start-up alone keeps 0.3 MiB of the C++ library resident; the timer writes with stdio).
    void ExpectNoGlAndNoStandardStreams(pid_t timerPid) const {
        const std::string maps = test::ReadTextFile("/proc/" + std::to_string(timerPid) + "/maps");
        ASSERT_NE(maps.find("libQt6Widgets"), std::string::npos) << "not a map of the timer";
        for (const char *gl : {"glx-integration", "egl-integration", "libGLX_mesa", "libEGL_mesa", "_dri.so"})
            EXPECT_EQ(maps.find(gl), std::string::npos) << gl << " is loaded";
        const std::string imports = Joined({"nm", "-D", "--undefined-only", timerExe});
        ASSERT_NE(imports.find("GLIBC"), std::string::npos) << "the timer's imports were not listed";
        EXPECT_EQ(imports.find("_ZNSt8ios_base4InitC1Ev"), std::string::npos)
            << "the timer starts the C++ standard streams";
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
    // resizing. What it reads for that: a fixed size, and the Motif hints' functions and boxes
    // (a minimize box for a prompt window, none for a message box, never a maximize box). What it
    // draws: a maximize box only as its disabled placeholder, between the minimize and close boxes
    // (openbox gives every window a minimize box, whatever the hints say).
    void ExpectNeitherMaximizedNorResized(const std::string &window, bool minimizeBox) const {
        const std::string actions = Property(window, "_NET_WM_ALLOWED_ACTIONS");
        for (const char *allowed : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"})
            EXPECT_NE(actions.find(allowed), std::string::npos) << allowed << "\n" << actions;
        for (const char *refused : {"_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(actions.find(refused), std::string::npos) << refused << "\n" << actions;

        const std::string size = Joined({"xprop", "-id", window, "WM_NORMAL_HINTS"});
        auto sizeAfter = [&](const std::string &label) {
            const size_t at = size.find(label);
            return at == std::string::npos
                       ? std::string()
                       : size.substr(at + label.size(), size.find('\n', at) - at - label.size());
        };
        EXPECT_FALSE(sizeAfter("minimum size: ").empty()) << size;
        EXPECT_EQ(sizeAfter("minimum size: "), sizeAfter("maximum size: ")) << size;

        // flags, functions, decorations: "_MOTIF_WM_HINTS = 0x3, 0x2e, 0x3e, 0x0, 0x0".
        const std::string motif = Joined({"xprop", "-notype", "-id", window, "_MOTIF_WM_HINTS"});
        std::vector<unsigned long> hints;
        for (size_t at = motif.find("0x"); at != std::string::npos; at = motif.find("0x", at + 2))
            hints.push_back(std::stoul(motif.substr(at), nullptr, 16));
        ASSERT_GE(hints.size(), 3u) << motif;
        constexpr unsigned long kFunctions = 1, kDecorations = 2, kAll = 1;
        constexpr unsigned long kMinimizeFunction = 8, kMaximizeFunction = 16;
        constexpr unsigned long kMinimizeBox = 32, kMaximizeBox = 64;
        EXPECT_EQ(hints[0] & (kFunctions | kDecorations), kFunctions | kDecorations) << motif;
        EXPECT_EQ(hints[1] & (kAll | kMaximizeFunction), 0u) << motif;
        EXPECT_EQ(hints[2] & (kAll | kMaximizeBox), 0u) << motif;
        EXPECT_EQ((hints[1] & kMinimizeFunction) != 0, minimizeBox) << motif;
        EXPECT_EQ((hints[2] & kMinimizeBox) != 0, minimizeBox) << motif;

        ExpectMaximizeBoxDrawnDisabled(window);
    }
    // The window's title bar as drawn: the disabled look (magenta) only between live boxes (green).
    void ExpectMaximizeBoxDrawnDisabled(const std::string &window) const {
        // "  Absolute upper-left X:  342", ..., "  Width: 530".
        std::map<std::string, int> geometry;
        for (const std::string &line : Run({"xwininfo", "-id", window}))
            if (const size_t colon = line.find(':'); colon != std::string::npos && colon + 1 < line.size() &&
                                                     std::isdigit(static_cast<unsigned char>(line.back())))
                geometry[line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '))] =
                    std::atoi(line.c_str() + colon + 1);
        const std::string extents = Joined({"xprop", "-notype", "-id", window, "_NET_FRAME_EXTENTS"});
        int left = 0, right = 0, top = 0, bottom = 0;
        ASSERT_EQ(
            std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS = %d, %d, %d, %d", &left, &right, &top, &bottom),
            4)
            << extents;
        const int x = geometry["Absolute upper-left X"] - left, y = geometry["Absolute upper-left Y"] - top,
                  width = geometry["Width"] + left + right;
        ASSERT_GT(top, 4) << extents;
        const std::string file = root.File("title.png");
        ::unlink(file.c_str());
        Run({"import", "-window", "root", "-crop",
             std::to_string(width) + "x" + std::to_string(top) + "+" + std::to_string(x) + "+" +
                 std::to_string(y),
             file});
        const QImage title(QString::fromStdString(file));
        ASSERT_FALSE(title.isNull()) << "no picture of the title bar";
        int liveFrom = title.width(), liveTo = -1, disabledFrom = title.width(), disabledTo = -1;
        for (int py = 0; py < title.height(); ++py)
            for (int px = 0; px < title.width(); ++px) {
                const QRgb c = title.pixel(px, py) & 0xffffff;
                if (c == 0x00ff00) {
                    liveFrom = std::min(liveFrom, px);
                    liveTo = std::max(liveTo, px);
                } else if (c == 0xff00ff) {
                    disabledFrom = std::min(disabledFrom, px);
                    disabledTo = std::max(disabledTo, px);
                }
            }
        ASSERT_GE(liveTo, 0) << "no live box in the title bar";
        ASSERT_GE(disabledTo, 0) << "the maximize box is drawn as a live one";
        EXPECT_GT(disabledFrom, liveFrom);
        EXPECT_LT(disabledTo, liveTo);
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
    ExpectNoGlAndNoStandardStreams(timer.Pid());

    // Caption, system menu, minimize and close box: the window manager offers neither maximizing
    // nor resizing (the resize handle was a stray strip along the bottom edge).
    ExpectNeitherMaximizedNorResized(task, true);
    const std::string actions = Property(task, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;

    // Enter with no task name is Begin: its message opens above the topmost Task window.
    ASSERT_TRUE(PressUntil(task, "Return", [&] { return Windows(title).size() == 2; }));
    std::string box = WaitForWindow(title, task);
    Shot("task_message");
    ExpectOwnedBox(box, task);
    ExpectNeitherMaximizedNorResized(box, false);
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
    ExpectNeitherMaximizedNorResized(alert, false);
    // Escape on the question is No: the task is discarded and the window goes.
    EXPECT_TRUE(PressUntil(alert, "Escape", [&] { return Windows(title).empty(); }));
    timer.Stop();
}

} // namespace
} // namespace wd
