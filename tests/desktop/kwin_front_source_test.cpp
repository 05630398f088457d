// The KWin front source against a stand-in for KWin's scripting on a private session bus, served
// on a thread of its own: what it asks KWin, whom it hears, and what it does when KWin goes and
// comes back.
#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"
#include "platform/desktop/kwin_front_source.h"
#include "platform/files/file_utils.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {
namespace {

using namespace std::chrono_literals;

// KWin's /Scripting and the script objects it makes, as far as the source uses them.
class StandInScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    int loadAnswer = 0; // the script number loadScript gives; -1 refuses
    QStringList calls;  // "load <path> <name>", "unload <name>", "run <n>"
    QMutex mutex;

public Q_SLOTS:
    Q_SCRIPTABLE int loadScript(const QString &path, const QString &name) {
        QMutexLocker lock(&mutex);
        calls << "load " + path + " " + name;
        return loadAnswer;
    }
    Q_SCRIPTABLE bool unloadScript(const QString &name) {
        QMutexLocker lock(&mutex);
        calls << "unload " + name;
        return true;
    }
};

class StandInScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    explicit StandInScript(StandInScripting &scripting) : scripting_(scripting) {}
public Q_SLOTS:
    Q_SCRIPTABLE void run() {
        QMutexLocker lock(&scripting_.mutex);
        scripting_.calls << "run";
    }

private:
    StandInScripting &scripting_;
};

// A connection of its own owning org.kde.KWin (Plasma 5's layout: the script at /0), its objects
// served on a thread of their own so the source's blocking calls are answered.
class StandInKWin {
public:
    StandInKWin(const QString &address, const QString &connectionName)
        : bus_(QDBusConnection::connectToBus(address, connectionName)), script_(scripting) {
        thread_.start();
        scripting.moveToThread(&thread_);
        script_.moveToThread(&thread_);
        bus_.registerObject("/Scripting", &scripting, QDBusConnection::ExportScriptableSlots);
        bus_.registerObject("/0", &script_, QDBusConnection::ExportScriptableSlots);
        owns_ = bus_.registerService("org.kde.KWin");
    }
    ~StandInKWin() {
        Leave();
        thread_.quit();
        thread_.wait();
    }
    bool Ok() const { return bus_.isConnected() && owns_; }
    QString Name() const { return bus_.baseService(); }
    void Leave() {
        if (bus_.isConnected()) {
            bus_.unregisterObject("/Scripting");
            bus_.unregisterObject("/0");
            bus_.unregisterService("org.kde.KWin");
        }
        QDBusConnection::disconnectFromBus(bus_.name());
    }
    QStringList Calls() {
        QMutexLocker lock(&scripting.mutex);
        return scripting.calls;
    }
    // Calls Window(...) on the source from this connection; the source's answer, once it came.
    QDBusMessage Report(const QString &to, const QStringList &fields) { return CallFrom(bus_, to, fields); }
    // Calls Closed(key), as the script does when a window goes.
    QDBusMessage Close(const QString &to, const QString &key) { return CallFrom(bus_, to, {key}, "Closed"); }

    static QDBusMessage CallFrom(const QDBusConnection &bus, const QString &to, const QStringList &fields,
                                 const QString &method = "Window") {
        QDBusMessage call = QDBusMessage::createMethodCall(to, kKWinFrontPath, kKWinFrontInterface, method);
        for (const QString &f : fields)
            call << f;
        QDBusPendingCall pending = bus.asyncCall(call);
        // The source answers on this thread's loop.
        test::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return pending.isFinished();
            },
            5s, 10ms);
        return pending.reply();
    }

    StandInScripting scripting;

private:
    QDBusConnection bus_;
    StandInScript script_;
    QThread thread_;
    bool owns_ = false;
};

class KWinFrontSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiApp();
        ASSERT_TRUE(session.Ok()) << session.Error();
        address = QString::fromStdString(session.Env().at("DBUS_SESSION_BUS_ADDRESS"));
        timerBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "timer"));
        ASSERT_TRUE(timerBus->isConnected());
        ::chmod(folder.Path().c_str(), 0700);
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("timer"); }
    std::string ScriptPath() const {
        return folder.File("wendrake-kwin-front-" + std::to_string(getpid()) + ".js");
    }
    // Lets queued D-Bus traffic reach the source, then takes it in.
    static void Settle(KWinFrontSource &source) {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        source.Update();
    }

    test::TestSession session;
    test::TempDir folder;
    QString address;
    std::unique_ptr<QDBusConnection> timerBus;
};

