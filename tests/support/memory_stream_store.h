// A time store kept in memory for tests: the bytes per document path; writes can be made to fail,
// and reads and writes can be made slow. Safe to use from the timer's store thread.
#pragma once

#include "shared/stream_store.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace wd {

class MemoryStreamStore final : public StreamStore {
public:
    std::optional<std::string> Read(const std::string &docPath) override;
    bool Update(const std::string &docPath, const Change &change) override;
    uint64_t StoredBytes(const std::string &docPath) override;

    // The tests set these while no store job runs.
    std::map<std::string, std::string> stores;
    std::atomic<bool> failWrites = false;
    // Runs inside Update before the current bytes are taken: another writer getting in first.
    std::function<void()> beforeUpdate;
    // Runs inside Update after the change, before its bytes land: a server that stops answering
    // in the middle of a write.
    std::function<void()> beforeLanding;
    // Reads and writes of these documents' stores take this long (a slow disk, a very large store).
    std::map<std::string, std::chrono::milliseconds> delays;

private:
    void Wait(const std::string &docPath);
    std::mutex mutex_;
    std::mutex updating_;
};

} // namespace wd
