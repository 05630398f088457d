/*
 * Checks that SignalEvents turns SIGTERM, SIGHUP and SIGINT into QuitRequested emissions delivered
 * through the Qt event loop. It also checks that only one instance per process can install, and
 * that destruction restores the earlier disposition, including an ignored one. ClockChangeWatcher
 * is checked only for starting without emitting. Every test first needs the one QCoreApplication
 * that EnsureQtCore makes.
 */
#include "platform/clock_change.h"
#include "platform/signal_events.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace wd::test {
namespace {

// Makes a QCoreApplication only once per test process. The static locals outlive every test, and
// argc and argv must stay valid for the application's whole life.
void EnsureQtCore() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_platform";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

TEST(SignalEventsTest, QuitSignalsArriveOnTheLoop) {
    EnsureQtCore();
    SignalEvents events;
    ASSERT_TRUE(events.Install());
    SignalEvents second;
    // While the first instance holds the handlers, a second Install is refused.
    EXPECT_FALSE(second.Install()) << "one handler per process";
    std::vector<int> got;
    QObject::connect(&events, &SignalEvents::QuitRequested, [&got](int s) { got.push_back(s); });
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::raise(s);
    QElapsedTimer waited;
    waited.start();
    // Delivery is asynchronous, so events are pumped until all three arrive or a second has
    // passed; the order must match the order of raising.
    while (got.size() < 3 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(got, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
}

TEST(SignalEventsTest, HandlersAreRemovedAfterwards) {
    EnsureQtCore();
    {
        SignalEvents events;
        ASSERT_TRUE(events.Install());
    }
    struct sigaction sa = {};
    ::sigaction(SIGTERM, nullptr, &sa);
    // Once the instance is destroyed, SIGTERM is back to the default action and a new instance can
    // install again.
    EXPECT_EQ(sa.sa_handler, SIG_DFL);
    SignalEvents again;
    EXPECT_TRUE(again.Install());
}

TEST(SignalEventsTest, IgnoredSignalStaysIgnored) {
    EnsureQtCore();
    // A signal ignored before Install stays ignored: raising it emits nothing, and SIG_IGN is
    // still in place after destruction.
    std::signal(SIGHUP, SIG_IGN);
    {
        SignalEvents events;
        ASSERT_TRUE(events.Install());
        int got = 0;
        QObject::connect(&events, &SignalEvents::QuitRequested, [&got](int) { ++got; });
        ::raise(SIGHUP);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(got, 0);
    }
    struct sigaction sa = {};
    ::sigaction(SIGHUP, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_IGN);
    // Restores the default so that later tests see SIGHUP untouched.
    std::signal(SIGHUP, SIG_DFL);
}

TEST(ClockChangeTest, ArmsWithoutFiring) {
    EnsureQtCore();
    ClockChangeWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    int changes = 0;
    QObject::connect(&watcher, &ClockChangeWatcher::ClockChanged, [&changes] { ++changes; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace wd::test
