// The recent-document sources of this desktop behind RecentSources: the timer's RecentDocsList,
// the matched-window store TRecentFiles, the recent-files list and KDE's RecentDocuments with the
// command line of the process in front (the skim), the program's own recent list and its Wine
// prefix's dialog histories (GetRegMru), and every program's lists (SearchRegDocsList).
#pragma once

#include "timer/front_process_files.h"
#include "timer/recent_files.h"
#include "timer/recent_source_files.h"
#include "timer/timer_services.h"

#include <optional>
#include <string>
#include <vector>

namespace wd {

// Files from one of the sources: what FileAdded, SkimmedPath and TRecentFiles.Add would take.
struct SkimmedFile {
    std::string Path;
    std::string Source; // log tag
};

class DesktopRecentSources final : public RecentSources {
public:
    explicit DesktopRecentSources(RecentFolders folders, DiagnosticLog *log = nullptr);

    bool Find(TimerState &state, const std::string &name, const std::string &tag,
              std::string &found) override;
    bool FindInRecentDocsList(TimerState &state, const std::string &name, const std::string &tag,
                              std::string &found) override;
    std::string GetRecentDocsList(TimerState &state, const std::string &text,
                                  const std::string &tag) override;
    void GetRegMru(TimerState &state) override;
    std::vector<std::string> PreferredFiles(TimerState &state) override;
    void LoadAtStart(TimerState &state) override;

    // GetMRUList: the name is in RecentDocsList.
    void GetMRUList(TimerState &state, const std::string &name);
    // SearchRegDocsList: every program's recent lists.
    void SearchRegDocsList(TimerState &state);
    // Records a found file: TRecentFiles.Add, FileAdded, SkimmedPath.
    void Take(TimerState &state, const std::string &path, const std::string &tag);

    RecentSourceFiles &Files() { return files_; }
    const TRecentFiles &Records() const { return records_; }

private:
    struct Front {
        uint32_t Pid = 0;
        std::string ProgramId;
        double Tick = -1;
        FrontProcess Process;
        std::vector<std::string> Preferred; // own list's newer head, then the command line
        std::vector<RecentEntry> OwnList;   // the program's own lists, newest file first
    };
    const Front &FrontOf(TimerState &state);
    // The first of the entries whose file name the titles hold, with a monitored extension and a
    // regular file; the longest such name wins.
    std::optional<std::string> FirstInTitles(TimerState &state, const std::vector<std::string> &paths,
                                             const std::string &text, bool byBaseName);
    int64_t FileTime(const std::string &path);

    RecentSourceFiles files_;
    TRecentFiles records_;
    Front front_;
};

} // namespace wd
