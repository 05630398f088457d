// Where a document's time store lives: the sidecar file D/.wendrake/F.Wendrake4.dat of document
// D/F, created on the first write.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

class StreamStore {
public:
    // current: the store's bytes, or nullopt when there is none yet. Returns the new content, or
    // nullopt to leave the store as it is.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string> &current)>;

    virtual ~StreamStore() = default;
    // The bytes of the document's store; nullopt when there is none or it cannot be read.
    virtual std::optional<std::string> Read(const std::string &docPath) = 0;
    // Read-modify-write of the document's store under its lock, written whole and atomically.
    // False when the document is no regular file, its folder cannot keep the store, the lock
    // is not had in time, or the store cannot be read or written.
    virtual bool Update(const std::string &docPath, const Change &change) = 0;
    // The size of the document's store in bytes (0 when there is none): what reading or writing
    // it will cost, asked without reading it.
    virtual uint64_t StoredBytes(const std::string &docPath) = 0;
};

// The store's name in D/.wendrake for document D/F: "F.Wendrake4.dat". When that name, its lock's
// or its temporary file's would pass the file system's 255 bytes, the start of F, "~", 32 hex
// digits of the SHA-256 of F and ".Wendrake4h.dat" (see docs/time_store.md).
std::string SidecarStoreName(std::string_view docName);
// D/.wendrake/<SidecarStoreName(F)> for document D/F.
std::string SidecarStorePath(const std::string &docPath);

// Why this user can never write the document's store, for a reason that will not pass by itself
// (the rights of its folder or of its .wendrake folder, or a store this user may not read); nullopt
// when nothing like that stands in the way.
std::optional<std::string> LastingStoreRefusal(const std::string &docPath);

class SidecarStreamStore final : public StreamStore {
public:
    explicit SidecarStreamStore(std::chrono::milliseconds lockWait = std::chrono::milliseconds{2000})
        : lockWait_(lockWait) {}
    std::optional<std::string> Read(const std::string &docPath) override;
    bool Update(const std::string &docPath, const Change &change) override;
    uint64_t StoredBytes(const std::string &docPath) override;

private:
    std::chrono::milliseconds lockWait_;
};

} // namespace wd
