// The real Wendrake on Wayland desktops as a user works there: LibreCAD's own drawings switched in
// one window, its dialogs, the timer's own prompts, nothing in front. Input and focus go through
// the compositor.
#include "desktop/gnome_shell_fixture.h"
#include "desktop/kwin_fixture.h"
#include "desktop/stored_totals.h"
#include "desktop/this_build.h"
#include "platform/files/file_utils.h"
#include "platform/session/user.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sys/wait.h>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::WaitUntil;

constexpr const char *kDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n10.0\n"
                             "0\nENDSEC\n0\nEOF\n";
// Linux key codes, as the compositor's fake keyboard takes them.
constexpr uint32_t kKeyEsc = 1, kKeyTab = 15, kKeyW = 17, kKeyO = 24, kKeyCtrl = 29;

double SecondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A native Wayland window of a program that is not monitored, titled so.
std::vector<std::string> NotesWindow() {
    return {std::string(WENDRAKE_SOURCE_DIR) + "/tests/desktop/wayland_window.py", "Notes"};
}

// LibreCAD in front, then another program's window, then LibreCAD again: one session all along,
// recorded whole, and the drawing charged its seconds in front only. How long each part lasts.
struct AwayFigures {
    double before = 0, away = 0, after = 0;
};

// What the stores say of it, checked and printed.
void ExpectOneSessionAndTheDrawingsSeconds(const char *desktop, const std::string &common,
                                           const std::string &drawing, const std::string &log,
                                           const AwayFigures &f) {
    const std::vector<double> spans = test::StoredSessionSpans(common);
    double recorded = 0;
    for (double s : spans)
        recorded += s;
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName());
    ASSERT_TRUE(user.has_value()) << log;
    std::printf("%s: %d s charged to the drawing for %.1f + %.1f s in front, %.1f s away; %zu session "
                "span(s) of %.0f s\n",
                desktop, user->ElapsedSeconds, f.before, f.after, f.away, spans.size(), recorded);
    EXPECT_GE(user->ElapsedSeconds, f.before + f.after - 5) << log; // ticks are dropped on a busy machine
    EXPECT_LE(user->ElapsedSeconds, f.before + f.after + 3) << log;
    // Each part alone is too short for a session record: split, nothing was recorded.
    EXPECT_EQ(spans.size(), 1u) << log;
    EXPECT_GE(recorded, f.before + f.away + f.after - 2 * 8.64 - 3) << log;
    EXPECT_EQ(log.find("Removing App - A librecad.exe"), std::string::npos) << log;
}

// The timer copied into root's bin folder with settings that monitor the program and extension
// and ask for no task; its path, empty when the copy failed. Also makes the folders the tests use.
std::string InstallTimer(const test::TempDir &root, const std::string &program,
                         const std::string &extension) {
    for (const char *sub : {"bin/Configure", "common", "data", "config", "home", "drawings", "tools"})
        if (!ForceDirectoryPath(root.File(sub)))
            return {};
    test::WriteTextFile(root.File("bin/Configure/Wendrake.ini"),
                        "[Install]\r\nCommonFileLocation=" + root.File("common") +
                            "\r\nPrivacyCode=Tk55-test\r\nInstall_Update=0\r\n[Timers]\r\nTaskPrompt=0\r\n"
                            "[Applications]\r\n" +
                            program + "=1\r\n[FileExtensions]\r\n" + extension + "=1\r\n");
    return test::CopyExecutable(test::BinFolder() + "/Wendrake", root.File("bin"), "Wendrake");
}

// LibreCAD's settings in root's config folder as a user who has used it before leaves them: no
// welcome dialog. False when they could not be written.
bool UsedLibreCadBefore(const test::TempDir &root) {
    if (!ForceDirectoryPath(root.File("config/LibreCAD")))
        return false;
    test::WriteTextFile(root.File("config/LibreCAD/LibreCAD.conf"),
                        "[Appearance]\nLanguage=en\nLanguageCmd=en\n[Defaults]\nUnit=Millimeter\n"
                        "[Startup]\nFirstLoad=0\n");
    return true;
}

struct QtPlatformCase {
    const char *name;
    const char *platform; // QT_QPA_PLATFORM for LibreCAD
};

void PrintTo(const QtPlatformCase &c, std::ostream *os) {
    *os << c.name;
}

