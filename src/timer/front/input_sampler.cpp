#include "timer/front/input_sampler.h"

#include "platform/time/clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace wd {

namespace {
// Room for a few seconds of samples before the first hand-over.
constexpr size_t kReservedSamples = 64;
} // namespace

InputSampler::Control::Control() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InputSampler::Control::~Control() {
    if (wake >= 0)
        close(wake);
}

bool InputSampler::Control::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
    while (!stopping.load()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return false;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
        pollfd fd{wake, POLLIN, 0};
        // Without an eventfd the wait is a plain sleep and a stop waits for its end.
        if (ppoll(&fd, wake >= 0 ? 1 : 0, &timeout, nullptr) < 0 && errno != EINTR)
            return stopping.load();
    }
    return true;
}

InputSampler::InputSampler(Probe probe, std::chrono::milliseconds period, Changes changes)
    : probe_(std::move(probe)), period_(period), changes_(std::move(changes)) {
    samples_->waiting.reserve(kReservedSamples);
}

InputSampler::~InputSampler() {
    Stop();
}

void InputSampler::Start() {
    if (Running())
        return;
    learnt_.Changes.clear();
    if (changes_ && changes_(learnt_)) {
        byEvents_ = true;
        AddInputChanges(slots_, learnt_.Changes);
        StartInputSlots(slots_, MonotonicMs(), static_cast<double>(period_.count()));
        return;
    }
    if (!probe_)
        return;
    control_ = std::make_shared<Control>();
    thread_ = std::thread(&InputSampler::Run, probe_, period_, samples_, control_);
}

void InputSampler::Stop() {
    if (byEvents_) {
        std::lock_guard samplesLock(samples_->mutex);
        TakeSlots(samples_->waiting);
        byEvents_ = false;
        return;
    }
    if (!Running())
        return;
    std::unique_lock lock(control_->mutex);
    control_->stopping = true;
    if (control_->wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(control_->wake, &one, sizeof one);
    }
    const bool ended = control_->changed.wait_for(lock, kStopWait, [this] { return control_->finished; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
    control_.reset();
}

std::vector<TakenInput> InputSampler::TakeSamples() {
    std::vector<TakenInput> taken;
    TakeSamples(taken);
    return taken;
}

void InputSampler::TakeSamples(std::vector<TakenInput> &taken) {
    taken.clear();
    {
        std::lock_guard lock(samples_->mutex);
        taken.swap(samples_->waiting);
    }
    if (byEvents_)
        TakeSlots(taken);
}

void InputSampler::TakeSlots(std::vector<TakenInput> &out) {
    learnt_.Changes.clear();
    learnt_.IdleKnown = true;
    changes_(learnt_);
    AddInputChanges(slots_, learnt_.Changes);
    const size_t before = out.size();
    TakeInputSlots(slots_, learnt_.CompleteToMs, kMaxWaiting - std::min(before, kMaxWaiting), out);
    if (!learnt_.IdleKnown)
        for (size_t i = before; i < out.size(); ++i)
            out[i].Input.IdleMilliseconds.reset();
}

void InputSampler::Run(Probe probe, std::chrono::milliseconds period, std::shared_ptr<Samples> samples,
                       std::shared_ptr<Control> control) {
    // Fixed deadlines, so that a slow answer does not shift the samples that follow.
    auto next = std::chrono::steady_clock::now() + period;
    while (!control->WaitUntil(next)) {
        const TakenInput taken{probe(), MonotonicMs()};
        std::lock_guard lock(control->mutex);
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
    std::lock_guard lock(control->mutex);
    control->finished = true;
    control->changed.notify_all();
}

} // namespace wd
