// The GNOME idle source against a stand-in for mutter's idle monitor on a private session bus,
// served on a thread of its own: the watches it adds, that it asks nothing while nothing changes,
// whom it hears, and what it says when the monitor goes and comes back.
#include "desktop/test_session.h"
#include "desktop/xvfb_fixture.h"
#include "platform/desktop/idle_notices.h"
#include "platform/desktop/mutter_idle.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;

constexpr const char *kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char *kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

// Mutter's idle monitor as far as the source uses it: it keeps the watches asked for and who
// asked, and answers the idle time the test sets.
class StandInMonitor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    QMutex mutex;
    qulonglong idleMs = 0;
    std::map<uint, qulonglong> watches; // id, interval (0: user-active)
    QStringList calls;                  // "add 100", "active", "remove 3", "get"
    QString client;                     // who added watches

public Q_SLOTS:
    Q_SCRIPTABLE uint AddIdleWatch(qulonglong interval) {
        QMutexLocker lock(&mutex);
        calls << QString("add %1").arg(interval);
        return Add(interval);
    }
    Q_SCRIPTABLE uint AddUserActiveWatch() {
        QMutexLocker lock(&mutex);
        calls << "active";
        return Add(0);
    }
    Q_SCRIPTABLE void RemoveWatch(uint id) {
        QMutexLocker lock(&mutex);
        calls << QString("remove %1").arg(id);
        watches.erase(id);
    }
    Q_SCRIPTABLE qulonglong GetIdletime() {
        QMutexLocker lock(&mutex);
        calls << "get";
        return idleMs;
    }

private:
    uint Add(qulonglong interval) {
        client = message().service();
        watches[++made_] = interval;
        return made_;
    }
    uint made_ = 100;
};

// A connection of its own owning the monitor's name.
class StandInMutter {
public:
    StandInMutter(const QString &address, const QString &connectionName, qulonglong idleMs = 0)
        : bus_(QDBusConnection::connectToBus(address, connectionName)) {
        monitor.idleMs = idleMs;
        thread_.start();
        monitor.moveToThread(&thread_);
        bus_.registerObject(kMonitorPath, &monitor, QDBusConnection::ExportScriptableSlots);
        owns_ = bus_.registerService(kMonitor);
    }
    ~StandInMutter() {
        Leave();
        thread_.quit();
        thread_.wait();
    }
    bool Ok() const { return bus_.isConnected() && owns_; }
    void Leave() {
        if (bus_.isConnected()) {
            bus_.unregisterObject(kMonitorPath);
            bus_.unregisterService(kMonitor);
        }
        QDBusConnection::disconnectFromBus(bus_.name());
    }
    // The watch of that interval (0: the user-active one) fires, as mutter sends it: to the
    // client alone. A user-active watch is gone once fired.
    bool Fire(qulonglong interval) {
        QMutexLocker lock(&monitor.mutex);
        for (auto it = monitor.watches.begin(); it != monitor.watches.end(); ++it)
            if (it->second == interval) {
                const uint id = it->first;
                if (interval == 0)
                    monitor.watches.erase(it);
                return SendFired(bus_, monitor.client, id);
            }
        return false;
    }
    static bool SendFired(const QDBusConnection &from, const QString &to, uint id) {
        QDBusMessage fired = QDBusMessage::createTargetedSignal(to, kMonitorPath, kMonitor, "WatchFired");
        fired << id;
        return from.send(fired);
    }
    QStringList Calls() {
        QMutexLocker lock(&monitor.mutex);
        return monitor.calls;
    }
    void SetIdle(qulonglong ms) {
        QMutexLocker lock(&monitor.mutex);
        monitor.idleMs = ms;
    }

    StandInMonitor monitor;

private:
    QDBusConnection bus_;
    QThread thread_;
    bool owns_ = false;
};

class MutterIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiApp();
        ASSERT_TRUE(session.Ok()) << session.Error();
        address = QString::fromStdString(session.Env().at("DBUS_SESSION_BUS_ADDRESS"));
    }
    // Lets the source take in what came, until cond holds (at most five seconds).
    static bool Until(const std::function<bool()> &cond) {
        return test::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return cond();
            },
            5s, 10ms);
    }
    static void Settle(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    MutterIdleSource::Options OnBus() const {
        MutterIdleSource::Options options;
        options.busAddress = address;
        return options;
    }
    static QStringList Adds() {
        QStringList adds;
        for (const uint32_t interval : DefaultIdleThresholdsMs())
            adds << QString("add %1").arg(interval);
        return adds;
    }

    test::TestSession session;
    QString address;
};

