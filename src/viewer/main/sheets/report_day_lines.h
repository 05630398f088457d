// The day lines the report sheets are made of: a document's or the session log's within the
// calendar range, and the reports page's session days (one entry per day, all included users'
// spans together).
#pragma once

#include "shared/history_line.h"
#include "viewer/main/core/user_selection.h"

#include <string>
#include <vector>

namespace wd {

class StringList;

// Session lines whose day lies in firstDay..lastDay (whole days), in line order.
std::vector<THistory> SessionReportLines(const StringList &sessionLines, int firstDay, int lastDay);

// Entry 0 is a placeholder without a day; every other entry is one day, carrying the first
// selected line's user and the spans of every selected line of that day, each line's spans united
// (a user's overlapping sessions count once). The lines of users the
// page's selection does not take land in the placeholder.
std::vector<THistory> ReportSessionDaysOf(std::vector<THistory> lines, const std::vector<TUsers> &table,
                                          const UserSelection &selection);

} // namespace wd
