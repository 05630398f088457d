#include "timer/front/input_sampler.h"

#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace wd::test {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()> &cond) {
    for (int i = 0; i < 500 && !cond(); ++i)
        std::this_thread::sleep_for(10ms);
    return cond();
}

// The thread asks at its pace and keeps each answer with the moment it came, in order; after a
// stop nothing more is asked, and what was taken stays to be counted once.
TEST(InputSampler, TakesAnswersAtItsPaceUntilStopped) {
    std::atomic<uint64_t> asked{0};
    InputSampler sampler([&] { return InputSample{++asked, MouseButtons{true, false, false}}; }, 20ms);
    sampler.Start();
    ASSERT_TRUE(sampler.Running());
    std::this_thread::sleep_for(250ms);
    sampler.Stop();
    EXPECT_FALSE(sampler.Running());
    const uint64_t askedAtStop = asked;
    std::vector<TakenInput> taken = sampler.TakeSamples();
    ASSERT_EQ(taken.size(), askedAtStop);
    // At its pace: never more than one sample a period (a late wake-up may be followed closely by
    // the next period's, so single gaps say nothing), and under load at least a few.
    EXPECT_GE(taken.size(), 5u);
    EXPECT_LE(taken.size(), 250u / 20 + 2);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].Input.IdleMilliseconds, i + 1);
        EXPECT_TRUE(taken[i].Input.Buttons.Left);
        if (i > 0) {
            EXPECT_GE(taken[i].TakenMs, taken[i - 1].TakenMs);
        }
    }
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(asked, askedAtStop);
    EXPECT_TRUE(sampler.TakeSamples().empty());
}

// A stop does not wait for the next sample, and the sampler starts again after it.
TEST(InputSampler, StopsAtOnceAndStartsAgain) {
    std::atomic<int> asked{0};
    InputSampler sampler([&] { return InputSample{static_cast<uint64_t>(++asked), {}}; }, 10s);
    sampler.Start();
    const auto before = std::chrono::steady_clock::now();
    sampler.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(asked, 0);

    InputSampler quick([&] { return InputSample{static_cast<uint64_t>(++asked), {}}; }, 10ms);
    quick.Start();
    quick.Stop();
    quick.Start();
    std::this_thread::sleep_for(100ms);
    quick.Stop();
    EXPECT_FALSE(quick.TakeSamples().empty());
}

// A display server that stops answering must not hold up the save that follows a stop: the stop
// lets the waiting thread go after its wait, keeps what was taken before, and the sampler starts
// again beside it. The late answer is dropped.
TEST(InputSampler, AQuestionWithoutAnswerDoesNotHoldUpTheStop) {
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    auto asked = std::make_shared<std::atomic<int>>(0);
    InputSampler sampler(
        [asked, answered] {
            const int n = ++*asked;
            if (n == 3)
                answered.wait();
            return InputSample{static_cast<uint64_t>(n), {}};
        },
        10ms);
    sampler.Start();
    while (*asked < 3)
        std::this_thread::sleep_for(5ms);
    const auto before = std::chrono::steady_clock::now();
    sampler.Stop();
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, InputSampler::kStopWait - 100ms);
    EXPECT_LT(waited, InputSampler::kStopWait + 2s);
    EXPECT_FALSE(sampler.Running());
    EXPECT_EQ(sampler.TakeSamples().size(), 2u);

    sampler.Start();
    std::this_thread::sleep_for(100ms);
    answer.set_value();
    std::this_thread::sleep_for(50ms);
    sampler.Stop();
    const std::vector<TakenInput> again = sampler.TakeSamples();
    EXPECT_FALSE(again.empty());
    for (const TakenInput &taken : again)
        EXPECT_NE(taken.Input.IdleMilliseconds, 3u) << "the late answer was kept";
}

// A desktop that tells input by events: no thread and no question; the samples come from its
// changes when taken, on the grid, and a stop hands over what is complete. A desktop that says it
// can only be asked gets the thread.
TEST(InputSampler, ADesktopTellingInputByEventsIsNotAsked) {
    std::atomic<int> asked{0};
    int taken = 0;
    double stoppedAt = 0;
    InputSampler sampler(
        [&] {
            return InputSample{static_cast<uint64_t>(++asked), {}};
        },
        20ms,
        [&](InputChanges &changes) {
            if (++taken == 1) {
                stoppedAt = MonotonicMs() + 10;
                changes.Changes.push_back({InputChange::Kind::Stopped, stoppedAt, {}});
            }
            changes.CompleteToMs = MonotonicMs();
            return true;
        });
    sampler.Start();
    EXPECT_TRUE(sampler.Running());
    EXPECT_TRUE(sampler.ByEvents());
    std::this_thread::sleep_for(150ms);
    const std::vector<TakenInput> first = sampler.TakeSamples();
    ASSERT_GE(first.size(), 4u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].Input.IdleMilliseconds,
                  static_cast<uint64_t>(std::llround(first[i].TakenMs - stoppedAt)));
        if (i > 0) {
            EXPECT_NEAR(first[i].TakenMs - first[i - 1].TakenMs, 20, 1e-6);
        }
    }
    std::this_thread::sleep_for(60ms);
    sampler.Stop();
    EXPECT_FALSE(sampler.Running());
    const std::vector<TakenInput> rest = sampler.TakeSamples();
    ASSERT_FALSE(rest.empty());
    EXPECT_NEAR(rest.front().TakenMs, first.back().TakenMs + 20, 1e-6);
    EXPECT_TRUE(sampler.TakeSamples().empty());
    EXPECT_EQ(asked, 0);

    // A desktop that cannot tell the idle time now: its samples say "unknown", never input now.
    InputSampler unknown({}, 20ms, [](InputChanges &changes) {
        changes.CompleteToMs = MonotonicMs();
        changes.IdleKnown = false;
        return true;
    });
    unknown.Start();
    std::this_thread::sleep_for(100ms);
    const std::vector<TakenInput> untold = unknown.TakeSamples();
    ASSERT_FALSE(untold.empty());
    for (const TakenInput &sample : untold)
        EXPECT_FALSE(sample.Input.IdleMilliseconds.has_value());
    unknown.Stop();

    InputSampler asking(
        [&] {
            return InputSample{static_cast<uint64_t>(++asked), {}};
        },
        10ms, [](InputChanges &) { return false; });
    asking.Start();
    EXPECT_FALSE(asking.ByEvents());
    EXPECT_TRUE(WaitFor([&] { return asked > 0; }));
    asking.Stop();
}

// Without a question to ask there is no thread.
TEST(InputSampler, WithoutAProbeNothingRuns) {
    InputSampler sampler({}, 10ms);
    sampler.Start();
    EXPECT_FALSE(sampler.Running());
}

} // namespace
} // namespace wd::test
