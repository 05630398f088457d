// A store that stops answering (a hung file server) costs the tick nothing and no counted second:
// the write over the time limit is given up, its time waits in the pending file, the user is told
// once, and once the store answers again the time is added exactly once: whether the stuck write
// had not read the store yet or was about to land when it was given up, and when another timer of
// the user merged the kept time while the write was stuck.
#include "timer/tick_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace wd::test {
namespace {

using namespace std::chrono_literals;

enum class HangsAt { BeforeRead, BeforeLanding, WhileAnotherTimerMerges };

class StoreOutageTick : public TickTest, public ::testing::WithParamInterface<HangsAt> {
protected:
    StoreOutageTick() {
        state.store.WritesOffTick = true; // as the timer runs
        state.store.JobLimitSeconds = 1;
    }
    ~StoreOutageTick() override { FinishStoreJobs(state); }

    // Seconds the pending file holds for the document: kept ones (owner empty) and copies of this
    // process.
    int64_t Pending(const std::string &doc, bool kept) {
        int64_t seconds = 0;
        for (const PendingEntry &e : ParsePendingFile(ReadTextFile(PendingFilePath(state.common))))
            if (e.DocPath == doc && e.Owner.empty() == kept)
                seconds += e.Delta.ElapsedSeconds;
        return seconds;
    }
    size_t Said(const std::string &part) {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_P(StoreOutageTick, AHungWriteIsGivenUpAndItsTimeStoredOnce) {
    const std::string doc = Drawing("shared.dwg");
    const std::string folder = ExtractFileDir(doc);
    const WindowId w = OpenCad("AutoCAD - [" + doc + "]");
    Tick(5);
    FinishStoreJobs(state); // the store's read
    // The server stops answering for 1.5 s; the window closes, and its store is written then.
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    auto first = std::make_shared<std::atomic<bool>>(true);
    auto hang = [answered, first] {
        if (first->exchange(false)) // the write under way; later calls find the server back
            answered.wait();
    };
    if (GetParam() == HangsAt::BeforeLanding)
        store.beforeLanding = hang;
    else
        store.beforeUpdate = hang;
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick();
    std::this_thread::sleep_for(1200ms);
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Tick();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the tick never waits for the store";
    }
    EXPECT_EQ(Pending(doc, true), 5) << "the given-up write's time waits in the pending file";
    EXPECT_EQ(Pending(doc, false), 0);
    EXPECT_EQ(Said("The shared folder " + folder + " cannot be reached; your time is kept"), 1u) << LogText();
    EXPECT_EQ(Said("has been written"), 0u);
    Tick(11); // no merge while the write is stuck
    EXPECT_EQ(Pending(doc, true), 5);
    if (GetParam() == HangsAt::WhileAnotherTimerMerges) {
        std::unique_ptr<Timer> other = Restarted();
        MergePendingStores(other->store, other->cache, other->common, &store, clock.Now(), true);
        EXPECT_EQ(Stored(doc).elapsed, 5);
        EXPECT_EQ(Pending(doc, true), 0);
    }

    answer.set_value(); // the stuck write goes on
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (state.store.Worker.Stuck() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(state.store.Worker.Stuck(), 0);
    store.beforeUpdate = nullptr;
    store.beforeLanding = nullptr;
    Tick(); // back: the kept time is merged at once
    FinishStoreJobs(state);
    Tick();
    EXPECT_EQ(Stored(doc).elapsed, 5) << "once, never twice";
    EXPECT_EQ(Pending(doc, true) + Pending(doc, false), 0);
    EXPECT_EQ(Said("The time kept while " + folder + " could not be reached has been written."), 1u)
        << LogText();
    EXPECT_EQ(Said("cannot be reached"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hang, StoreOutageTick,
                         ::testing::Values(HangsAt::BeforeRead, HangsAt::BeforeLanding,
                                           HangsAt::WhileAnotherTimerMerges),
                         [](const ::testing::TestParamInfo<HangsAt> &info) {
                             return std::string(info.param == HangsAt::BeforeRead ? "BeforeRead"
                                                : info.param == HangsAt::BeforeLanding
                                                    ? "BeforeLanding"
                                                    : "WhileAnotherTimerMerges");
                         });

} // namespace
} // namespace wd::test
