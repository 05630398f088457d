// The documents programs opened lately, as the watch of opens on the folders of known documents
// saw them. Among files of one name, the one a program has just read is the one its title shows.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace wd {

struct OpenedFile {
    std::string Path;
    double When = 0;       // Unix seconds
    uint32_t FrontPid = 0; // the process in front when it was seen: the one that opened it
};

// The wall clock in Unix seconds, as process start times and file times are given.
double UnixSecondsNow();

class RecentOpens {
public:
    // Keeps the newest opens only; a path read again moves to the front.
    void Note(const std::string &path, double when, uint32_t frontPid);
    // The newest open at or after since, while frontPid was in front, of one of the paths
    // (compared ignoring case).
    std::optional<OpenedFile> Newest(const std::vector<std::string> &paths, double since,
                                     uint32_t frontPid) const;
    // An open after since, while frontPid was in front, of another file named like path.
    std::optional<OpenedFile> OtherOfName(const std::string &path, double since, uint32_t frontPid) const;

private:
    static constexpr size_t kKept = 256;
    std::deque<OpenedFile> opens_; // newest first
};

} // namespace wd
