// What the desktop tests read back from a drawing's store, as the viewer reads it.
#pragma once

#include "shared/doc_cache.h"

#include <optional>
#include <string>

namespace wd::test {

// The user's totals in a file's store (written with the tests' privacy code Tk55-test); nothing
// when it has no store or no totals of the user.
std::optional<TUserData> StoredUserTotals(const std::string &path, const std::string &user);

} // namespace wd::test
