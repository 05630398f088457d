/*
 * Run hands work to a detached thread and waits on its HandedCall; on timeout it marks the call
 * given up and counts it under its key in stuck_. A given-up thread that finishes reports through
 * CameBack, which queues the key's name in back_ once all its stuck calls are back. Take hands out
 * each long-stuck key once, together with the names back since.
 */
#include "platform/files/calls_within.h"

#include <memory>
#include <thread>
#include <utility>

namespace wd {

bool CallsWithin::Hangs(const std::string &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return stuck_.count(key) > 0;
}

void CallsWithin::CameBack(const std::string &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = stuck_.find(key);
    // A key hung by two given-up calls stays hung until both have returned; only the last one
    // erases it and reports it back.
    if (it != stuck_.end() && --it->second.calls == 0) {
        back_.push_back(it->second.name);
        stuck_.erase(it);
    }
}

bool CallsWithin::Run(const std::string &key, std::chrono::milliseconds limit,
                      const std::function<void(HandedCall &)> &work, const std::string &name) {
    if (Hangs(key))
        return false;
    auto call = std::make_shared<HandedCall>();
    // The registry lives as long as the program (its user never destroys it), as the thread may.
    std::thread([this, call, work, key] {
        work(*call);
        bool givenUp = false;
        {
            // givenUp is read under the same mutex that Run holds while it sets it, so either the
            // waiter sees finished or the thread sees givenUp, never neither.
            std::lock_guard<std::mutex> lock(call->mutex);
            call->finished = true;
            givenUp = call->givenUp;
        }
        call->done.notify_all();
        if (givenUp)
            CameBack(key);
    }).detach();
    std::unique_lock<std::mutex> lock(call->mutex);
    if (call->done.wait_for(lock, limit, [&] { return call->finished; }))
        return true;
    call->givenUp = true;
    std::lock_guard<std::mutex> registry(mutex_);
    Stuck &stuck = stuck_[key];
    if (stuck.calls++ == 0) {
        stuck.since = std::chrono::steady_clock::now();
        stuck.name = name.empty() ? key : name;
    }
    return false;
}

StuckOutages CallsWithin::Take(std::chrono::milliseconds stuckFor) {
    std::lock_guard<std::mutex> lock(mutex_);
    StuckOutages outages;
    for (auto &[key, stuck] : stuck_)
        if (!stuck.told && std::chrono::steady_clock::now() - stuck.since >= stuckFor) {
            stuck.told = true;
            outages.Hung.push_back(stuck.name);
        }
    outages.Back = std::exchange(back_, {});
    return outages;
}

} // namespace wd
