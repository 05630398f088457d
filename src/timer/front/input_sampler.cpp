#include "timer/front/input_sampler.h"

#include "platform/time/clock.h"

namespace wd {

InputSampler::InputSampler(Probe probe, std::chrono::milliseconds period)
    : probe_(std::move(probe)), period_(period) {}

InputSampler::~InputSampler() {
    Stop();
}

void InputSampler::Start() {
    if (Running() || !probe_)
        return;
    control_ = std::make_shared<Control>();
    thread_ = std::thread(&InputSampler::Run, probe_, period_, samples_, control_);
}

void InputSampler::Stop() {
    if (!Running())
        return;
    std::unique_lock lock(control_->mutex);
    control_->stopping = true;
    control_->changed.notify_all();
    const bool ended = control_->changed.wait_for(lock, kStopWait, [this] { return control_->finished; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
    control_.reset();
}

std::vector<TakenInput> InputSampler::TakeSamples() {
    std::lock_guard lock(samples_->mutex);
    std::vector<TakenInput> taken;
    taken.swap(samples_->waiting);
    return taken;
}

void InputSampler::Run(Probe probe, std::chrono::milliseconds period, std::shared_ptr<Samples> samples,
                       std::shared_ptr<Control> control) {
    // Fixed deadlines, so that a slow answer does not shift the samples that follow.
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(control->mutex);
    for (;;) {
        if (control->changed.wait_until(lock, next, [&] { return control->stopping; }))
            break;
        lock.unlock();
        const TakenInput taken{probe(), MonotonicMs()};
        lock.lock();
        if (control->stopping)
            break; // asked to stop while the question was under way; the sampler may have let go
        {
            std::lock_guard samplesLock(samples->mutex);
            if (samples->waiting.size() >= kMaxWaiting)
                samples->waiting.erase(samples->waiting.begin());
            samples->waiting.push_back(taken);
        }
        next += period;
        // Periods missed (the machine slept, or an answer took longer) are dropped, as the
        // event loop's timers drop theirs.
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now + period;
    }
    control->finished = true;
    control->changed.notify_all();
}

} // namespace wd
