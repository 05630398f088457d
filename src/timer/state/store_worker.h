// Reads and writes of document stores on a thread of their own, so the one-second tick is never
// held up by one. The tick hands a job over with a copy of everything it needs; the job's result
// comes back as a step the tick applies to its own state, in the order the jobs were given.
// Nothing of the timer's state is touched on the worker's thread.
//
// A job that has not finished within the time limit (a file server that stopped answering) is given
// up: the tick applies what the job said to do when late, and so for every job queued behind it,
// and later jobs go to a fresh thread. A thread stuck in a call on a hung mount cannot be stopped;
// its job's result is thrown away when it comes, and its coming says the server answers again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wd {

struct TimerState;

class StoreWorker {
public:
    // Run by the tick, on the tick's thread.
    using Apply = std::function<void(TimerState &)>;
    // Run on the worker's thread; what it returns is applied by the tick.
    using Work = std::function<Apply()>;
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kNoLimit = std::chrono::hours(24 * 365);

    StoreWorker() = default;
    // The job under way finishes (a stuck one is left to the end of the process); jobs not started
    // are dropped (the timer finishes its jobs with WaitAll before it ends).
    ~StoreWorker();
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    // Queues a job; the thread starts with the first one. late is applied instead of the job's
    // result when the job is given up.
    void Submit(Work work, Apply late = {});
    // The results of the jobs finished so far, in order, and the late steps of the jobs given up:
    // a job under way for longer than limit, and those queued behind it. Never waits.
    std::vector<Apply> TakeFinished(Clock::duration limit = kNoLimit);
    // Waits until every job given has finished, giving up a job under way for longer than limit;
    // their results (or late steps), in order.
    std::vector<Apply> WaitAll(Clock::duration limit = kNoLimit);
    // Jobs given up whose threads are still stuck (0: their servers answer again).
    int Stuck();

private:
    struct Job {
        Work work;
        Apply late;
    };
    struct Core {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Job> queued;
        std::vector<Apply> finished;
        bool running = false;
        Apply runningLate;
        Clock::time_point started;
        bool stopping = false;
        bool givenUp = false; // the job under way was given up: its result goes
        bool ended = false;   // the thread has left
    };
    static void Run(std::shared_ptr<Core> core);
    // Gives up the job under way and the queued ones (core's mutex held); their late steps.
    std::vector<Apply> GiveUp(std::unique_lock<std::mutex> &lock);

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::thread thread_;
    std::vector<std::shared_ptr<Core>> stuck_;
};

} // namespace wd
