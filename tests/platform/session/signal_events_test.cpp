/*
 * Tests SignalEvents, which turns SIGTERM, SIGHUP and SIGINT into QuitRequested emissions on the
 * Qt event loop. Only one instance per process may have its handlers installed; destroying it
 * restores the earlier dispositions, and a signal that was already ignored stays ignored. Also
 * tests ClockChangeWatcher, which must arm a timerfd without firing. TimerFdSecondsLeft reads that
 * timer's remaining time from /proc so the test can check that the expiry lies decades ahead.
 */
#include "platform/session/signal_events.h"
#include "platform/time/clock_change.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace wd::test {
namespace {

TEST(SignalEventsTest, QuitSignalsArriveOnTheLoop) {
    EnsureCoreApplication();
    SignalEvents events;
    ASSERT_TRUE(events.Install());
    SignalEvents second;
    // While the first instance is installed, a second Install must fail.
    EXPECT_FALSE(second.Install()) << "one handler per process";
    std::vector<int> got;
    QObject::connect(&events, &SignalEvents::QuitRequested, [&got](int s) { got.push_back(s); });
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::raise(s);
    QElapsedTimer waited;
    waited.start();
    // The emissions reach the slot only when the loop runs, not inside raise, so the test pumps
    // events until three arrive or one second passes.
    while (got.size() < 3 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The signals must arrive in the order they were raised.
    EXPECT_EQ(got, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
}

TEST(SignalEventsTest, HandlersAreRemovedAfterwards) {
    EnsureCoreApplication();
    {
        SignalEvents events;
        ASSERT_TRUE(events.Install());
    }
    struct sigaction sa = {};
    ::sigaction(SIGTERM, nullptr, &sa);
    // After the installing instance is destroyed, SIGTERM is back to its default disposition.
    EXPECT_EQ(sa.sa_handler, SIG_DFL);
    SignalEvents again;
    // Destruction also frees the one-per-process slot, so a new instance can install again.
    EXPECT_TRUE(again.Install());
}

TEST(SignalEventsTest, IgnoredSignalStaysIgnored) {
    EnsureCoreApplication();
    // SIGHUP is ignored before Install. The check at the end confirms Install left it ignored and
    // delivered nothing.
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
    // Restores the default so later tests in the process see SIGHUP unchanged.
    std::signal(SIGHUP, SIG_DFL);
}

TEST(ClockChangeTest, ArmsWithoutFiring) {
    EnsureCoreApplication();
    ClockChangeWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    int changes = 0;
    QObject::connect(&watcher, &ClockChangeWatcher::ClockChanged, [&changes] { ++changes; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(changes, 0);
}

// Seconds until the expiry of the process's timerfd, from /proc; -1 when there is none.
long long TimerFdSecondsLeft() {
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Uses the error_code overload, so an fd that cannot be read as a link gives an empty path
        // and is skipped instead of throwing.
        if (std::filesystem::read_symlink(entry.path(), ec).string() != "anon_inode:[timerfd]")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string line;
        while (std::getline(info, line)) {
            long long sec = 0, nsec = 0;
            // The fdinfo line has the form "it_value: (sec, nsec)". Only the seconds are returned.
            if (std::sscanf(line.c_str(), "it_value: (%lld, %lld)", &sec, &nsec) == 2)
                return sec;
        }
    }
    // Returns -1 when there is no timerfd or no it_value line, which fails the comparison below.
    return -1;
}

TEST(ClockChangeTest, TheExpiryLiesFarAheadOfThePresentClock) {
    EnsureCoreApplication();
    ClockChangeWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    // Decades ahead of now, whatever the date: an expiry in the past would fire without end.
    EXPECT_GT(TimerFdSecondsLeft(), 50LL * 365 * 86400);
}

} // namespace
} // namespace wd::test
