#include "viewer/reports/analytics_selection.h"

#include "platform/text.h"

#include <algorithm>

namespace wd {

bool IsAnalyticsUserSelected(const std::vector<TUsers> &table, const AnalyticsUserChecks &checks,
                             std::string_view user) {
    return std::any_of(table.begin(), table.end(), [&](const TUsers &entry) {
        if (entry.Status != "Active" || !SameText(entry.Name, user))
            return false;
        return checks.AllUsers ||
               std::any_of(checks.Checked.begin(), checks.Checked.end(),
                           [&](const std::string &caption) { return SameText(caption, entry.Name); });
    });
}

std::string UsersInGraphText(const AnalyticsUserChecks &checks) {
    std::string text = "Users in graph: ";
    if (checks.AllUsers)
        return text + "All Users";
    for (const std::string &name : checks.Checked)
        text += name + ", ";
    return text;
}

} // namespace wd
