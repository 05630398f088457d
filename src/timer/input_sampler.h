// The 100 ms input sampler on a thread of its own. Ten wake-ups a second of an event loop cost
// more than the two questions they ask, so a plain thread waits for each period's deadline, asks
// the desktop for the idle time and the buttons and keeps each answer with the moment it was
// taken; the main loop counts them before each tick, in the order they were taken. The thread
// touches nothing of the timer's state.
#pragma once

#include "timer/last_input.h"

#include <chrono>
#include <condition_variable>
#include <functional>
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

    InputSampler(Probe probe, std::chrono::milliseconds period);
    ~InputSampler();
    InputSampler(const InputSampler &) = delete;
    InputSampler &operator=(const InputSampler &) = delete;

    void Start();
    // Waits for the thread to end; the samples taken stay to be counted.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // The samples taken since the last call, oldest first.
    std::vector<TakenInput> TakeSamples();

private:
    void Run();

    Probe probe_;
    std::chrono::milliseconds period_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<TakenInput> waiting_;
};

} // namespace wd
