// The real Wendrake under Xvfb, in a session of its own whose system bus carries a stand-in for
// logind.
#include "desktop/xvfb_fixture.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace wd::test {
namespace {

namespace fs = std::filesystem;
constexpr int kWaitMs = 30000;

void EnsureApp() {
    EnsureGuiApp();
}

bool WaitFor(const std::function<bool()> &done, int ms = kWaitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// Reads the child's lines until one contains text.
bool WaitForLine(ChildProcess &child, const std::string &text, int ms = kWaitMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        auto line = child.ReadLine(std::chrono::milliseconds(ms - waited.elapsed()));
        if (!line)
            return false;
        if (line->find(text) != std::string::npos)
            return true;
    }
    return false;
}

// QProcess takes the same environment as the fixture's children: only what the test names.
QProcessEnvironment ProcessEnvironment(const std::map<std::string, std::string> &env) {
    QProcessEnvironment qenv;
    for (const auto &[name, value] : ChildEnvironment(env))
        qenv.insert(QString::fromStdString(name), QString::fromStdString(value));
    return qenv;
}

// Xvfb with a session of its own, whose system bus carries the logind stand-in; shared by the tests
// of this file.
// xdotool on the screen's display; what it printed.
std::string Xdotool(const XvfbFixture &screen, const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(ProcessEnvironment(screen.Env()));
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toStdString();
}

// The window of the timer's error box once it shows; empty when it does not.
std::string ErrorBoxOn(const XvfbFixture &screen) {
    std::string window;
    WaitFor([&] { return !(window = Xdotool(screen, {"search", "--name", "^Wendrake Error$"})).empty(); });
    return window;
}

class TimerProcessTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureApp();
        XvfbFixture::Options options;
        options.windowManager = false; // the timer shows no window
        options.screen = "1280x1024x24";
        options.session.systemBus = true;
        xvfb_ = std::make_unique<XvfbFixture>(options);
        ASSERT_TRUE(xvfb_->Ok()) << xvfb_->Error();

        logind_ = std::make_unique<ChildProcess>();
        std::string script = (fs::path(WENDRAKE_SOURCE_DIR) / "tests/desktop/fake_logind.py").string();
        ASSERT_TRUE(logind_->Start({"/usr/bin/python3", script}, xvfb_->Session().Env())) << logind_->Error();
        ASSERT_TRUE(WaitForLine(*logind_, "ready"));
    }

    static void TearDownTestSuite() {
        logind_.reset();
        xvfb_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(logind_ && xvfb_) << "services did not start";
        std::string bin = BinFolder();
        ASSERT_FALSE(bin.empty());
        for (const char *sub : {"bin/Configure", "common", "data", "config", "home", "run"})
            fs::create_directories(root_.File(sub));
        ::chmod(root_.File("run").c_str(), 0700);
        // The program runs alone in its own folder.
        fs::copy_file(fs::path(bin) / "Wendrake", root_.File("bin/Wendrake"));
        WriteTextFile(IniPath(), "[Install]\r\nCommonFileLocation=" + root_.File("common") +
                                     "\r\nPrivacyCode=Pq83-test\r\nInstall_Update=0\r\n");
    }

    std::string IniPath() const { return root_.File("bin/Configure/Wendrake.ini"); }
    std::string LogPath(const std::string &data = "data") const {
        return root_.File(data + "/Ostra/Wendrake/WendrakeError.log");
    }
    std::string Log(const std::string &data = "data") const {
        return fs::exists(LogPath(data)) ? ReadTextFile(LogPath(data)) : std::string();
    }
    bool LogHas(const std::string &text, const std::string &data = "data") const {
        return Log(data).find(text) != std::string::npos;
    }
    size_t LogCount(const std::string &text) const {
        std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    bool WaitForLog(const std::string &text, const std::string &data = "data") {
        return WaitFor([&] { return LogHas(text, data); });
    }

    // systemBus empty: the session's system bus with the logind stand-in.
    std::unique_ptr<QProcess> StartTimer(const QStringList &args, bool display = true,
                                         const std::string &data = "data", const std::string &systemBus = {},
                                         const std::string &displayName = {}) {
        std::map<std::string, std::string> env = xvfb_->Session().Env({
            {"HOME", root_.File("home")},
            {"XDG_DATA_HOME", root_.File(data)},
            {"XDG_CONFIG_HOME", root_.File("config")},
            {"XDG_RUNTIME_DIR", root_.File("run")},
            {"XDG_SESSION_ID", "c1"},
        });
        if (!systemBus.empty())
            env["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus;
        if (display)
            env["DISPLAY"] = displayName.empty() ? xvfb_->Display() : displayName;
        if (adjustEnv_)
            adjustEnv_(env);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(ProcessEnvironment(env));
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QString::fromStdString(root_.File("bin/Wendrake")), args);
        EXPECT_TRUE(p->waitForStarted(kWaitMs));
        return p;
    }

    // Waits for the timer's "Timers set"; on failure says what became of the process.
    ::testing::AssertionResult Started(QProcess &p, const std::string &data = "data") {
        if (WaitForLog("Timers set", data))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "state " << p.state() << " exit " << p.exitCode() << " status " << p.exitStatus()
               << "\nstderr: " << p.readAllStandardError().toStdString() << "\nlog: " << Log(data);
    }

    static bool Finished(QProcess &p, int ms = kWaitMs) {
        return WaitFor([&] { return p.state() == QProcess::NotRunning; }, ms);
    }

    static void Logind(const char *command) { logind_->WriteLine(command); }
    static bool LogindSays(const char *text) { return WaitForLine(*logind_, text); }

    static void EndTimer(QProcess &p) {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!Finished(p, 10000))
                p.kill();
            p.waitForFinished(5000);
        }
    }

    TempDir root_;
    std::function<void(std::map<std::string, std::string> &)> adjustEnv_;
    static inline std::unique_ptr<XvfbFixture> xvfb_;
    static inline std::unique_ptr<ChildProcess> logind_;
};

