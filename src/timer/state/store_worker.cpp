#include "timer/state/store_worker.h"

#include <exception>
#include <utility>

namespace wd {

StoreWorker::~StoreWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StoreWorker::Submit(Work work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(work));
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

std::vector<StoreWorker::Apply> StoreWorker::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(finished_, {});
}

std::vector<StoreWorker::Apply> StoreWorker::WaitAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_.empty() && running_ == 0; });
    return std::exchange(finished_, {});
}

void StoreWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_)
            return;
        Work work = std::move(queued_.front());
        queued_.pop_front();
        ++running_;
        lock.unlock();
        Apply result;
        try {
            result = work();
        } catch (const std::exception &) {
            // The jobs catch their own failures and say them in their result.
        }
        lock.lock();
        --running_;
        if (result)
            finished_.push_back(std::move(result));
        changed_.notify_all();
    }
}

} // namespace wd
