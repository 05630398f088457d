// The watch on the recent-document sources: when the user opens or saves a document, the lists
// that note it change, and the document in front is attached at once instead of being searched
// for at the next tick. The folders are watched on the main loop; a watch that ended (a folder
// made later, a lost batch) is set again by Rearm.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wd {

class DesktopRecentSources;
class FolderWatch;
struct TimerState;

class RecentWatch {
public:
    // opens, when given, watches the folders of the known documents for the files programs read.
    RecentWatch(TimerState &state, DesktopRecentSources &sources, FolderWatch &watch,
                FolderWatch *opens = nullptr);
    // Watches every source folder that exists and is not watched yet; the start and the 15-second
    // settings check call it.
    void Rearm();
    // ProcessChanges of one changed file: the files of its batch, best first, are offered to the
    // window in front.
    void ProcessChange(const std::string &folder, const std::string &name);
    // The folders watched or to be watched.
    std::vector<std::string> Folders() const;

private:
    std::vector<std::string> Batch(const std::string &folder, const std::string &name);

    TimerState *state_;
    DesktopRecentSources *sources_;
    FolderWatch *watch_;
    FolderWatch *opens_;
    int64_t lastRecentlyUsed_ = 0;             // newest recent-files entry seen
    std::map<std::string, std::string> heads_; // program id -> head of its own list last seen
};

} // namespace wd