TEST_F(TimerProcessTest, PlusEWritesTheLog) {
    auto timer = StartTimer({"+e"});
    ASSERT_TRUE(Started(*timer));
    EXPECT_NE(Log().find("  Initialize  " + std::string(91, '~') + "\r\n"), std::string::npos);
    EXPECT_FALSE(LogHas("Pq83-test")) << "the privacy code never reaches the log";
    EndTimer(*timer);
}

TEST_F(TimerProcessTest, OneTimerPerUserAndDisplayAndQEndsIt) {
    auto first = StartTimer({"+e"});
    ASSERT_TRUE(Started(*first));
    // Without a display the name differs: this one is a timer of its own, with its own log.
    auto headless = StartTimer({"+e"}, false, "data2");
    ASSERT_TRUE(Started(*headless, "data2"));

    auto second = StartTimer({"q"});
    ASSERT_TRUE(Finished(*second)) << "a second start hands over and ends";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(Finished(*first)) << Log();
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    std::string log = Log();
    size_t quit = log.find("Quit Parameter Received");
    ASSERT_NE(quit, std::string::npos) << log;
    EXPECT_NE(log.find("WM_QUERYENDSESSION message Received", quit), std::string::npos) << log;
    EXPECT_EQ(LogCount("Initialize"), 1u) << "the second start did not initialise";

    EXPECT_EQ(headless->state(), QProcess::Running);
    auto headlessQuit = StartTimer({"q"}, false, "data2");
    EXPECT_TRUE(Finished(*headlessQuit));
    EXPECT_TRUE(Finished(*headless));
    EXPECT_EQ(headless->exitCode(), 0);
    // The first one's socket is gone with it.
    for (auto &entry : fs::directory_iterator(root_.File("run")))
        EXPECT_NE(entry.path().extension(), ".socket") << entry.path();
}

