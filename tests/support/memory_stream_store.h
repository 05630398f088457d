// A time store kept in memory for tests: the bytes per document path; writes can be made to fail.
#pragma once

#include "shared/stream_store.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace wd {

class MemoryStreamStore final : public StreamStore {
public:
    std::optional<std::string> Read(const std::string &docPath) override;
    bool Update(const std::string &docPath, const Change &change) override;

    std::map<std::string, std::string> stores;
    bool failWrites = false;
    // Runs inside Update before the current bytes are taken: another writer getting in first.
    std::function<void()> beforeUpdate;
};

} // namespace wd
