// Programs' own recent lists in their settings, INI or XML (the first byte picks): every name
// taken is a local absolute path without NUL bytes.
#include "fuzz_input.h"

#include "timer/recent/lists.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::vector<std::string> paths =
        (input.options & 1) ? wd::ParseXmlRecentList(input.Part(0)) : wd::ParseIniRecentList(input.Part(0));
    for (const std::string &path : paths)
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
    return 0;
}
