#include "timer/input_sampler.h"

#include "platform/clock.h"

namespace wd {

InputSampler::InputSampler(Probe probe, std::chrono::milliseconds period)
    : probe_(std::move(probe)), period_(period) {}

InputSampler::~InputSampler() {
    Stop();
}

void InputSampler::Start() {
    if (Running() || !probe_)
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void InputSampler::Stop() {
    if (!Running())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::vector<TakenInput> InputSampler::TakeSamples() {
    std::lock_guard lock(mutex_);
    std::vector<TakenInput> taken;
    taken.swap(waiting_);
    return taken;
}

void InputSampler::Run() {
    // Fixed deadlines, so that a slow answer does not shift the samples that follow.
    auto next = std::chrono::steady_clock::now() + period_;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (wake_.wait_until(lock, next, [this] { return stopping_; }))
            return;
        lock.unlock();
        const TakenInput taken{probe_(), MonotonicMs()};
        lock.lock();
        if (waiting_.size() >= kMaxWaiting)
            waiting_.erase(waiting_.begin());
        waiting_.push_back(taken);
        next += period_;
        // Periods missed (the machine slept, or an answer took longer) are dropped, as the
        // event loop's timers drop theirs.
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now + period_;
    }
}

} // namespace wd
