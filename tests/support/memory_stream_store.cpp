#include "support/memory_stream_store.h"

namespace wd {

std::optional<std::string> MemoryStreamStore::Read(const std::string &docPath) {
    auto it = stores.find(docPath);
    if (it == stores.end())
        return std::nullopt;
    return it->second;
}

bool MemoryStreamStore::Update(const std::string &docPath, const Change &change) {
    if (beforeUpdate)
        beforeUpdate();
    if (failWrites)
        return false;
    std::optional<std::string> next = change(Read(docPath));
    if (next)
        stores[docPath] = *next;
    return true;
}

} // namespace wd
