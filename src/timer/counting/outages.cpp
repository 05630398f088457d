#include "timer/counting/outages.h"

#include "platform/files/file_reach.h"
#include "platform/files/paths.h"
#include "timer/records/folder_guard.h"
#include "timer/records/writer.h"
#include "timer/state/timer_state.h"
#include "timer/store/sync.h"

#include <chrono>
#include <cmath>

namespace wd {

namespace {

// The common folder stands for its subfolders (analytics, session log): one outage, one word.
std::string SharedFolderOf(const TimerState &s, const std::string &folder) {
    const std::string common = ExcludeTrailingSlash(s.common.settings.CommonFileLocation);
    return !common.empty() && (folder == common || folder.starts_with(common + "/")) ? common : folder;
}

} // namespace

void FollowFolderOutages(TimerState &s) {
    const std::chrono::milliseconds stuckFor(std::lround(s.store.JobLimitSeconds * 1000));
    // A mount the identification's questions found hung: the documents on it are kept pending
    // meanwhile; once it answers, what was kept is merged at once (its writes say it is written).
    const StuckOutages mounts = TakeMountOutages(stuckFor);
    for (const std::string &folder : mounts.Hung)
        SayUnreachable(s, SharedFolderOf(s, folder));
    if (!mounts.Back.empty())
        s.store.NextPendingMerge = 0;
    FolderOutages outages = TakeFolderOutages(stuckFor);
    for (const std::string &folder : outages.Hung)
        SayUnreachable(s, SharedFolderOf(s, folder));
    for (const std::string &folder : outages.Back)
        s.records.FoldersBack.insert(SharedFolderOf(s, folder));
    if (s.records.FoldersBack.empty() || s.tick.TickTime < s.records.NextBackFlush)
        return;
    if (!FlushPendingRecords(s)) {
        s.records.NextBackFlush = s.tick.TickTime + kRecordsBackRetrySeconds / 86400.0;
        return;
    }
    for (const std::string &folder : s.records.FoldersBack)
        SayWrittenAgain(s.store, s.common, folder);
    s.records.FoldersBack.clear();
}

} // namespace wd
