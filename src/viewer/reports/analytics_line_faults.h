// Diagnostic texts for analytics lines the charts cannot read whole: a key that does not split,
// a week outside 1 to 53, or items the walk had to skip. Texts name the file and line number,
// never the line (its prefix holds the privacy code).
#pragma once

#include "platform/settings/string_list.h"

#include <string>
#include <vector>

namespace wd {

std::vector<std::string> AnalyticsLineFaults(const StringList &appLines, const StringList &usageLines);

} // namespace wd
