#include "timer/documents/recent_watch.h"

#include "platform/files/file_reach.h"
#include "platform/files/file_utils.h"
#include "platform/files/folder_watch.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "timer/recent/sources.h"
#include "timer/state/timer_state.h"

#include <filesystem>

namespace wd {

namespace {
std::string WithoutExe(const std::string &id) {
    return EndsWithText(id, ".exe") ? id.substr(0, id.size() - 4) : id;
}

// Folders of known documents watched for opens: a bound on the watches one timer takes.
constexpr size_t kOpenWatchFolders = 256;

} // namespace

RecentWatch::RecentWatch(TimerState &state, DesktopRecentSources &sources, FolderWatch &watch,
                         FolderWatch *opens)
    : state_(&state), sources_(&sources), watch_(&watch), opens_(opens) {
    watch_->changed = [this](const std::string &folder, const std::string &name) {
        ProcessChange(folder, name);
    };
    if (opens_) {
        opens_->opened = [this](const std::string &folder, const std::string &name) {
            const std::string ext = ExtractFileExt(name);
            if (!ext.empty() && state_->common.ExtensionList.IndexOf(ext) >= 0)
                sources_->NoteOpened(JoinPath(folder, name), UnixSecondsNow(), state_->apps.ThisProcessId);
        };
        sources_->SetOpenWatch(opens_);
    }
    for (const RecentEntry &e : sources_->Files().RecentlyUsed())
        lastRecentlyUsed_ = std::max(lastRecentlyUsed_, e.When);
}

std::vector<std::string> RecentWatch::Folders() const {
    const RecentFolders &f = sources_->Files().Folders();
    std::vector<std::string> folders = {f.DataHome, sources_->Files().KdeRecentFolder(),
                                        JoinPath(f.Home, ".wine")};
    // The settings folders of the monitored programs: where their own lists are written.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(f.ConfigHome, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) || it->is_symlink(ec))
            continue;
        const std::string name = it->path().filename().string();
        for (const std::string &line : state_->common.ApplicationList.Lines())
            if (SameText(WithoutExe(StringList::NameOf(line)), name)) {
                folders.push_back(it->path().string());
                break;
            }
    }
    return folders;
}

void RecentWatch::Rearm() {
    for (const std::string &folder : Folders())
        if (!folder.empty() && IsDirectory(folder) && !watch_->Watching(folder) && watch_->Watch(folder))
            Log(*state_, "Recent-document watch set on " + folder);
    if (!opens_)
        return;
    // Among files of one name, the one a program reads is the one it opened.
    std::vector<std::string> folders =
        sources_->DocumentFolders(state_->records.RecentDocsList, kOpenWatchFolders);
    for (const RecentEntry &e : sources_->Files().DialogFolders())
        folders.push_back(e.Path);
    size_t added = 0;
    // A folder whose server does not answer is left for a later round.
    for (const std::string &folder : folders)
        if (!opens_->Watching(folder) && DirectoryReach(folder) == FileReach::Yes && opens_->Watch(folder))
            ++added;
    if (added > 0)
        Log(*state_, "Document folders watched for opens: " + std::to_string(added) + " more");
}

std::vector<std::string> RecentWatch::Batch(const std::string &folder, const std::string &name) {
    RecentSourceFiles &files = sources_->Files();
    const RecentFolders &f = files.Folders();
    std::vector<std::string> batch;
    if (folder == f.DataHome && name == "recently-used.xbel") {
        // The entries newer than the last one seen, newest first.
        int64_t newest = lastRecentlyUsed_;
        for (const RecentEntry &e : files.RecentlyUsed()) {
            if (e.When > lastRecentlyUsed_)
                batch.push_back(e.Path);
            newest = std::max(newest, e.When);
        }
        lastRecentlyUsed_ = newest;
    } else if (folder == files.KdeRecentFolder() && EndsWithText(name, ".desktop")) {
        // The entry just written is the newest.
        std::vector<RecentEntry> entries = files.KdeRecent();
        if (!entries.empty())
            batch.push_back(entries.front().Path);
    } else if (name == "user.reg") {
        for (const RecentEntry &e : files.WineLists(folder))
            batch.push_back(e.Path);
    } else {
        // A program's settings: the new head of the list of the program in front. The changed
        // program's files are read now, so the version a later start rewrites is the one compared.
        files.ForgetWalk();
        const std::string changed = ExtractFileName(ExcludeTrailingSlash(folder));
        files.OwnProgramList(changed);
        files.OwnProgramFolders(changed);
        const std::string program = FrontProgramId(state_->apps);
        std::vector<RecentEntry> own = files.OwnProgramList(program);
        // A head the file held when first read, or one a start rewrote unchanged, names no open.
        if (!own.empty() && own.front().When > 0 && heads_[program] != own.front().Path) {
            heads_[program] = own.front().Path;
            batch.push_back(own.front().Path);
        }
    }
    return batch;
}

void RecentWatch::ProcessChange(const std::string &folder, const std::string &name) {
    TimerState &s = *state_;
    std::vector<std::string> batch = Batch(folder, name); // read now so the next batch starts after it
    if ((s.tick.ThisParentTitle.empty() && s.tick.ThisChildTitle.empty()) ||
        s.apps.RunningApps.MonitorApps.size() <= 1 || !s.session.SessionActive ||
        !s.apps.CurrentAppMonitored || s.tick.FileAdded)
        return;
    const StringList &exts = s.common.ExtensionList;
    for (const std::string &path : batch) {
        const std::string ext = ExtractFileExt(path);
        if (ext.empty() || exts.IndexOf(ext) < 0 || !MayBeRegularFile(path) ||
            !TitlesHold(s.tick, ExtractFileName(path)))
            continue;
        Log(s, "MonitorRecentFolderThread >>>>");
        ApplyRecentReport(
            s.tick, sources_->Take(RecentViewOf(s), s.records.RecentDocsList, path,
                                   "~~~ Adding Loc - BBB ~~~ RecentFolderThread - Set FileAdded to true" +
                                       ExtractFileName(path) + "  " + s.tick.ThisParentTitle + "  " +
                                       s.tick.ThisChildTitle));
        s.tick.RecentWatchWnd = s.tick.ThisParentWnd; // the next tick looks at this window again
        return;                                       // the rest of the batch is not looked at
    }
}

} // namespace wd
