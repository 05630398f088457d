// What the real timer wrote for a drawing, read back as the viewer reads it.
#pragma once

#include "shared/doc_cache.h"

#include <optional>
#include <string>

namespace wd::test {

// This user's totals in the drawing's store, written under the privacy code; nothing when it has
// no store or no totals of the user.
std::optional<TUserData> DrawingTotals(const std::string &path, const std::string &privacyCode);

} // namespace wd::test
