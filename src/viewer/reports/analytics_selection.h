// The user line of the weekly charts' footers. Which users' lines they take is the page's one
// selection rule, UserSelected of user_selection.h.
#pragma once

#include "viewer/main/core/user_selection.h"

#include <string>

namespace wd {

// "Users in graph: All Users" or "Users in graph: " with each checked name followed by ", ".
std::string UsersInGraphText(const UserSelection &checks);

} // namespace wd
