/*
 * With names, even the last one is followed by ", "; with none checked and not all users, the text
 * ends at the colon.
 */
#include "viewer/reports/analytics_selection.h"

namespace wd {

std::string UsersInGraphText(const UserSelection &checks) {
    std::string text = "Users in graph: ";
    if (checks.allUsers)
        return text + "All Users";
    for (const std::string &name : checks.checkedNames)
        text += name + ", ";
    return text;
}

} // namespace wd
