// Calls on a file system that may stop answering (a file server gone quiet), each run on a thread
// of its own and waited for up to a time limit. A call over the limit is given up: its key (a
// folder, a mount point) then hangs, and every later call under that key fails at once without
// touching it, until the stuck call has come back. A thread stuck in the kernel cannot be stopped;
// it is left to end by itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace wd {

// One call handed to a thread. The caller's own work runs only while the caller waits for it:
// once given up, the call never runs it (it may refer to the caller's stack).
struct HandedCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool givenUp = false;
};

// Keys whose calls have been stuck for a while (each once per outage), and keys whose stuck calls
// have all come back; each key is named as the call that first stuck named it.
struct StuckOutages {
    std::vector<std::string> Hung, Back;
};

// The calls of one kind, and which of their keys hang.
class CallsWithin {
public:
    CallsWithin() = default;
    CallsWithin(const CallsWithin &) = delete;
    CallsWithin &operator=(const CallsWithin &) = delete;

    bool Hangs(const std::string &key);
    // Runs work on a thread and waits up to limit; false when the key hangs (work never runs) or
    // the call was given up. name stands for the key in the outages (the key when empty).
    bool Run(const std::string &key, std::chrono::milliseconds limit,
             const std::function<void(HandedCall &)> &work, const std::string &name = "");
    // The keys stuck for stuckFor since the last take (a call slow only for a moment is no
    // outage), and those back since.
    StuckOutages Take(std::chrono::milliseconds stuckFor);

private:
    struct Stuck {
        int calls = 0;                               // calls still out
        std::chrono::steady_clock::time_point since; // the first of them given up
        bool told = false;                           // handed out as hung
        std::string name;
    };
    void CameBack(const std::string &key);

    std::mutex mutex_;
    std::map<std::string, Stuck> stuck_;
    std::vector<std::string> back_;
};

} // namespace wd
