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

    RecentFind Find(const RecentView &view, StringList &recentDocs, const std::string &name,
                    const std::string &tag) override;
    RecentFind FindInRecentDocsList(const RecentView &view, StringList &recentDocs, const std::string &name,
                                    const std::string &tag,
                                    const std::function<std::string()> &fileNameInTitle) override;
    RecentSkim GetRecentDocsList(const RecentView &view, StringList &recentDocs, const std::string &text,
                                 const std::string &tag) override;
    RecentReport GetRegMru(const RecentView &view, StringList &recentDocs) override;
    std::vector<std::string> PreferredFiles(const RecentView &view) override;
    void LoadAtStart(const RecentView &view, StringList &recentDocs) override;

    // Records a found file (TRecentFiles.Add) with the source's log line; the report sets
    // FileAdded and SkimmedPath.
    RecentReport Take(const RecentView &view, StringList &recentDocs, const std::string &path,
                      const std::string &logLine);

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
    const Front &FrontOf(const RecentView &view);
    // The first of the entries whose file name the titles hold, with a monitored extension and a
    // regular file; the longest such name wins.
    std::optional<std::string> FirstInTitles(const RecentView &view, const std::vector<std::string> &paths,
                                             const std::string &text, bool byBaseName);
    // The steps of a search add to one report, and each reads the flags as the steps before it
    // left them.
    void TakeInto(const RecentView &view, StringList &recentDocs, const std::string &path,
                  const std::string &logLine, RecentReport &report);
    std::string Skim(const RecentView &view, StringList &recentDocs, const std::string &text,
                     const std::string &tag, RecentReport &report);
    void RegMru(const RecentView &view, StringList &recentDocs, RecentReport &report);
    // GetMRUList: the name is in RecentDocsList.
    void GetMRUList(const RecentView &view, StringList &recentDocs, const std::string &name,
                    RecentReport &report);
    // SearchRegDocsList: every program's recent lists.
    void SearchRegDocsList(const RecentView &view, StringList &recentDocs, RecentReport &report);
    int64_t FileTime(const std::string &path);

    RecentSourceFiles files_;
    TRecentFiles records_;
    Front front_;
};

} // namespace wd