class KWinUseTest : public ::testing::TestWithParam<QtPlatformCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kwin.Ok()) << kwin.Error();
        timerExe = InstallTimer(root, "librecad.exe", "*.dxf");
        ASSERT_FALSE(timerExe.empty());
        ASSERT_TRUE(UsedLibreCadBefore(root));
    }
    std::map<std::string, std::string> Env() const {
        return {{"HOME", root.File("home")},
                {"XDG_DATA_HOME", root.File("data")},
                {"XDG_CONFIG_HOME", root.File("config")}};
    }
    std::string Log() const {
        return ReadFileBytes(root.File("data/Ostra/Wendrake/WendrakeError.log")).value_or("");
    }
    void StartTimer(ChildProcess &timer) {
        ASSERT_TRUE(kwin.Launch(
            timer, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, root.File("timer.err")}, Env()))
            << timer.Error();
        ASSERT_TRUE(WaitUntil([&] { return Log().find("Timers set") != std::string::npos; }, 30s, 100ms))
            << Log();
    }
    void EndWithQ(ChildProcess &timer) {
        ChildProcess quit;
        ASSERT_TRUE(kwin.Launch(quit, {timerExe, "q"}, Env()));
        EXPECT_TRUE(quit.Wait(20s).has_value());
        const std::optional<int> status = timer.Wait(30s);
        ASSERT_TRUE(status.has_value()) << Log();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    // Pointer input through the compositor every half second for that long.
    void InputFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(kwin.Nudge());
            std::this_thread::sleep_for(500ms);
        }
    }

    // The program's Open dialog (Ctrl+O) in front with input for that long, then left with Escape
    // for the window whose caption begins so.
    void InOpenDialog(const std::string &caption, std::chrono::milliseconds span, const std::string &back) {
        ASSERT_TRUE(kwin.Key(kKeyO, {kKeyCtrl}));
        ASSERT_TRUE(WaitUntil([&] { return kwin.ActiveCaption() == caption; }, 10s, 100ms))
            << kwin.ActiveCaption();
        InputFor(span);
        ASSERT_TRUE(kwin.Key(kKeyEsc));
        ASSERT_TRUE(WaitUntil([&] { return kwin.ActiveCaption().starts_with(back); }, 10s, 100ms))
            << kwin.ActiveCaption();
    }

    test::KWinFixture kwin;
    test::TempDir root;
    std::string timerExe;
};

// LibreCAD with two drawings in one window: the drawing switched with its own keys (Ctrl+Tab; the
// window stays, its title changes) is charged from that second, the seconds its Open dialog is in
// front are the drawing's, as LibreCAD's dialog is on X11, and after File > Close the drawing shown
// again is charged from then on. Before, a native Wayland dialog
// named no main window, so those seconds went to no drawing.
TEST_P(KWinUseTest, LibreCadsDrawingsSwitchedInItsWindowAndItsDialogAreChargedAsOnX11) {
    const QtPlatformCase c = GetParam();
    ASSERT_TRUE(IsRegularFile("/usr/bin/librecad")) << "librecad is not installed";
    const std::string plan = root.File("drawings/plan.dxf"), other = root.File("drawings/other.dxf");
    test::WriteTextFile(plan, kDxf);
    test::WriteTextFile(other, kDxf);
    std::map<std::string, std::string> env = Env();
    env["QT_QPA_PLATFORM"] = c.platform;
    ChildProcess cad, timer;
    ASSERT_TRUE(kwin.Launch(
        cad, {"/bin/sh", "-c", "exec /usr/bin/librecad \"$0\" \"$1\" 2>/dev/null", plan, other}, env))
        << cad.Error();
    // The drawing opened last is the one shown.
    ASSERT_TRUE(WaitUntil([&] { return kwin.Activate("LibreCAD - [other.dxf]"); }, 90s, 500ms)) << kwin.Log();
    StartTimer(timer);
    auto from = std::chrono::steady_clock::now();
    InputFor(8s);
    const double otherInFront = SecondsSince(from);
    ASSERT_TRUE(kwin.Key(kKeyTab, {kKeyCtrl}));
    ASSERT_TRUE(WaitUntil([&] { return kwin.ActiveCaption() == "LibreCAD - [plan.dxf]"; }, 10s, 100ms))
        << kwin.ActiveCaption();
    from = std::chrono::steady_clock::now();
    InputFor(6s);
    ASSERT_NO_FATAL_FAILURE(InOpenDialog("Open Drawing", 8s, "LibreCAD - [plan.dxf]"));
    const double planInFront = SecondsSince(from);
    // File > Close: the window shows the other drawing again, which is charged from then on.
    ASSERT_TRUE(kwin.Key(kKeyW, {kKeyCtrl}));
    ASSERT_TRUE(WaitUntil([&] { return kwin.ActiveCaption() == "LibreCAD - [other.dxf]"; }, 10s, 100ms))
        << kwin.ActiveCaption();
    from = std::chrono::steady_clock::now();
    InputFor(6s);
    const double otherAgain = SecondsSince(from);
    EndWithQ(timer);

    const std::optional<TUserData> first = test::StoredUserTotals(other, CurrentUserName());
    const std::optional<TUserData> second = test::StoredUserTotals(plan, CurrentUserName());
    ASSERT_TRUE(first.has_value()) << Log();
    ASSERT_TRUE(second.has_value()) << Log();
    std::printf("KWin, LibreCAD (%s): other.dxf %d s for %.1f + %.1f s in front; plan.dxf %d s for %.1f s in "
                "front, 8 s of them in its Open dialog\n",
                c.name, first->ElapsedSeconds, otherInFront, otherAgain, second->ElapsedSeconds, planInFront);
    // Ticks are dropped on a busy machine; not the seconds between its two turns in front.
    EXPECT_GE(first->ElapsedSeconds, otherInFront + otherAgain - 5) << Log();
    EXPECT_LE(first->ElapsedSeconds, otherInFront + otherAgain + 3) << Log();
    EXPECT_GE(second->ElapsedSeconds, planInFront - 5) << Log(); // about 6 without the dialog's 8
    EXPECT_LE(second->ElapsedSeconds, planInFront + 3) << Log();
    EXPECT_GE(second->EditSeconds, second->ElapsedSeconds - 3) << Log();
}

