// A Wine prefix's user.reg: only Windows paths ("C:\..." or "\\server\...") without NUL bytes come
// out of its recent lists.
#include "fuzz_input.h"

#include "timer/recent/lists.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    for (const std::string &path : wd::ParseUserRegMru(input.Part(0))) {
        const bool drive = path.size() > 3 && path[1] == ':' && path[2] == '\\';
        const bool share = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
        if ((!drive && !share) || path.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
