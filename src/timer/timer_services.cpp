#include "timer/timer_services.h"

#include "platform/diagnostic_log.h"

namespace wd {

namespace {
void NoteOnce(DiagnosticLog &log, bool &noted, const char *text) {
    if (noted)
        return;
    noted = true;
    log.AppendLogLine(text);
}
} // namespace

void UnbuiltPrompts::Note() { NoteOnce(*log_, noted_, "Prompt windows not built yet: request ignored"); }
void UnbuiltPrompts::ShowTaskWindow() { Note(); }
void UnbuiltPrompts::ShowActivityWindow() { Note(); }
void UnbuiltPrompts::ShowTimerDisplay() { Note(); }

void UnbuiltRecentSources::Note() {
    NoteOnce(*log_, noted_, "Recent-document sources not built yet: nothing searched");
}
bool UnbuiltRecentSources::Find(TimerState &, const std::string &, const std::string &, std::string &found) {
    Note();
    found.clear();
    return false;
}
bool UnbuiltRecentSources::FindInRecentDocsList(TimerState &, const std::string &, const std::string &,
                                                std::string &found) {
    Note();
    found.clear();
    return false;
}
std::string UnbuiltRecentSources::GetRecentDocsList(TimerState &, const std::string &, const std::string &) {
    Note();
    return {};
}
void UnbuiltRecentSources::GetRegMru(TimerState &) { Note(); }

} // namespace wd
