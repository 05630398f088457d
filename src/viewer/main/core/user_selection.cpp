/*
 * Decides which users and applications the reports count. UserListItems and AppListItems build the
 * list captions, with the group entries first. The rule functions keep the checks consistent after
 * a change. SelectionOf turns captions and checks into a UserSelection, which UserSelected and
 * SelectedUsers test against the table's Active users.
 */
#include "viewer/main/core/user_selection.h"

#include "platform/text/text.h"

#include <algorithm>

namespace wd {

namespace {

bool IsActive(const TUsers &u) {
    // Exact comparison, so a status of "active" does not count.
    return u.Status == "Active";
}

bool Checked(const UserSelection &selection, const std::string &name) {
    // Names are compared with SameText.
    return std::any_of(selection.checkedNames.begin(), selection.checkedNames.end(),
                       [&](const std::string &n) { return SameText(n, name); });
}

} // namespace

bool UserSelected(const std::vector<TUsers> &table, const UserSelection &selection, std::string_view user) {
    // An empty name is never selected, even under "All Users".
    if (user.empty())
        return false;
    return std::any_of(table.begin(), table.end(), [&](const TUsers &u) {
        return IsActive(u) && SameText(u.Name, user) && (selection.allUsers || Checked(selection, u.Name));
    });
}

std::vector<const TUsers *> SelectedUsers(const std::vector<TUsers> &table, const UserSelection &selection) {
    std::vector<const TUsers *> out;
    for (const TUsers &u : table)
        if (IsActive(u) && (selection.allUsers || Checked(selection, u.Name)))
            out.push_back(&u);
    return out;
}

std::vector<std::string> UserListItems(const std::vector<TUsers> &table) {
    std::vector<std::string> items{kAllUsers};
    for (const TUsers &u : table)
        if (IsActive(u))
            items.push_back(u.Name);
    return items;
}

std::vector<std::string> AppListItems(const std::vector<std::string> &appNames) {
    std::vector<std::string> items{kAllApplications, kProductionApplications, kNonProductionApplications};
    items.insert(items.end(), appNames.begin(), appNames.end());
    return items;
}

void UserListRule(std::vector<bool> &checks, int changed) {
    // Unchecking an item changes nothing else; only a new check clears other items.
    if (changed < 0 || changed >= static_cast<int>(checks.size()) || !checks[static_cast<size_t>(changed)])
        return;
    if (changed == 0)
        std::fill(checks.begin() + 1, checks.end(), false);
    else
        checks[0] = false;
}

void AppListRule(std::vector<bool> &checks, int changed) {
    if (changed < 0 || changed >= static_cast<int>(checks.size()) || !checks[static_cast<size_t>(changed)])
        return;
    // With checks [F,T,F,F,T], checking item 0 clears every other item. Checking item 3 instead
    // clears items 0 to 2 and keeps item 4.
    for (size_t i = 0; i < checks.size(); ++i) {
        const bool group = i < 3;
        if (static_cast<int>(i) == changed)
            continue;
        // A group stands alone; single applications only drop the groups.
        if (changed < 3 || group)
            checks[i] = false;
    }
}

UserSelection SelectionOf(const std::vector<std::string> &items, const std::vector<bool> &checks) {
    UserSelection s;
    // Item 0 stands for "All Users"; other checked items add their captions. With lists of
    // different lengths, the loop stops at the shorter one.
    for (size_t i = 0; i < items.size() && i < checks.size(); ++i) {
        if (!checks[i])
            continue;
        if (i == 0)
            s.allUsers = true;
        else
            s.checkedNames.push_back(items[i]);
    }
    return s;
}

} // namespace wd
