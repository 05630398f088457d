// Which users' analytics lines the weekly charts take, from the checks of the page's user list.
#pragma once

#include "viewer/main/users.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct AnalyticsUserChecks {
    bool AllUsers = false;            // the "All Users" item
    std::vector<std::string> Checked; // captions of the checked user items
};

// A line's user counts when its whole name equals, ignoring ASCII case, an Active user of the
// table that is checked (or any Active user with "All Users"). Removed and inactive users never
// count, and "ann" does not count for a checked "joann".
bool IsAnalyticsUserSelected(const std::vector<TUsers> &table, const AnalyticsUserChecks &checks,
                             std::string_view user);

// "Users in graph: All Users" or "Users in graph: " with each checked name followed by ", ".
std::string UsersInGraphText(const AnalyticsUserChecks &checks);

} // namespace wd
