// Writes and reads of the common folder with a time limit, so a file server that stops answering
// holds up the tick for at most that long. The call runs on a thread of its own; when it has not
// finished in time the folder counts as hung: the caller takes the write as failed (its records
// stay pending) and every later call on the folder fails at once, without touching it, until the
// stuck call has come back. A stuck write whose change has not run yet never changes the file; one
// that had read and changed the file before it stuck may still land (the records it carried are
// written again later and added once).
#pragma once

#include "platform/files/locked_file.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wd {

inline constexpr std::chrono::milliseconds kFolderCallLimit{900};

// Runs call on a thread of its own and waits up to limit: false when it did not finish in time
// (the folder then hangs until the call returns) or the folder hangs.
bool CallWithin(const std::string &folder, const std::function<void()> &call,
                std::chrono::milliseconds limit = kFolderCallLimit);
// UpdateSharedFile within limit; WriteFailed when it did not finish in time or the folder hangs.
UpdateResult UpdateSharedFileWithin(const std::string &path, std::chrono::milliseconds lockWait,
                                    const FileChange &change,
                                    std::chrono::milliseconds limit = kFolderCallLimit);
// ReadFileBytes within limit; nullopt as well when it did not finish in time or the folder hangs.
std::optional<std::string> ReadFileWithin(const std::string &path,
                                          std::chrono::milliseconds limit = kFolderCallLimit);

// IsDirectory within limit; false as well when it did not finish in time or the folder hangs.
bool IsDirectoryWithin(const std::string &path, std::chrono::milliseconds limit = kFolderCallLimit);

// Folders whose calls have been stuck for stuckFor (each once per outage: a call slow only for a
// moment on a loaded disk is no outage), and folders whose stuck calls have all come back.
struct FolderOutages {
    std::vector<std::string> Hung, Back;
};
FolderOutages TakeFolderOutages(std::chrono::milliseconds stuckFor);

} // namespace wd
