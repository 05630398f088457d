// The store thread runs its jobs in the order given and hands the results back without ever
// making the tick wait, unless it asks to.
#include "timer/process/timer.h"
#include "timer/state/store_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace wd::test {
namespace {

using namespace std::chrono_literals;

TEST(StoreWorker, ResultsComeInOrderAndOnlyWaitAllWaits) {
    StoreWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> applied;
    auto job = [&applied](int n, std::shared_future<void> gate) {
        return [&applied, n, gate]() -> StoreWorker::Apply {
            gate.wait();
            return [&applied, n](TimerState &) { applied.push_back(n); };
        };
    };
    std::promise<void> open;
    open.set_value();
    const std::shared_future<void> opened = open.get_future().share();
    worker.Submit(job(1, released));
    for (int n = 2; n <= 5; ++n)
        worker.Submit(job(n, opened));

    // The first job holds the thread: nothing is finished, and taking the results does not wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.TakeFinished().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);

    release.set_value();
    FrozenClock clock;
    Timer state(clock);
    for (StoreWorker::Apply &apply : worker.WaitAll())
        apply(state);
    EXPECT_EQ(applied, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(worker.TakeFinished().empty());
}

TEST(StoreWorker, EndingFinishesTheJobUnderWayAndDropsTheRest) {
    std::atomic<int> ran = 0;
    std::promise<void> started;
    {
        StoreWorker worker;
        worker.Submit([&]() -> StoreWorker::Apply {
            started.set_value();
            std::this_thread::sleep_for(200ms);
            ++ran;
            return {};
        });
        worker.Submit([&]() -> StoreWorker::Apply {
            ++ran;
            return {};
        });
        started.get_future().wait();
    }
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace wd::test
