// Where a document's time store lives: the sidecar file D/.wendrake/F.Wendrake4.dat of document
// D/F, created on the first write.
#pragma once

#include "platform/files/folder_files.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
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
    // While held (HeldStoreFolders), reads may keep the store folder of the folder last read open
    // for the next read in that folder. A store made meanwhile in a folder that had none may be
    // missed until the hold ends.
    virtual void HoldFolders(bool hold) { (void)hold; }
};

// Reads of many documents in a row (a folder load): each folder's store folder is opened once.
class HeldStoreFolders {
public:
    explicit HeldStoreFolders(StreamStore &store) : store_(store) { store_.HoldFolders(true); }
    ~HeldStoreFolders() { store_.HoldFolders(false); }
    HeldStoreFolders(const HeldStoreFolders &) = delete;
    HeldStoreFolders &operator=(const HeldStoreFolders &) = delete;

private:
    StreamStore &store_;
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
    void HoldFolders(bool hold) override;

private:
    std::chrono::milliseconds lockWait_;
    // The held store folder: the documents' folder and its ".wendrake" folder (none when missing).
    std::mutex heldMutex_;
    int holds_ = 0;
    std::optional<std::string> heldDir_;
    std::optional<OpenFolder> heldFolder_;
};

} // namespace wd
