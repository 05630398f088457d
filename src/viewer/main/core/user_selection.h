// Which users the reports count: the checked entries of the user list against the users table,
// and the check rules of the user and application lists.
#pragma once

#include "viewer/main/core/users.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

inline constexpr const char *kAllUsers = "All Users";
inline constexpr const char *kAllApplications = "All Applications";
inline constexpr const char *kProductionApplications = "Production Applications";
inline constexpr const char *kNonProductionApplications = "Non-Production Applications";

// The user list's checks: "All Users", or the captions of the checked user items.
struct UserSelection {
    bool allUsers = false;
    std::vector<std::string> checkedNames;
};

// A line's user counts when its whole name equals, ignoring ASCII case, an Active user of the
// table that is checked, or any Active user when "All Users" is checked. Inactive and removed
// users never count, nor a name that merely contains a checked one.
bool UserSelected(const std::vector<TUsers> &table, const UserSelection &selection, std::string_view user);

// The table's Active users that the selection holds, in table order.
std::vector<const TUsers *> SelectedUsers(const std::vector<TUsers> &table, const UserSelection &selection);

// The user list's items: "All Users", then every Active user in table order.
std::vector<std::string> UserListItems(const std::vector<TUsers> &table);
// The application list's items: the three groups, then every monitored application.
std::vector<std::string> AppListItems(const std::vector<std::string> &appNames);

// After item `changed` of the user list was checked or unchecked (its new state in checks):
// checking "All Users" (item 0) unchecks the users, checking a user unchecks "All Users".
void UserListRule(std::vector<bool> &checks, int changed);
// The same for the application list: a group is exclusive, single applications combine.
void AppListRule(std::vector<bool> &checks, int changed);

UserSelection SelectionOf(const std::vector<std::string> &items, const std::vector<bool> &checks);

} // namespace wd