TEST_F(TimerProcessTest, MissingSettingsFileIsRefused) {
    fs::remove(IniPath());
    auto timer = StartTimer({"+e"}, false);
    ASSERT_TRUE(Finished(*timer));
    EXPECT_EQ(timer->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(timer->exitCode(), 0);
    std::string err = timer->readAllStandardError().toStdString();
    EXPECT_NE(err.find(IniPath() + " file not found."), std::string::npos) << err;
}

// With a display the same refusal is a message box; answering it ends the program.
TEST_F(TimerProcessTest, MissingSettingsFileIsAMessageBoxOnADisplay) {
    auto screen = std::make_unique<XvfbFixture>(); // with a window manager, to give the box the focus
    ASSERT_TRUE(screen->Ok()) << screen->Error();
    fs::remove(IniPath());
    auto timer = StartTimer({}, true, "data", {}, screen->Display());
    auto xdotool = [&screen](const QStringList &args) { return Xdotool(*screen, args); };
    const std::string window = ErrorBoxOn(*screen);
    ASSERT_FALSE(window.empty()) << "no message box";
    EXPECT_EQ(timer->state(), QProcess::Running) << "the box waits for its answer";
    xdotool({"windowactivate", "--sync", QString::fromStdString(window)});
    xdotool({"key", "--window", QString::fromStdString(window), "Return"});
    ASSERT_TRUE(Finished(*timer));
    EXPECT_EQ(timer->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(timer->exitCode(), 0);
    EXPECT_EQ(timer->readAllStandardError().toStdString().find("file not found"), std::string::npos)
        << "with a display the message is not on standard error";
}

// A "q" handed over while the start-up box about a bad settings file waits ends the timer: the
// box closes without an answer.
TEST_F(TimerProcessTest, QuitWhileASettingsBoxIsShownEndsTheTimer) {
    auto screen = std::make_unique<XvfbFixture>();
    ASSERT_TRUE(screen->Ok()) << screen->Error();
    WriteTextFile(IniPath(), "[Install]\r\nPrivacyCode=Pq83-test\r\n"); // no common folder
    auto timer = StartTimer({}, true, "data", {}, screen->Display());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(screen->Display()));
    auto boxShown = [&env] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", {"search", "--name", "^Wendrake Message$"});
        p.waitForFinished(10000);
        return !p.readAllStandardOutput().trimmed().isEmpty();
    };
    ASSERT_TRUE(WaitFor(boxShown)) << "no message box";
    auto quit = StartTimer({"q"}, true, "data", {}, screen->Display());
    ASSERT_TRUE(Finished(*quit));
    EXPECT_EQ(quit->exitCode(), 0) << "the running one took the word";
    EXPECT_TRUE(Finished(*timer, 10000)) << "the timer ignored the q behind its box";
    EndTimer(*timer);
}

// SIGTERM (a log-out) while the start-up box about an unreadable settings file waits ends the
// timer at once; the box says the file cannot be read, not that it is missing.
TEST_F(TimerProcessTest, SigtermWhileASettingsBoxIsShownEndsTheTimer) {
    auto screen = std::make_unique<XvfbFixture>();
    ASSERT_TRUE(screen->Ok()) << screen->Error();
    fs::remove(IniPath());
    fs::create_directories(IniPath()); // there, but no file to read
    auto timer = StartTimer({}, true, "data", {}, screen->Display());
    ASSERT_FALSE(ErrorBoxOn(*screen).empty()) << "no message box";
    EXPECT_EQ(timer->state(), QProcess::Running) << "the box waits for its answer";
    timer->terminate();
    EXPECT_TRUE(Finished(*timer, 10000)) << "the timer ignored SIGTERM behind its box";
    EndTimer(*timer);
    fs::remove(IniPath());
}