// LibreCAD's window behind a window of another program for 14 s and in front again: the drawing
// stays open and the session runs on, as on X11, and is recorded whole. Before, KWin telling only
// the active window, LibreCAD's native window was taken for closed once another was in front: its
// drawing closed and the program ended, and the session with it, so the two parts, each too short
// for a session record, left none.
TEST_P(KWinUseTest, LibreCadsWindowBehindAnotherKeepsItsDrawingOpenAndTheSessionWhole) {
    const QtPlatformCase c = GetParam();
    ASSERT_TRUE(IsRegularFile("/usr/bin/librecad")) << "librecad is not installed";
    const std::string plan = root.File("drawings/plan.dxf");
    test::WriteTextFile(plan, kDxf);
    std::map<std::string, std::string> env = Env();
    env["QT_QPA_PLATFORM"] = c.platform;
    ChildProcess cad, notes, timer;
    ASSERT_TRUE(kwin.Launch(notes, NotesWindow(), Env())) << notes.Error();
    ASSERT_EQ(notes.ReadLine(30s).value_or(""), "ready");
    ASSERT_TRUE(kwin.Launch(cad, {"/bin/sh", "-c", "exec /usr/bin/librecad \"$0\" 2>/dev/null", plan}, env))
        << cad.Error();
    ASSERT_TRUE(WaitUntil([&] { return kwin.Activate("LibreCAD - [plan.dxf]"); }, 90s, 500ms)) << kwin.Log();
    StartTimer(timer);
    AwayFigures f;
    auto from = std::chrono::steady_clock::now();
    InputFor(8s);
    ASSERT_TRUE(kwin.Activate("Notes")) << kwin.Log();
    f.before = SecondsSince(from);
    from = std::chrono::steady_clock::now();
    InputFor(14s);
    ASSERT_TRUE(kwin.Activate("LibreCAD - [plan.dxf]")) << kwin.Log();
    f.away = SecondsSince(from);
    from = std::chrono::steady_clock::now();
    InputFor(8s);
    f.after = SecondsSince(from);
    EndWithQ(timer);
    const std::string name = std::string("KWin, LibreCAD (") + c.name + ")";
    ExpectOneSessionAndTheDrawingsSeconds(name.c_str(), root.File("common"), plan, Log(), f);
}