TEST_F(MutterIdleTest, FollowsTheWatchesAndAsksNothingWhileNothingChanges) {
    StandInMutter mutter(address, "mutter");
    ASSERT_TRUE(mutter.Ok());
    MutterIdleSource source(OnBus());
    EXPECT_EQ(mutter.Calls(), Adds() + QStringList{"get"});
    EXPECT_EQ(source.IdleMilliseconds(), 0u);

    // Idle: the short watch dates the pause, and a user-active watch is added to hear the end.
    ASSERT_TRUE(mutter.Fire(DefaultIdleThresholdsMs().front()));
    ASSERT_TRUE(Until([&] { return mutter.Calls().contains("active"); }))
        << mutter.Calls().join(", ").toStdString();
    Settle(300ms);
    const std::optional<uint64_t> idle = source.IdleMilliseconds();
    ASSERT_TRUE(idle.has_value());
    EXPECT_GE(*idle, 300u);
    // Input again.
    ASSERT_TRUE(mutter.Fire(0));
    ASSERT_TRUE(Until([&] { return source.IdleMilliseconds() == 0u; }));
    // Read from other threads meanwhile, nothing more is asked.
    const QStringList before = mutter.Calls();
    std::thread reader([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(source.IdleMilliseconds(), 0u);
            std::this_thread::sleep_for(50ms);
        }
    });
    Settle(1s);
    reader.join();
    EXPECT_EQ(mutter.Calls(), before);
}

TEST_F(MutterIdleTest, AGoneMonitorIsUnknownAndANewOneIsAskedAgain) {
    auto mutter = std::make_unique<StandInMutter>(address, "mutter");
    ASSERT_TRUE(mutter->Ok());
    MutterIdleSource source(OnBus());
    ASSERT_EQ(source.IdleMilliseconds(), 0u);

    mutter.reset();
    ASSERT_TRUE(Until([&] { return !source.IdleMilliseconds().has_value(); }));
    Settle(200ms);
    EXPECT_FALSE(source.IdleMilliseconds().has_value()) << "never input now";

    // The new monitor's reading: idle for 7 s already.
    StandInMutter again(address, "mutter2", 7000);
    ASSERT_TRUE(again.Ok());
    ASSERT_TRUE(Until([&] { return source.IdleMilliseconds().has_value(); }));
    EXPECT_GE(*source.IdleMilliseconds(), 7000u);
    EXPECT_EQ(again.Calls().mid(0, 4), Adds() + QStringList{"get"});
    ASSERT_TRUE(Until([&] { return again.Calls().contains("active"); }));
    ASSERT_TRUE(again.Fire(0));
    ASSERT_TRUE(Until([&] { return source.IdleMilliseconds() == 0u; }));
}

TEST_F(MutterIdleTest, NoOtherProgramIsHeard) {
    StandInMutter mutter(address, "mutter");
    ASSERT_TRUE(mutter.Ok());
    MutterIdleSource source(OnBus());
    ASSERT_TRUE(Until([&] {
        QMutexLocker lock(&mutter.monitor.mutex);
        return !mutter.monitor.client.isEmpty();
    }));
    QString client;
    uint shortWatch = 0;
    {
        QMutexLocker lock(&mutter.monitor.mutex);
        client = mutter.monitor.client;
        for (const auto &[id, interval] : mutter.monitor.watches)
            if (interval == DefaultIdleThresholdsMs().front())
                shortWatch = id;
    }
    QDBusConnection other = QDBusConnection::connectToBus(address, "other");
    ASSERT_TRUE(StandInMutter::SendFired(other, client, shortWatch));
    Settle(300ms);
    EXPECT_EQ(source.IdleMilliseconds(), 0u);
    EXPECT_FALSE(mutter.Calls().contains("active"));
    QDBusConnection::disconnectFromBus("other");
}

// An idle inhibitor keeps mutter's idle watches from firing: while none fires, the idle time is
// read again now and then, and a pause found so is dated from the reading.
TEST_F(MutterIdleTest, AReadingFindsAPauseNoWatchTold) {
    StandInMutter mutter(address, "mutter");
    ASSERT_TRUE(mutter.Ok());
    MutterIdleSource::Options options = OnBus();
    options.readingMs = 300;
    MutterIdleSource source(options);
    ASSERT_EQ(source.IdleMilliseconds(), 0u);
    mutter.SetIdle(4000);
    ASSERT_TRUE(Until([&] { return source.IdleMilliseconds().value_or(0) >= 4000; }));
    ASSERT_TRUE(Until([&] { return mutter.Calls().contains("active"); }));
    // Idle now: the watches tell the rest, nothing is read.
    const qsizetype reads = mutter.Calls().count("get");
    Settle(1s);
    EXPECT_EQ(mutter.Calls().count("get"), reads);
}

} // namespace
} // namespace wd

#include "mutter_idle_test.moc"
