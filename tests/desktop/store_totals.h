// What the real timer wrote for a drawing, read back as the viewer reads it.
#pragma once

#include "shared/doc_cache.h"

#include <optional>
#include <string>

namespace wd::test {

// The current user's totals in the store of the file at path, for the privacy code the desktop
// tests configure; nothing when the file has no store or the store no totals of the user.
std::optional<TUserData> UserTotalsIn(const std::string &path, const std::string &privacyCode = "Tk55-test");

} // namespace wd::test
