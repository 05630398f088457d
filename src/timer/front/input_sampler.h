// The 100 ms input sampler on a thread of its own. Ten wake-ups a second of an event loop cost
// more than the two questions they ask, so a plain thread waits for each period's deadline, asks
// the desktop for the idle time and the buttons and keeps each answer with the moment it was
// taken; the main loop counts them before each tick, in the order they were taken. The thread
// touches nothing of the timer's state. It waits in one poll of an eventfd that a stop writes (a
// condition variable's timed wait cost a second system call a sample), and the samples go into
// buffers that are handed back and forth, so that a second of samples allocates nothing.
#pragma once

#include "timer/front/last_input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wd {

class InputSampler {
public:
    // Asks the desktop for one sample; called on the sampler's thread.
    using Probe = std::function<InputSample()>;

    // At most this many samples wait to be counted (five minutes); when the main loop is held up
    // longer, the oldest are dropped rather than memory growing without end.
    static constexpr size_t kMaxWaiting = 3000;
    // How long a stop waits for a question to the desktop that is under way.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    InputSampler(Probe probe, std::chrono::milliseconds period);
    ~InputSampler();
    InputSampler(const InputSampler &) = delete;
    InputSampler &operator=(const InputSampler &) = delete;

    void Start();
    // Ends the thread; the samples taken stay to be counted. A save follows a stop, and a display
    // server that no longer answers must not hold it up: a thread still waiting for its answer
    // after kStopWait is let go, and whatever it gets later is dropped.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // The samples taken since the last call, oldest first.
    std::vector<TakenInput> TakeSamples();
    // The same into taken, whose buffer the sampler keeps for the next samples.
    void TakeSamples(std::vector<TakenInput> &taken);

private:
    // The samples, shared with every thread the sampler started (a thread let go may outlive
    // the sampler).
    struct Samples {
        std::mutex mutex;
        std::vector<TakenInput> waiting;
    };
    // One thread's stop request and end. A stop sets stopping and writes wake.
    struct Control {
        Control();
        ~Control();
        Control(const Control &) = delete;
        Control &operator=(const Control &) = delete;
        // Waits until the deadline or a stop; true when stopping.
        bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;
        std::mutex mutex;
        std::condition_variable changed;
        std::atomic<bool> stopping = false;
        bool finished = false;
        int wake = -1; // eventfd
    };
    static void Run(Probe probe, std::chrono::milliseconds period, std::shared_ptr<Samples> samples,
                    std::shared_ptr<Control> control);

    Probe probe_;
    std::chrono::milliseconds period_;
    std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
    std::shared_ptr<Control> control_;
    std::thread thread_;
};

} // namespace wd