// Without XDG_RUNTIME_DIR, a wendrake-<uid> folder another local user made in the shared temporary
// folder (open to all, or a link) cannot keep the timer from starting: its folder is in the
// user's own cache, where the next start finds it.
TEST_F(TimerProcessTest, AFolderPlantedInTheTemporaryFolderCannotStopTheTimer) {
    fs::create_directories(root_.File("tmp"));
    const std::string planted = root_.File("tmp/wendrake-" + std::to_string(getuid()));
    adjustEnv_ = [&](std::map<std::string, std::string> &env) {
        env.erase("XDG_RUNTIME_DIR");
        env["TMPDIR"] = root_.File("tmp");
    };
    const std::function<void()> plants[] = {
        [&] {
            ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
            ::chmod(planted.c_str(), 0777);
        },
        [&] { ASSERT_EQ(::symlink(root_.File("run").c_str(), planted.c_str()), 0); },
    };
    for (const auto &plant : plants) {
        fs::remove_all(planted);
        plant();
        auto timer = StartTimer({"+e"}, false);
        ASSERT_TRUE(Started(*timer));
        auto quit = StartTimer({"q"}, false);
        ASSERT_TRUE(Finished(*quit));
        EXPECT_EQ(quit->exitCode(), 0) << quit->readAllStandardError().toStdString();
        EXPECT_TRUE(Finished(*timer)) << "the second start did not find the first";
        EXPECT_EQ(timer->exitCode(), 0) << timer->readAllStandardError().toStdString();
        EndTimer(*timer);
        size_t entries = 0;
        for ([[maybe_unused]] auto &entry : fs::directory_iterator(root_.File("tmp")))
            ++entries;
        EXPECT_EQ(entries, 1u) << "nothing is made in the shared temporary folder";
    }
}

// Without XDG_RUNTIME_DIR (a bare log-in shell) the timer and a "q" handed over find one private
// folder, and neither repeats Qt's warning about the missing variable.
TEST_F(TimerProcessTest, WithoutTheRuntimeVariableTimerAndQSayNothingAboutIt) {
    fs::create_directories(root_.File("tmp"));
    adjustEnv_ = [&](std::map<std::string, std::string> &env) {
        env.erase("XDG_RUNTIME_DIR");
        env["TMPDIR"] = root_.File("tmp");
    };
    auto timer = StartTimer({"+e"});
    ASSERT_TRUE(Started(*timer));
    auto quit = StartTimer({"q"});
    ASSERT_TRUE(Finished(*quit));
    EXPECT_EQ(quit->exitCode(), 0);
    ASSERT_TRUE(Finished(*timer)) << "the q did not reach the timer";
    EXPECT_EQ(timer->exitCode(), 0);
    for (QProcess *p : {timer.get(), quit.get()}) {
        const std::string err = p->readAllStandardError().toStdString();
        EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    }
}

