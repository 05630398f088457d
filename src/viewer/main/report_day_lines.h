// The day lines the report sheets are made of: a document's or the session log's within the
// calendar range, and the reports page's session days (one entry per day, all included users'
// spans together).
#pragma once

#include "shared/history_line.h"

#include <string>
#include <vector>

namespace wd {

class StringList;

// Session lines whose day lies in firstDay..lastDay (whole days), in line order.
std::vector<THistory> SessionReportLines(const StringList &sessionLines, int firstDay, int lastDay);

// A user of the reports page's check list (items 1 on); item 0 stands for all users.
struct UserCheck {
    std::string name;
    bool checked = false;
};
// Entry 0 is a placeholder without a day; every other entry is one day, carrying the first
// included line's user and the spans of every line of that day. Lines of unchecked users (when
// all users is not checked) land in the placeholder instead.
std::vector<THistory> ReportSessionDaysOf(std::vector<THistory> lines, bool allUsersChecked,
                                          const std::vector<UserCheck> &users);

} // namespace wd
