// The 100 ms input samples. Where the desktop tells input by events, no thread: the samples of
// each period are derived from the changes it learnt when the main loop takes them (input_slots.h),
// so nothing wakes while no input comes. Where it can only be asked, a plain thread waits for each
// period's deadline (ten wake-ups a second of an event loop cost more than the two questions they
// ask), asks the desktop for the idle time and the buttons and keeps each answer with the moment it
// was taken; the main loop counts them before each tick, in the order they were taken. The thread
// touches nothing of the timer's state. It waits in one poll of an eventfd that a stop writes (a
// condition variable's timed wait cost a second system call a sample), and the samples go into
// buffers that are handed back and forth, so that a second of samples allocates nothing.
#pragma once

#include "platform/desktop/input_changes.h"
#include "timer/front/input_slots.h"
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
    // Moves the changes the desktop learnt into the argument; false where it can only be asked.
    // Called on the main loop's thread.
    using Changes = std::function<bool(InputChanges &)>;

    // At most this many samples wait to be counted (five minutes); when the main loop is held up
    // longer, the oldest are dropped rather than memory growing without end.
    static constexpr size_t kMaxWaiting = 3000;
    // How long a stop waits for a question to the desktop that is under way.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    InputSampler(Probe probe, std::chrono::milliseconds period, Changes changes = {});
    ~InputSampler();
    InputSampler(const InputSampler &) = delete;
    InputSampler &operator=(const InputSampler &) = delete;

    void Start();
    // Ends the thread; the samples taken stay to be counted. A save follows a stop, and a display
    // server that no longer answers must not hold it up: a thread still waiting for its answer
    // after kStopWait is let go, and whatever it gets later is dropped.
    void Stop();
    bool Running() const { return thread_.joinable() || byEvents_; }
    // Started on the desktop's events, without a thread.
    bool ByEvents() const { return byEvents_; }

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
    // The slots the desktop's changes complete, into out.
    void TakeSlots(std::vector<TakenInput> &out);
    static void Run(Probe probe, std::chrono::milliseconds period, std::shared_ptr<Samples> samples,
                    std::shared_ptr<Control> control);

    Probe probe_;
    std::chrono::milliseconds period_;
    std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
    std::shared_ptr<Control> control_;
    std::thread thread_;
    Changes changes_;
    bool byEvents_ = false;
    InputSlots slots_;
    InputChanges learnt_; // the buffer the desktop's changes come in
};

} // namespace wd