// "Install" in the settings at start: the start-up completes, then the timer saves and ends.
TEST_F(TimerProcessTest, InstallRequestAtStartSavesAndEnds) {
    WriteTextFile(IniPath(), "[Install]\r\nCommonFileLocation=" + root_.File("common") +
                                 "\r\nPrivacyCode=Pq83-test\r\nInstall_Update=Install\r\n");
    auto timer = StartTimer({"+e"});
    ASSERT_TRUE(Finished(*timer)) << Log();
    EXPECT_EQ(timer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(timer->exitCode(), 0);
    std::string log = Log();
    size_t set = log.find("Timers set");
    ASSERT_NE(set, std::string::npos) << log;
    EXPECT_NE(log.find("WM_CLOSE message Received", set), std::string::npos) << log;
}

TEST_F(TimerProcessTest, SigtermSavesAndEndsCleanly) {
    auto timer = StartTimer({"+e"});
    ASSERT_TRUE(Started(*timer));
    timer->terminate();
    ASSERT_TRUE(Finished(*timer));
    EXPECT_EQ(timer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(timer->exitCode(), 0);
    std::string log = Log();
    size_t signal = log.find("Quit signal 15 received");
    ASSERT_NE(signal, std::string::npos) << log;
    EXPECT_NE(log.find("Timers killed", signal), std::string::npos) << log;
}

// At log-out the X server may go before any signal comes; the timer still saves.
TEST_F(TimerProcessTest, LostDisplaySaves) {
    XvfbFixture::Options options;
    options.windowManager = false;
    auto own = std::make_unique<XvfbFixture>(options);
    ASSERT_TRUE(own->Ok()) << own->Error();
    auto timer = StartTimer({"+e"}, true, "data", {}, own->Display());
    ASSERT_TRUE(Started(*timer));
    own.reset();
    ASSERT_TRUE(Finished(*timer));
    std::string log = Log();
    size_t lost = log.find("Display connection lost");
    ASSERT_NE(lost, std::string::npos) << log;
    EXPECT_NE(log.find("Timers killed", lost), std::string::npos) << log;
}

TEST_F(TimerProcessTest, LogindEventsReachTheTimer) {
    auto timer = StartTimer({"+e"});
    ASSERT_TRUE(Started(*timer));
    ASSERT_TRUE(LogHas("Session events: logind, session /org/freedesktop/login1/session/c1")) << Log();
    ASSERT_TRUE(LogindSays("taken shutdown:sleep delay"));

    // Suspend: the timer pauses and lets go of its delay inhibitor once it has saved.
    Logind("sleep 1");
    ASSERT_TRUE(WaitForLog("Suspend notice received")) << Log();
    EXPECT_TRUE(LogindSays("released"));
    Logind("sleep 0");
    ASSERT_TRUE(WaitForLog("Resume notice received")) << Log();
    EXPECT_TRUE(LogindSays("taken"));
    EXPECT_TRUE(WaitFor([&] { return LogCount("Timers set") == 2; })) << Log();

    // Another user's session locking is none of ours; our own is.
    Logind("lock c2");
    Logind("status");
    ASSERT_TRUE(LogindSays("held"));
    QThread::msleep(300);
    EXPECT_FALSE(LogHas("WM_WTSSESSION_CHANGE message Received")) << Log();
    Logind("lock c1");
    ASSERT_TRUE(WaitForLog("WM_WTSSESSION_CHANGE message Received")) << Log();
    Logind("unlock c1");
    ASSERT_TRUE(WaitForLog("Session unlocked")) << Log();
    EXPECT_TRUE(WaitFor([&] { return LogCount("Timers set") == 3; })) << Log();

    // A locker that only sets the session's LockedHint (GNOME's, Plasma's) locks it as well; a
    // lock told both ways pauses once, and another session's hint is none of ours.
    Logind("hint c2 1");
    Logind("hint c1 1");
    ASSERT_TRUE(WaitFor([&] { return LogCount("WM_WTSSESSION_CHANGE message Received") == 2; })) << Log();
    Logind("lock c1");
    Logind("hint c1 0");
    ASSERT_TRUE(WaitFor([&] { return LogCount("Session unlocked") == 2; })) << Log();
    EXPECT_TRUE(WaitFor([&] { return LogCount("Timers set") == 4; })) << Log();
    Logind("unlock c1");
    Logind("status");
    ASSERT_TRUE(LogindSays("held"));
    QThread::msleep(300);
    EXPECT_EQ(LogCount("WM_WTSSESSION_CHANGE message Received"), 2u) << Log();
    EXPECT_EQ(LogCount("Session unlocked"), 2u) << Log();

    // A shut-down that is cancelled takes the timer up again.
    Logind("shutdown 1");
    ASSERT_TRUE(WaitForLog("WM_QUERYENDSESSION message Received")) << Log();
    EXPECT_TRUE(LogindSays("released"));
    Logind("shutdown 0");
    ASSERT_TRUE(WaitForLog("Shut-down cancelled")) << Log();
    EXPECT_TRUE(WaitFor([&] { return LogCount("Timers set") == 5; })) << Log();
    EXPECT_EQ(timer->state(), QProcess::Running);
    EndTimer(*timer);
    EXPECT_EQ(timer->exitCode(), 0);
}

TEST_F(TimerProcessTest, MissingLogindLeavesTheTimerRunning) {
    auto timer = StartTimer({"+e"}, true, "data", "unix:path=" + root_.File("run/no-bus"));
    ASSERT_TRUE(Started(*timer));
    EXPECT_TRUE(LogHas("Session events not available")) << Log();
    QThread::msleep(1200);
    EXPECT_EQ(timer->state(), QProcess::Running) << "the timer runs on";
    EndTimer(*timer);
}

} // namespace
} // namespace wd::test
