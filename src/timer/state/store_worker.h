// Reads and writes of large document stores on a thread of their own, so the one-second tick is
// never held up by one. The tick hands a job over with a copy of everything it needs; the job's
// result comes back as a step the tick applies to its own state, in the order the jobs were given.
// Nothing of the timer's state is touched on the worker's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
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

    StoreWorker() = default;
    // The job under way finishes; jobs not started are dropped (the timer finishes its jobs with
    // WaitAll before it ends).
    ~StoreWorker();
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    // Queues a job; the thread starts with the first one.
    void Submit(Work work);
    // The results of the jobs finished so far, in order; never waits.
    std::vector<Apply> TakeFinished();
    // Waits until every job given has finished; their results, in order.
    std::vector<Apply> WaitAll();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> queued_;
    std::vector<Apply> finished_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace wd
