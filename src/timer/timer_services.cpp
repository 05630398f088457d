/*
 * Supplies the list-only recent-document source: the timer's own RecentDocsList is searched and
 * extended. The other sources return nothing and write one log line the first time any of them is
 * asked.
 */
#include "timer/timer_services.h"

#include "platform/diagnostic_log.h"
#include "platform/file_utils.h"
#include "platform/paths.h"
#include "timer/timer_state.h"

namespace wd {

namespace {
// The flag belongs to the object, so each RecentListSources writes its note at most once.
void NoteOnce(DiagnosticLog &log, bool &noted, const char *text) {
    if (noted)
        return;
    noted = true;
    log.AppendLogLine(text);
}
} // namespace

void RecentListSources::Note() {
    NoteOnce(*log_, noted_,
             "Recent folder, dialog histories and matched windows not built yet: not searched");
}

bool RecentListSources::Find(TimerState &, const std::string &, const std::string &, std::string &found) {
    Note();
    found.clear();
    return false;
}

bool RecentListSources::FindInRecentDocsList(TimerState &s, const std::string &name, const std::string &tag,
                                             std::string &found) {
    found.clear();
    StringList &list = s.records.RecentDocsList;
    // A file that exists but whose UNC form is not yet listed is added in that form. Otherwise the
    // name is looked up in the list exactly as given.
    if (TestMyFileExists(name) && list.IndexOf(UncForm(name)) < 0) {
        found = UncForm(name);
        list.Add(found);
        log_->AppendLogLine("FindInRecentDocsList " + tag + "-1");
    } else if (int i = list.IndexOf(name); i >= 0) {
        found = list[i];
        log_->AppendLogLine("FindInRecentDocsList " + tag + "-2");
    }
    // Only an existing file counts as found, and only then does the tick's CurrentDocument change.
    if (!TestMyFileExists(found))
        return false;
    s.tick.CurrentDocument = found;
    log_->AppendLogLine("   Result from FindInRecentDocsList - FoundDocument = " + found);
    return true;
}

std::string RecentListSources::GetRecentDocsList(TimerState &, const std::string &, const std::string &) {
    Note();
    return {};
}

void RecentListSources::GetRegMru(TimerState &) {
    Note();
}

} // namespace wd
