// File system helpers of both programs. Outside input that names a path is only ever stat'ed
// before it is opened: FIFOs and devices are never opened.
#pragma once

#include "platform/files/folder_files.h"
#include "platform/time/datetime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd {

// False for an empty path, a path without folder part, and anything that is not a readable
// regular file.
bool TestMyFileExists(const std::string &path);
// Why the file cannot be read, in the system's words; nullopt when it can. missing tells a file
// that is not there from one that is there but cannot be read.
std::optional<std::string> WhyUnreadable(const std::string &path, bool &missing);
bool IsRegularFile(const std::string &path);
bool IsDirectory(const std::string &path);
// Creates the folder and its parents, each 0700 (it serves per-user folders only); true when it
// exists afterwards.
bool ForceDirectoryPath(const std::string &path);
// The same, and the folder itself is closed to everyone else (one an older version made open):
// for the per-user data and runtime folders. False when it is no real folder of ours.
bool ForcePrivateFolder(const std::string &path);
bool IsFileReadOnly(const std::string &path);
bool ClearReadOnly(const std::string &path);
// Last-write time as a local date-time, 0 when the file is missing.
DateTime GetFileModifiedDate(const std::string &path);
bool SetFileModifiedDate(const std::string &path, DateTime dt);
// The creation date is unknown on this platform: always 0.
DateTime GetFileCreationDate(const std::string &path);
// Sum of up to 500 little-endian 32-bit words from the middle of the file; 0 when unreadable.
uint32_t GetCheckSum(const std::string &path);
// What a load takes of a document from one opening: its last-write time (GetFileModifiedDate), its
// checksum (GetCheckSum) and its first headBytes bytes (fewer in a shorter file). nullopt when
// TestMyFileExists is false.
struct FileStamp {
    DateTime modified = 0;
    uint32_t checksum = 0;
    std::string head;
};
std::optional<FileStamp> ReadFileStamp(const std::string &path, size_t headBytes);
// ReadFileStamp of the file name in an open folder (a folder load takes each name from there).
// listed: a listing of the folder found a regular file of that name just now; it is then opened
// without a stat first (a file of another kind is refused once open all the same).
std::optional<FileStamp> ReadFileStampIn(const OpenFolder &folder, const std::string &name, size_t headBytes,
                                         bool listed = false);
// folder + name of each regular file whose name contains text (any case), sorted.
std::vector<std::string> FindFilesByMask(const std::string &folder, const std::string &text);
// The path with each existing component spelled as stored, or the input when one is missing.
std::string GetExactCasePath(const std::string &path);

// Whole-file read of a regular file (never a FIFO or device), or its first maxBytes; nullopt when
// it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string &path, size_t maxBytes = SIZE_MAX);
// The rest of an open file, or its first maxBytes; nullopt on a read error.
std::optional<std::string> ReadFdBytes(int fd, size_t maxBytes = SIZE_MAX);
// A regular file opened for reading (non-blocking, checked again after the open); -1 otherwise.
UniqueFd OpenRegularFile(const std::string &path);
// Exactly len bytes at offset (len at most 256 MiB); false on a short read or an error.
bool ReadAt(int fd, uint64_t offset, size_t len, std::string &out);
// Writes a temporary file beside path, fsyncs it and renames it over path (WriteFileAt). For
// writers without a lock: their own temporaries older than a minute are removed first.
bool WriteFileAtomic(const std::string &path, const std::string &content,
                     FileAccess access = FileAccess::Shared);

} // namespace wd