// FreeCAD with our add-on (put in place by our own install), its two documents switched by Ctrl+Tab
// past its start page, then its Open dialog in front for 6 s: each document gets its seconds in
// front, the start page none, and the dialog's seconds are the document's its main window shows,
// as a dialog's are in LibreCAD. Before, the dialog had no document child: its seconds went to no
// document, on X11 as on Wayland.
TEST_P(KWinUseTest, FreeCadsDocumentsAndItsDialogAreChargedAsItShowsThem) {
    const QtPlatformCase c = GetParam();
    ASSERT_TRUE(IsRegularFile("/usr/bin/freecad") && IsRegularFile("/usr/bin/freecadcmd"))
        << "freecad is not installed";
    timerExe = InstallTimer(root, "freecad.exe", "*.fcstd");
    ASSERT_FALSE(timerExe.empty());
    // Our own install puts FreeCAD's add-on in the user's Mod folder.
    const std::map<std::string, std::string> env = kwin.Env(Env());
    ASSERT_EQ(test::InstallThisBuild(root.File("home/.local"), env, root.File("install.log")), "");
    ASSERT_TRUE(IsRegularFile(root.File("data/FreeCAD/Mod/Wendrake/InitGui.py")))
        << test::ReadTextFile(root.File("install.log"));
    const std::string bracket = root.File("drawings/bracket.FCStd"),
                      housing = root.File("drawings/housing.FCStd");
    ASSERT_TRUE(test::MakeFreeCadDocuments(root.File("drawings"), {"bracket", "housing"}, env));
    ChildProcess timer, cad;
    StartTimer(timer);
    std::map<std::string, std::string> cadEnv = Env();
    cadEnv["QT_QPA_PLATFORM"] = c.platform;
    cadEnv["QTWEBENGINE_DISABLE_SANDBOX"] = "1"; // the start page's browser refuses root otherwise
    ASSERT_TRUE(
        kwin.Launch(cad,
                    {"/bin/sh", "-c", "cd \"$0\" && exec freecad bracket.FCStd housing.FCStd 2>/dev/null",
                     root.File("drawings")},
                    cadEnv))
        << cad.Error();
    // The timer heard that FreeCAD shows it: the time it did, or nothing.
    const std::string shown = "process " + std::to_string(cad.Pid()) + " shows ";
    auto shows = [&](const std::string &what, size_t from) {
        return WaitUntil([&] { return Log().find(shown + what, from) != std::string::npos; }, 10s, 100ms);
    };
    ASSERT_TRUE(WaitUntil([&] { return kwin.Activate("FreeCAD 0.20"); }, 120s, 1s)) << kwin.Log();
    ASSERT_TRUE(WaitUntil([&] { return Log().find(shown + housing) != std::string::npos; }, 30s, 200ms))
        << Log();
    auto from = std::chrono::steady_clock::now();
    InputFor(6s);
    // Ctrl+Tab goes through the start page to the other document.
    double housingSeconds = 0;
    bool switched = false;
    for (int press = 0; press < 4 && !switched; ++press) {
        const size_t at = Log().size();
        ASSERT_TRUE(kwin.Key(kKeyTab, {kKeyCtrl}));
        if (press == 0) {
            ASSERT_TRUE(shows("", at)) << Log();
            housingSeconds = SecondsSince(from);
        }
        switched = shows(bracket, at);
    }
    ASSERT_TRUE(switched) << Log();
    from = std::chrono::steady_clock::now();
    InputFor(6s);
    ASSERT_NO_FATAL_FAILURE(InOpenDialog("Open document", 6s, "FreeCAD 0.20"));
    InputFor(3s);
    const double bracketIn = SecondsSince(from);
    EndWithQ(timer);

    const std::optional<TUserData> b = test::StoredUserTotals(bracket, CurrentUserName());
    const std::optional<TUserData> h = test::StoredUserTotals(housing, CurrentUserName());
    ASSERT_TRUE(b.has_value() && h.has_value()) << Log();
    std::printf(
        "KWin, FreeCAD (%s): housing.FCStd %d s for %.1f s in front; bracket.FCStd %d s for %.1f s in "
        "front, 6 s of them in its Open dialog\n",
        c.name, h->ElapsedSeconds, housingSeconds, b->ElapsedSeconds, bracketIn);
    EXPECT_GE(h->ElapsedSeconds, housingSeconds - 5) << Log(); // ticks are dropped on a busy machine
    EXPECT_LE(h->ElapsedSeconds, housingSeconds + 3) << Log(); // more with the start page's
    EXPECT_GE(b->ElapsedSeconds, bracketIn - 5) << Log();      // about 9 without the dialog's
    EXPECT_LE(b->ElapsedSeconds, bracketIn + 3) << Log();
}

INSTANTIATE_TEST_SUITE_P(Cases, KWinUseTest,
                         ::testing::Values(QtPlatformCase{"NativeWayland", "wayland"},
                                           QtPlatformCase{"X11", "xcb"}),
                         [](const auto &info) { return std::string(info.param.name); });

