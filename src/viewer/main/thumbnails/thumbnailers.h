// The desktop's thumbnailers: programs that make a picture of a file type, each named by an entry
// <data folder>/thumbnailers/*.thumbnailer ([Thumbnailer Entry] with TryExec, Exec and MimeType).
// One runs on a worker, never through a shell, into a private temporary file, and is killed at
// its time limit; what it makes goes into the thumbnail cache, what it fails on is noted there.
#pragma once

#include <QImage>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wd {

struct Thumbnailer {
    std::string entry;   // the .thumbnailer file
    std::string program; // the Exec command's program, found on the search path
    std::string exec;
};

// By MIME type (aliases resolved to their type).
using Thumbnailers = std::map<std::string, Thumbnailer>;

inline constexpr std::chrono::milliseconds kThumbnailerTimeLimit{5000};

// The entries of dataDirs' thumbnailers folders: an earlier folder's entry hides a later one of
// the same file name, and the first entry (by folder, then name) that names a type has it. An
// entry whose TryExec or Exec program is not on searchPath is left out, and so is one whose file
// or Exec program someone other than this user or root could change (OnlyOwnerCanChange).
Thumbnailers ReadThumbnailers(const std::vector<std::string> &dataDirs, const std::string &searchPath);
// The thumbnailers of this desktop (XdgDataDirs(), $PATH).
Thumbnailers DesktopThumbnailers();

// The MIME type of a regular file by its name and first bytes; empty for anything else.
std::string MimeTypeOf(const std::string &path);

// The file's picture made by its type's thumbnailer at the cache's large size, stored in the
// cache (and returned as stored); a null image when there is none, it failed before or fails now
// (noted), or it could not be started, ran out of time or stop() turned true while it ran (not
// noted: none is the file's fault).
QImage MakeDesktopThumbnail(const std::string &path, const Thumbnailers &thumbnailers,
                            const std::function<bool()> &stop = {},
                            std::chrono::milliseconds timeLimit = kThumbnailerTimeLimit);

} // namespace wd