TEST_F(KWinFrontSourceTest, LoadsItsScriptHearsOnlyKWinAndUnloadsAtTheEnd) {
    StandInKWin kwin(address, "kwin");
    ASSERT_TRUE(kwin.Ok());
    {
        KWinFrontSource source(*timerBus, folder.Path());
        ASSERT_TRUE(source.Answers()) << source.Why();
        const QString path = QString::fromStdString(ScriptPath());
        EXPECT_EQ(kwin.Calls(),
                  QStringList({"unload wendrake-front", "load " + path + " wendrake-front", "run"}));
        struct stat st {};
        ASSERT_EQ(::stat(ScriptPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_NE(test::ReadTextFile(ScriptPath()).find("\"" + timerBus->baseService().toStdString() + "\""),
                  std::string::npos);

        // Reports from KWin are taken in at the next Update; each window keeps its own key.
        const QString me = timerBus->baseService();
        EXPECT_EQ(kwin.Report(me, {"{a}", "plan.dxf - LibreCAD", "4242", "librecad", "0"}).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_FALSE(source.Front().has_value());
        Settle(source);
        ASSERT_TRUE(source.Front().has_value());
        EXPECT_EQ(source.Front()->Title, "plan.dxf - LibreCAD");
        EXPECT_EQ(source.Front()->Pid, 4242u);
        EXPECT_FALSE(source.Front()->X11);
        const uint64_t keyA = source.Front()->Key;
        kwin.Report(me, {"{b}", "AutoCAD", "17", "acad", "4194305"});
        Settle(source);
        ASSERT_TRUE(source.Front().has_value());
        EXPECT_TRUE(source.Front()->X11);
        EXPECT_EQ(source.Front()->X11Id, 4194305u);
        EXPECT_NE(source.Front()->Key, keyA);
        kwin.Report(me, {"{a}", "plan.dxf - LibreCAD", "4242", "librecad", "0"});
        Settle(source);
        EXPECT_EQ(source.Front()->Key, keyA);

        // Anyone else on the bus is refused and changes nothing.
        QDBusConnection other = QDBusConnection::connectToBus(address, "other");
        const QDBusMessage refused = StandInKWin::CallFrom(other, me, {"{f}", "forged", "1", "x", "0"});
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
        Settle(source);
        EXPECT_EQ(source.Front()->Title, "plan.dxf - LibreCAD");
        QDBusConnection::disconnectFromBus("other");
    }
    EXPECT_EQ(kwin.Calls().last(), "unload wendrake-front");
    EXPECT_FALSE(IsRegularFile(ScriptPath()));
}

// A dialog names its main window by KWin's id: the source lists that window as last told beside
// it, also when KWin told no process of either. An owner id that is overlong or the dialog's own
// names none.
TEST_F(KWinFrontSourceTest, ADialogNamesItsMainWindowAndAMalformedOwnerNamesNone) {
    StandInKWin kwin(address, "kwin");
    ASSERT_TRUE(kwin.Ok());
    KWinFrontSource source(*timerBus, folder.Path());
    ASSERT_TRUE(source.Answers()) << source.Why();
    const QString me = timerBus->baseService();
    kwin.Report(me, {"{a}", "LibreCAD - [plan.dxf]", "0", "librecad", "0"});
    Settle(source);
    ASSERT_TRUE(source.Front().has_value());
    const uint64_t main = source.Front()->Key;
    EXPECT_EQ(source.Front()->ParentKey, 0u);
    EXPECT_EQ(kwin.Report(me, {"{d}", "Open Drawing", "0", "librecad", "0", "{a}"}).type(),
              QDBusMessage::ReplyMessage);
    Settle(source);
    ASSERT_TRUE(source.Front().has_value());
    EXPECT_EQ(source.Front()->Title, "Open Drawing");
    EXPECT_EQ(source.Front()->ParentKey, main);
    const std::vector<SourceWindow> windows = source.Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].Key, main);
    EXPECT_EQ(windows[1].Title, "LibreCAD - [plan.dxf]");
    struct Case {
        const char *what;
        QString owner;
    };
    for (const Case &c :
         {Case{"overlong", QString(kMaxReportedKey + 1, 'k')}, Case{"its own", "{e}"}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.what);
        kwin.Report(me, {"{e}", "Print", "0", "librecad", "0", c.owner});
        Settle(source);
        ASSERT_TRUE(source.Front().has_value());
        EXPECT_EQ(source.Front()->Title, "Print");
        EXPECT_EQ(source.Front()->ParentKey, 0u);
        EXPECT_EQ(source.Windows().size(), 1u);
    }
}

// The windows told before stay listed as last told while their processes run, until KWin says
// they closed; a window whose process ended is not listed; a Closed from another caller is refused.
TEST_F(KWinFrontSourceTest, WindowsBehindAreKeptUntilTheyCloseOrTheirProcessEnds) {
    StandInKWin kwin(address, "kwin");
    ASSERT_TRUE(kwin.Ok());
    KWinFrontSource source(*timerBus, folder.Path());
    ASSERT_TRUE(source.Answers()) << source.Why();
    const QString me = timerBus->baseService();
    test::ChildProcess ended;
    ASSERT_TRUE(ended.Start({"/bin/sleep", "60"}));
    const QString running = QString::number(::getpid()), gone = QString::number(ended.Pid());
    kwin.Report(me, {"{a}", "LibreCAD - [plan.dxf]", running, "librecad", "0"});
    kwin.Report(me, {"{b}", "Other", gone, "other", "0"});
    kwin.Report(me, {"{c}", "Notes", "0", "notes", "0"});
    kwin.Report(me, {"{d}", "Terminal", "0", "foot", "0"});
    Settle(source);
    auto titles = [&] {
        std::vector<std::string> out;
        for (const SourceWindow &w : source.Windows())
            out.push_back(w.Title);
        return out;
    };
    // Notes told no process: known only while in front.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Terminal", "LibreCAD - [plan.dxf]", "Other"}));
    ::kill(ended.Pid(), SIGKILL);
    ASSERT_TRUE(ended.Wait(10s).has_value());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Terminal", "LibreCAD - [plan.dxf]"}));
    QDBusConnection other = QDBusConnection::connectToBus(address, "other");
    EXPECT_EQ(StandInKWin::CallFrom(other, me, {"{a}"}, "Closed").type(), QDBusMessage::ErrorMessage);
    QDBusConnection::disconnectFromBus("other");
    EXPECT_EQ(titles().size(), 2u);
    EXPECT_EQ(kwin.Close(me, "{a}").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Terminal"}));
}

TEST_F(KWinFrontSourceTest, AKWinThatLeavesIsNotHeardAndANewOneGetsTheScriptAgain) {
    auto kwin = std::make_unique<StandInKWin>(address, "kwin");
    ASSERT_TRUE(kwin->Ok());
    KWinFrontSource source(*timerBus, folder.Path());
    ASSERT_TRUE(source.Answers());
    const QString oldKWin = kwin->Name();
    kwin->Report(timerBus->baseService(), {"{a}", "AutoCAD", "17", "acad", "4194305"});
    Settle(source);
    ASSERT_TRUE(source.Front().has_value());

    kwin.reset();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !source.Answers();
        },
        5s, 10ms));
    Settle(source);
    EXPECT_FALSE(source.Front().has_value());

    StandInKWin again(address, "kwin2");
    ASSERT_TRUE(again.Ok());
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return source.Answers();
        },
        5s, 10ms));
    EXPECT_TRUE(again.Calls().contains("run"));
    const QDBusMessage fromNew =
        again.Report(timerBus->baseService(), {"{c}", "plan.dxf", "9", "librecad", "0"});
    EXPECT_EQ(fromNew.type(), QDBusMessage::ReplyMessage);
    Settle(source);
    ASSERT_TRUE(source.Front().has_value());
    EXPECT_EQ(source.Front()->Title, "plan.dxf");
    EXPECT_NE(oldKWin, again.Name());
}

TEST_F(KWinFrontSourceTest, NoKWinOrARefusedLoadLeavesTheSourceNotAnswering) {
    {
        KWinFrontSource source(*timerBus, folder.Path());
        EXPECT_FALSE(source.Answers());
        EXPECT_EQ(source.Why(), "KWin is not on the session bus");
    }
    StandInKWin kwin(address, "kwin");
    ASSERT_TRUE(kwin.Ok());
    kwin.scripting.loadAnswer = -1;
    KWinFrontSource source(*timerBus, folder.Path());
    EXPECT_FALSE(source.Answers());
    EXPECT_EQ(source.Why(), "KWin did not load the script");
    // Not loaded, so KWin is not heard either.
    EXPECT_EQ(kwin.Report(timerBus->baseService(), {"{a}", "AutoCAD", "17", "acad", "0"}).type(),
              QDBusMessage::ErrorMessage);
}

} // namespace
} // namespace wd

#include "kwin_front_source_test.moc"
