// The store thread runs its jobs in the order given and hands the results back without ever
// making the tick wait, unless it asks to.
#include "timer/process/timer.h"
#include "timer/state/store_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace wd::test {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()> &done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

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

// A job over the time limit is given up with the jobs queued behind it: their late steps come in
// order, later jobs run on a fresh thread, and the stuck job's own result, when it comes, is never
// applied; its coming back is told once. Waiting for every job is bounded the same way.
TEST(StoreWorker, AJobOverItsLimitIsGivenUpAndLaterJobsRunOnAFreshThread) {
    for (const bool waitAll : {false, true}) {
        SCOPED_TRACE(waitAll ? "WaitAll" : "TakeFinished");
        FrozenClock clock;
        Timer state(clock);
        std::vector<std::string> applied;
        auto step = [&applied](std::string what) {
            return [&applied, what](TimerState &) { applied.push_back(what); };
        };
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        StoreWorker worker;
        worker.Submit(
            [released, step]() -> StoreWorker::Apply {
                released.wait(); // a call on a mount that stopped answering
                return step("stuck result");
            },
            step("stuck late"));
        worker.Submit([step]() -> StoreWorker::Apply { return step("queued result"); }, step("queued late"));
        const auto start = std::chrono::steady_clock::now();
        std::vector<StoreWorker::Apply> late;
        if (waitAll) {
            late = worker.WaitAll(100ms);
        } else {
            EXPECT_TRUE(worker.TakeFinished(100ms).empty()) << "not over the limit yet";
            std::this_thread::sleep_for(150ms);
            late = worker.TakeFinished(100ms);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        for (StoreWorker::Apply &apply : late)
            apply(state);
        EXPECT_EQ(applied, (std::vector<std::string>{"stuck late", "queued late"}));
        EXPECT_EQ(worker.Stuck(), 1);

        worker.Submit([step]() -> StoreWorker::Apply { return step("later result"); });
        for (StoreWorker::Apply &apply : worker.WaitAll(1s))
            apply(state);
        EXPECT_EQ(applied.back(), "later result");

        release.set_value();
        EXPECT_TRUE(WaitFor([&] { return worker.Stuck() == 0; }));
        for (StoreWorker::Apply &apply : worker.WaitAll(1s))
            apply(state);
        EXPECT_EQ(applied, (std::vector<std::string>{"stuck late", "queued late", "later result"}));
    }
}

} // namespace
} // namespace wd::test
