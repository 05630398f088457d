/*
 * Store jobs run on one worker thread per Core; the tick submits them and collects their results
 * with TakeFinished or WaitAll. Each Core's mutex guards its queue, its finished results and its
 * running flags. A job past its limit goes through GiveUp, which hands the tick the late steps,
 * moves the old Core to stuck_ and puts a fresh Core in its place. The hung thread then holds only
 * its own shared Core, and later jobs start a new thread on the new one.
 */
#include "timer/state/store_worker.h"

#include <exception>
#include <utility>

namespace wd {

StoreWorker::~StoreWorker() {
    bool stuck = false;
    {
        // Clearing queued drops the jobs not yet started; stopping plus the notify below lets an
        // idle Run leave its wait, and join then waits for a job under way.
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->stopping = true;
        core_->queued.clear();
        stuck = core_->running && core_->givenUp;
    }
    core_->changed.notify_all();
    if (thread_.joinable()) {
        if (stuck)
            thread_.detach();
        else
            thread_.join();
    }
    for (const std::shared_ptr<Core> &core : stuck_) {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->stopping = true;
    }
}

void StoreWorker::Submit(Work work, Apply late) {
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->queued.push_back(Job{std::move(work), std::move(late)});
        // The thread starts lazily with the first job, and again after GiveUp detached the
        // previous one.
        if (!thread_.joinable())
            thread_ = std::thread(Run, core_);
    }
    core_->changed.notify_all();
}

std::vector<StoreWorker::Apply> StoreWorker::GiveUp(std::unique_lock<std::mutex> &lock) {
    // Finished results come first, then the late step of the job under way, then those of the
    // queued jobs, so the tick applies them in the order they were submitted.
    std::vector<Apply> results = std::exchange(core_->finished, {});
    if (core_->runningLate)
        results.push_back(std::move(core_->runningLate));
    for (Job &job : core_->queued)
        if (job.late)
            results.push_back(std::move(job.late));
    core_->queued.clear();
    core_->givenUp = true;
    core_->stopping = true;
    lock.unlock();
    core_->changed.notify_all();
    // The old Core stays in stuck_ so Stuck can see when its thread ends; later jobs go to the new
    // Core on a thread Submit starts.
    stuck_.push_back(std::move(core_));
    core_ = std::make_shared<Core>();
    thread_.detach(); // the thread keeps its core and ends by itself once its call returns
    return results;
}

std::vector<StoreWorker::Apply> StoreWorker::TakeFinished(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(core_->mutex);
    // Only a job under way can be overdue; with the default kNoLimit nothing is ever given up.
    if (core_->running && Clock::now() - core_->started > limit)
        return GiveUp(lock);
    return std::exchange(core_->finished, {});
}

std::vector<StoreWorker::Apply> StoreWorker::WaitAll(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(core_->mutex);
    for (;;) {
        if (core_->queued.empty() && !core_->running)
            return std::exchange(core_->finished, {});
        // While a job runs, the deadline counts from its start: with a 5 s limit and a job started
        // 3 s ago, the wait lasts at most 2 s. While jobs only wait in the queue, it counts from
        // now.
        const Clock::time_point until = core_->running ? core_->started + limit : Clock::now() + limit;
        // A timeout gives up only if a job still runs past its limit; otherwise the loop checks
        // again, since another job may have started meanwhile.
        if (!core_->changed.wait_until(lock, until,
                                       [this] { return core_->queued.empty() && !core_->running; }) &&
            core_->running && Clock::now() - core_->started > limit)
            return GiveUp(lock);
    }
}

int StoreWorker::Stuck() {
    // A stuck Core whose thread has set ended is dropped; what remains counts the given-up threads
    // still hanging.
    std::erase_if(stuck_, [](const std::shared_ptr<Core> &core) {
        std::lock_guard<std::mutex> lock(core->mutex);
        return core->ended;
    });
    return static_cast<int>(stuck_.size());
}

void StoreWorker::Run(std::shared_ptr<Core> core) {
    std::unique_lock<std::mutex> lock(core->mutex);
    for (;;) {
        core->changed.wait(lock, [&] { return core->stopping || !core->queued.empty(); });
        if (core->stopping)
            break;
        Job job = std::move(core->queued.front());
        core->queued.pop_front();
        core->running = true;
        core->runningLate = std::move(job.late);
        core->started = Clock::now();
        // The mutex is released while the job runs, so Submit, TakeFinished and WaitAll never wait
        // on a store call.
        lock.unlock();
        Apply result;
        try {
            // An escaping exception leaves result empty, and an empty result is not added to
            // finished.
            result = job.work();
        } catch (const std::exception &) {
            // The jobs catch their own failures and say them in their result.
        }
        lock.lock();
        core->running = false;
        core->runningLate = {};
        if (core->givenUp)
            break; // its late step was applied instead
        if (result)
            core->finished.push_back(std::move(result));
        core->changed.notify_all();
    }
    // Set with the lock still held after the loop, which is what Stuck reads under the same mutex.
    core->ended = true;
}

} // namespace wd
