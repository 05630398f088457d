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
    // The one place where the timer's texts leave the process: the log's secret never does.
    const std::string masked = log.Masked(text);
    ReportToJournal(masked);
    log.AppendLogLine(masked);
}

} // namespace wd
