// A call under a key that does not answer in time is given up: the key hangs, later calls under it
// fail at once without running, the outage is named as the first stuck call named it, and once the
// stuck call comes back the key answers again.
#include "platform/files/calls_within.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace wd {
namespace {

using namespace std::chrono_literals;

TEST(CallsWithin, AStuckCallHangsItsKeyUntilItComesBackAndIsNamedAsItsCallerSaid) {
    CallsWithin calls;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(calls.Run(
        "/mnt/share", 100ms, [answered](HandedCall &) { answered.wait(); }, "/mnt/share/team"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(calls.Hangs("/mnt/share"));
    EXPECT_FALSE(calls.Hangs("/mnt/other"));

    std::atomic<bool> ran{false};
    EXPECT_FALSE(calls.Run(
        "/mnt/share", 5s, [&ran](HandedCall &) { ran = true; }, "/mnt/share/north"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "a hung key answers at once";
    EXPECT_TRUE(calls.Run("/mnt/other", 5s, [&ran](HandedCall &) { ran = true; }));
    EXPECT_TRUE(ran) << "another key is not held up";

    EXPECT_TRUE(calls.Take(10s).Hung.empty()) << "not an outage before it lasts";
    StuckOutages outages = calls.Take(0ms);
    EXPECT_EQ(outages.Hung, std::vector<std::string>{"/mnt/share/team"});
    EXPECT_TRUE(calls.Take(0ms).Hung.empty()) << "handed out once per outage";

    answer.set_value();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (outages.Back.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        outages = calls.Take(0ms);
    }
    EXPECT_EQ(outages.Back, std::vector<std::string>{"/mnt/share/team"});
    EXPECT_FALSE(calls.Hangs("/mnt/share"));
    ran = false;
    EXPECT_TRUE(calls.Run("/mnt/share", 5s, [&ran](HandedCall &) { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace wd
