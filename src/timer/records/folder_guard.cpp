#include "timer/records/folder_guard.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "shared/record_file.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace wd {

namespace {

// One call handed to a thread. The caller's change runs only while the caller waits for it:
// once given up, the call never runs it (it may refer to the caller's stack).
struct Call {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool givenUp = false;
};

struct Stuck {
    int calls = 0;                               // calls still out
    std::chrono::steady_clock::time_point since; // the first of them given up
    bool told = false;                           // handed out as hung
};

struct Outages {
    std::mutex mutex;
    std::map<std::string, Stuck> stuck;
    std::vector<std::string> back;
};

Outages &TheOutages() {
    static Outages outages;
    return outages;
}

bool FolderHangs(const std::string &folder) {
    Outages &o = TheOutages();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.stuck.count(folder) > 0;
}

void CallCameBack(const std::string &folder) {
    Outages &o = TheOutages();
    std::lock_guard<std::mutex> lock(o.mutex);
    auto it = o.stuck.find(folder);
    if (it != o.stuck.end() && --it->second.calls == 0) {
        o.stuck.erase(it);
        o.back.push_back(folder);
    }
}

// Runs work(call) on a thread and waits up to limit; false when it was given up.
bool RunWithin(const std::string &folder, std::chrono::milliseconds limit,
               const std::function<void(Call &)> &work) {
    auto call = std::make_shared<Call>();
    std::thread([call, work, folder] {
        work(*call);
        bool givenUp = false;
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            call->finished = true;
            givenUp = call->givenUp;
        }
        call->done.notify_all();
        if (givenUp)
            CallCameBack(folder);
    }).detach();
    std::unique_lock<std::mutex> lock(call->mutex);
    if (call->done.wait_for(lock, limit, [&] { return call->finished; }))
        return true;
    call->givenUp = true;
    Outages &o = TheOutages();
    std::lock_guard<std::mutex> outages(o.mutex);
    Stuck &stuck = o.stuck[folder];
    if (stuck.calls++ == 0)
        stuck.since = std::chrono::steady_clock::now();
    return false;
}

} // namespace

bool CallWithin(const std::string &folder, const std::function<void()> &call,
                std::chrono::milliseconds limit) {
    return !FolderHangs(folder) && RunWithin(folder, limit, [call](Call &) { call(); });
}

UpdateResult UpdateSharedFileWithin(const std::string &path, std::chrono::milliseconds lockWait,
                                    const FileChange &change, std::chrono::milliseconds limit) {
    const std::string folder = ExtractFileDir(path);
    if (FolderHangs(folder))
        return UpdateResult::WriteFailed;
    auto result = std::make_shared<UpdateResult>(UpdateResult::WriteFailed);
    const bool finished = RunWithin(folder, limit, [path, lockWait, change, result](Call &call) {
        *result = UpdateSharedFile(path, lockWait, [&](const std::optional<std::string> &current) {
            // The caller's change, under the call's lock: the caller cannot give up meanwhile.
            std::lock_guard<std::mutex> lock(call.mutex);
            return call.givenUp ? std::optional<std::string>() : change(current);
        });
    });
    return finished ? *result : UpdateResult::WriteFailed;
}

std::optional<std::string> ReadFileWithin(const std::string &path, std::chrono::milliseconds limit) {
    auto result = std::make_shared<std::optional<std::string>>();
    return CallWithin(
               ExtractFileDir(path), [path, result] { *result = ReadFileBytes(path); }, limit)
               ? *result
               : std::nullopt;
}

bool IsDirectoryWithin(const std::string &path, std::chrono::milliseconds limit) {
    auto result = std::make_shared<bool>(false);
    return CallWithin(
               ExcludeTrailingSlash(path), [path, result] { *result = IsDirectory(path); }, limit) &&
           *result;
}

FolderOutages TakeFolderOutages(std::chrono::milliseconds stuckFor) {
    Outages &o = TheOutages();
    std::lock_guard<std::mutex> lock(o.mutex);
    FolderOutages outages;
    for (auto &[folder, stuck] : o.stuck)
        if (!stuck.told && std::chrono::steady_clock::now() - stuck.since >= stuckFor) {
            stuck.told = true;
            outages.Hung.push_back(folder);
        }
    outages.Back = std::exchange(o.back, {});
    return outages;
}

} // namespace wd
