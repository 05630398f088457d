// Desktop entries: installed programs' (with their Exec lines split) and KDE's recent-document
// entries. A split command is never empty; a recent entry names a local absolute path.
#include "fuzz_input.h"

#include "platform/desktop_entries.h"
#include "timer/recent_lists.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    if (auto entry = wd::ParseDesktopEntry(input.Part(0)))
        if (auto args = wd::SplitExec(entry->Exec); args && args->empty())
            std::abort();
    if (auto args = wd::SplitExec(input.Part(1)); args && args->empty())
        std::abort();
    if (auto path = wd::ParseRecentDesktopEntry(input.Part(0)))
        if (path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
            std::abort();
    return 0;
}
