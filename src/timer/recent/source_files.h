// The recent-document sources on disk, read through one cache: a list file is parsed again only
// when its size or modification time changed, and the settings walk is redone at most every
// RewalkSeconds (or when the watch saw a change). Every file is stat'ed first; only regular files
// within the size bound are read, so no FIFO, device or huge file is ever opened or loaded.
#pragma once

#include "timer/recent/lists.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wd {

class DiagnosticLog;

struct RecentFolders {
    std::string DataHome;   // $XDG_DATA_HOME: recently-used.xbel and RecentDocuments/
    std::string ConfigHome; // $XDG_CONFIG_HOME: programs' settings
    std::string Home;       // for ~/.wine
    std::string ProcRoot = "/proc";
};

// The folders of the user running the timer.
RecentFolders UserRecentFolders();

class RecentSourceFiles {
public:
    RecentSourceFiles(RecentFolders folders, DiagnosticLog *log, RecentSourceLimits limits = {});

    const RecentFolders &Folders() const { return folders_; }
    std::string XbelPath() const;
    std::string KdeRecentFolder() const;

    // recently-used.xbel, newest first.
    std::vector<RecentEntry> RecentlyUsed();
    // KDE's RecentDocuments entries, newest .desktop file first (When = its modification time).
    std::vector<RecentEntry> KdeRecent();
    // The program's own lists: settings files in the config folder named like the program id
    // (without ".exe", any case), each newest first (LibreCAD's is stored oldest first), the most
    // recently changed head first. A head's When is the time of the write that made it the head,
    // 0 when it already was the head when the file was first read: programs rewrite their settings
    // at every start, so the file's time says nothing of what they opened.
    std::vector<RecentEntry> OwnProgramList(const std::string &programId);
    // The folders a program notes in its own settings ([Paths]); When is the time of the write
    // that noted the folder, 0 when the file held it when first read.
    std::vector<RecentEntry> OwnProgramFolders(const std::string &programId);
    // The folders the desktop's file dialogs were in when they last closed (Qt's QtProject.conf,
    // KDE's kdeglobals), the newest record first; When is the record's time.
    std::vector<RecentEntry> DialogFolders();
    // Every program's lists under the config folder (walk bounded by the limits).
    std::vector<RecentEntry> AllProgramLists();
    // The recent lists in a Wine prefix's user.reg, as local paths.
    std::vector<RecentEntry> WineLists(const std::string &prefix);
    // The settings walk is redone at the next AllProgramLists.
    void ForgetWalk() { walkedAt_ = {}; }

private:
    struct Cached {
        int64_t Size = -1, MTime = -1;
        std::vector<RecentEntry> Entries;
        bool Parsed = false; // Entries hold a version of the file
    };
    enum class Kind { Xbel, Desktop, Settings, UserReg, QtDialog, KdeDialog, PathFolders };
    // The entries of one file through the cache; empty for a missing, special or oversized file.
    const std::vector<RecentEntry> &Read(const std::string &path, Kind kind);
    std::vector<std::string> SettingsFiles(const std::string &folder, int depth);
    std::vector<std::string> SettingsFolders(const std::string &program);
    std::vector<std::string> OwnSettingsFiles(const std::string &programId);

    RecentFolders folders_;
    DiagnosticLog *log_;
    RecentSourceLimits limits_;
    std::map<std::string, Cached> cache_;
    std::vector<std::string> walk_;
    // Settings files found in a folder listed before they were there: their first version is
    // dated by its write.
    std::set<std::string> listedFolders_, present_, appeared_;
    std::chrono::steady_clock::time_point walkedAt_{};
    std::vector<RecentEntry> none_;
};

} // namespace wd
