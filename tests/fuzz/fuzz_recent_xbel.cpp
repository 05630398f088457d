// The freedesktop recent-files list and the file URIs in it: every entry is a local absolute path
// without NUL bytes, newest first.
#include "fuzz_input.h"

#include "timer/recent/lists.h"

#include <cstdlib>

namespace {

bool LocalPath(const std::string &path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::vector<wd::RecentEntry> entries = wd::ParseRecentlyUsedXbel(input.Part(0));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!LocalPath(entries[i].Path))
            std::abort();
        if (i > 0 && entries[i - 1].When < entries[i].When)
            std::abort();
    }
    const std::string uri = wd::FileUriToPath(input.Part(1));
    if (!uri.empty() && !LocalPath(uri))
        std::abort();
    return 0;
}