// X keysyms, as GNOME's remote desktop takes them.
constexpr uint32_t kKeysymEscape = 0xff1b, kKeysymShift = 0xffe1, kKeysymAlt = 0xffe9, kKeysymSuper = 0xffeb,
                   kKeysymControl = 0xffe3, kKeysymO = 0x6f;

class GnomeShellUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell.Ok()) << shell.Error();
        timerExe = InstallTimer(root, "acad.exe", "*.dwg");
        ASSERT_FALSE(timerExe.empty());
        drawing = root.File("drawings/Site Plan.dwg");
        test::WriteTextFile(drawing, "a drawing");
    }
    std::string Log() const {
        return ReadFileBytes(shell.Session().Env().at("XDG_DATA_HOME") + "/Ostra/Wendrake/WendrakeError.log")
            .value_or("");
    }
    // A Shift key each half second, into whatever has the keyboard.
    void TypeFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(shell.Key(kKeysymShift));
            std::this_thread::sleep_for(500ms);
        }
    }

    // Brings the window titled so to the front: GNOME Shell shows the overview at log-on, the new
    // window focused beneath it; Escape leaves it, Alt+Escape goes through the windows.
    bool Focus(const std::string &title) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (shell.WaitForFocus(title, attempt == 0 ? 3s : 5s))
                return true;
            if (!(attempt == 0 ? shell.Key(kKeysymEscape) : shell.Key(kKeysymEscape, {kKeysymAlt})))
                return false;
        }
        return false;
    }
    void StartTimer(ChildProcess &timer) {
        ASSERT_TRUE(shell.Launch(
            timer, {"/bin/sh", "-c", "exec \"$0\" +e 2>\"$1\"", timerExe, root.File("timer.err")}))
            << timer.Error();
        ASSERT_TRUE(WaitUntil([&] { return Log().find("<<< Assigning Doc Main Loc") != std::string::npos; },
                              30s, 100ms))
            << Log();
    }
    // LibreCAD as a native Wayland window on plan (drawings/plan.dxf), in front, and the timer set to
    // monitor it.
    void StartNativeLibreCad(ChildProcess &cad) {
        ASSERT_TRUE(IsRegularFile("/usr/bin/librecad")) << "librecad is not installed";
        timerExe = InstallTimer(root, "librecad.exe", "*.dxf");
        ASSERT_FALSE(timerExe.empty());
        test::WriteTextFile(plan, kDxf);
        ASSERT_TRUE(UsedLibreCadBefore(root));
        ASSERT_TRUE(shell.Launch(cad, {"/bin/sh", "-c", "exec /usr/bin/librecad \"$0\" 2>/dev/null", plan},
                                 {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_CONFIG_HOME", root.File("config")}}))
            << cad.Error();
        ASSERT_TRUE(WaitUntil([&] { return Focus(planTitle); }, 90s, 500ms)) << shell.ShellLog();
        const std::optional<SourceWindow> main = shell.Focus();
        ASSERT_TRUE(main && !main->X11) << "LibreCAD is not a native Wayland window here";
    }
    void EndWithQ(ChildProcess &timer) {
        ChildProcess quit;
        ASSERT_TRUE(shell.Launch(quit, {timerExe, "q"}));
        EXPECT_TRUE(quit.Wait(30s).has_value());
        ASSERT_TRUE(timer.Wait(30s).has_value()) << Log();
    }

    test::GnomeShellFixture shell;
    test::TempDir root;
    std::string timerExe, drawing;
    // LibreCAD's drawing and its window's title.
    const std::string plan = root.File("drawings/plan.dxf");
    const std::string planTitle = "LibreCAD - [plan.dxf]";
};

// The X11 drawing in front with input, then the overview shown for 12 s with input (the user
// searching there), then the drawing again: the overview's seconds go to no drawing, though the
// window keeps mutter's focus underneath, and the session goes on. Before, they were the drawing's.
TEST_F(GnomeShellUseTest, TheOverviewInFrontIsChargedToNoDrawing) {
    const std::string acad =
        test::CopyExecutable(test::BinFolder() + "/wd_window", root.File("tools"), "acad.exe");
    ASSERT_FALSE(acad.empty());
    const std::string title = "AutoCAD 2024 - [" + drawing + "]";
    ChildProcess window, timer;
    ASSERT_TRUE(shell.Launch(window, {acad, title})) << window.Error();
    ASSERT_TRUE(window.ReadLine(30s).value_or("").starts_with("ready "));
    ASSERT_TRUE(Focus(title)) << shell.ShellLog();
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    auto from = std::chrono::steady_clock::now();
    TypeFor(8s);
    double inFront = SecondsSince(from);
    ASSERT_TRUE(shell.Key(kKeysymSuper));
    ASSERT_TRUE(WaitUntil([&] { return shell.OverviewActive() == std::optional<bool>(true); }, 10s, 200ms));
    TypeFor(12s);
    ASSERT_TRUE(shell.Key(kKeysymEscape));
    ASSERT_TRUE(WaitUntil([&] { return shell.OverviewActive() == std::optional<bool>(false); }, 10s, 200ms));
    from = std::chrono::steady_clock::now();
    TypeFor(6s);
    inFront += SecondsSince(from);
    ASSERT_NO_FATAL_FAILURE(EndWithQ(timer));
    const std::optional<TUserData> user = test::StoredUserTotals(drawing, CurrentUserName());
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf("GNOME Shell: %d s charged to the drawing for %.1f s in front and 12 s in the overview\n",
                user->ElapsedSeconds, inFront);
    EXPECT_GE(user->ElapsedSeconds, inFront - 5) << Log(); // the seconds after the overview too
    EXPECT_LE(user->ElapsedSeconds, inFront + 3) << Log(); // 12 more with the overview's
}

// LibreCAD as a native Wayland window with its Open dialog in front for 8 s: the dialog names its
// main window, so those seconds are the drawing's, as on X11 and KWin. Before, they were no one's.
TEST_F(GnomeShellUseTest, ANativeDialogsSecondsAreItsDrawings) {
    ChildProcess cad, timer;
    ASSERT_NO_FATAL_FAILURE(StartNativeLibreCad(cad));
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    const auto from = std::chrono::steady_clock::now();
    TypeFor(6s);
    ASSERT_TRUE(shell.Key(kKeysymO, {kKeysymControl}));
    ASSERT_TRUE(shell.WaitForFocus("Open Drawing", 10s)) << (shell.Focus() ? shell.Focus()->Title : "none");
    TypeFor(8s);
    ASSERT_TRUE(shell.Key(kKeysymEscape));
    ASSERT_TRUE(shell.WaitForFocus(planTitle, 10s));
    TypeFor(4s);
    const double inFront = SecondsSince(from);
    ASSERT_NO_FATAL_FAILURE(EndWithQ(timer));
    const std::optional<TUserData> user = test::StoredUserTotals(plan, CurrentUserName());
    ASSERT_TRUE(user.has_value()) << Log();
    std::printf(
        "GNOME Shell, native LibreCAD: %d s charged for %.1f s in front, 8 s of them in its Open dialog\n",
        user->ElapsedSeconds, inFront);
    EXPECT_GE(user->ElapsedSeconds, inFront - 5) << Log(); // about 10 without the dialog's 8
    EXPECT_LE(user->ElapsedSeconds, inFront + 3) << Log();
}

// The same on GNOME Shell with LibreCAD as a native Wayland window: behind another program's
// window for 14 s it keeps its drawing open and the session runs on. Before, the extension telling
// only the focused window, the drawing closed and the session ended at each switch.
TEST_F(GnomeShellUseTest, ANativeWindowBehindAnotherKeepsItsDrawingOpenAndTheSessionWhole) {
    ChildProcess cad, notes, timer;
    ASSERT_TRUE(shell.Launch(notes, NotesWindow())) << notes.Error();
    ASSERT_EQ(notes.ReadLine(30s).value_or(""), "ready");
    ASSERT_NO_FATAL_FAILURE(StartNativeLibreCad(cad));
    ASSERT_NO_FATAL_FAILURE(StartTimer(timer));
    AwayFigures f;
    auto from = std::chrono::steady_clock::now();
    TypeFor(8s);
    ASSERT_TRUE(Focus("Notes")) << shell.ShellLog();
    f.before = SecondsSince(from);
    from = std::chrono::steady_clock::now();
    TypeFor(14s);
    ASSERT_TRUE(Focus(planTitle)) << shell.ShellLog();
    f.away = SecondsSince(from);
    from = std::chrono::steady_clock::now();
    TypeFor(8s);
    f.after = SecondsSince(from);
    ASSERT_NO_FATAL_FAILURE(EndWithQ(timer));
    ExpectOneSessionAndTheDrawingsSeconds("GNOME Shell, native LibreCAD", root.File("common"), plan, Log(),
                                          f);
}

} // namespace
} // namespace wd
