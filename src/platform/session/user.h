// Who is logged on: the full name from the password database, else the login name.
#pragma once

#include <string>

namespace wd {

std::string GetLogonUserName();   // login name, empty on failure
std::string GetCurrentUserName(); // login name, "(Unknown User)" on failure
std::string GetUserFullName();    // GECOS full name (first comma field), empty when none
// GetUserFullName, else GetCurrentUserName.
std::string CurrentUserName();

} // namespace wd
