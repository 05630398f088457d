/*
 * mutex_ guards the maps during each short access, updating_ makes whole Updates run one at a
 * time, and Wait applies a document's delay before its reads and writes.
 */
#include "support/memory_stream_store.h"

#include <thread>

namespace wd {

void MemoryStreamStore::Wait(const std::string &docPath) {
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The delay is copied under the lock and slept outside it, so one slow document does not
        // hold up access to the others.
        if (auto it = delays.find(docPath); it != delays.end())
            delay = it->second;
    }
    std::this_thread::sleep_for(delay);
}

std::optional<std::string> MemoryStreamStore::Read(const std::string &docPath) {
    Wait(docPath);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = stores.find(docPath);
    if (it == stores.end())
        return std::nullopt;
    return it->second;
}

bool MemoryStreamStore::Update(const std::string &docPath, const Change &change) {
    if (beforeUpdate)
        beforeUpdate();
    // As the store's lock does: a second writer (another timer's store thread) waits for the first.
    std::lock_guard<std::mutex> updating(updating_);
    Wait(docPath);
    // Failing writes still wait first, then return false without calling change.
    if (failWrites)
        return false;
    std::optional<std::string> current;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = stores.find(docPath); it != stores.end())
            current = it->second;
    }
    // change runs without mutex_ held. A nullopt result leaves the stored bytes unchanged, yet
    // Update still returns true.
    std::optional<std::string> next = change(current);
    if (beforeLanding)
        beforeLanding();
    if (next) {
        std::lock_guard<std::mutex> lock(mutex_);
        stores[docPath] = *next;
    }
    return true;
}

uint64_t MemoryStreamStore::StoredBytes(const std::string &docPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = stores.find(docPath);
    return it == stores.end() ? 0 : it->second.size();
}

} // namespace wd
