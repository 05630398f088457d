// Failures that postpone data (a store, a record or analytics values kept for a later write) are
// told to the session's journal: standard error, which the session manager keeps, even when the
// diagnostic log is off; and to the diagnostic log when it is on.
#pragma once

#include "platform/log/diagnostic_log.h"

#include <string_view>

namespace wd {

// The text goes out masked as the log masks its lines (the privacy code is written "<P>").
void ReportPostponed(DiagnosticLog &log, std::string_view text);
// Standard error alone, for the layer below the programs' logs.
void ReportToJournal(std::string_view text);

} // namespace wd
