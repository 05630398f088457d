#include "platform/log/journal.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace wd {

void ReportToJournal(std::string_view text) {
    // One write per line, so lines of two threads or processes do not interleave.
    std::string line = std::string(program_invocation_short_name) + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ReportPostponed(DiagnosticLog &log, std::string_view text) {
    ReportToJournal(text);
    log.AppendLogLine(text);
}

} // namespace wd
