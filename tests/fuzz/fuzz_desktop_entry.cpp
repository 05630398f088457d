// Desktop entries: installed programs' (with their Exec lines split), thumbnailers' and KDE's
// recent-document entries. A split command is never empty, a field's value is one argument; a
// recent entry names a local absolute path.
#include "fuzz_input.h"

#include "platform/programs/desktop_entries.h"
#include "timer/recent/lists.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    if (auto entry = wd::ParseDesktopEntry(input.Part(0)))
        if (auto args = wd::SplitExec(entry->Exec); args && args->empty())
            std::abort();
    if (auto args = wd::SplitExec(input.Part(1)); args && args->empty())
        std::abort();
    // A field's value stays one argument, whatever it holds; thumbnailers' entries parse alike.
    const std::string value(input.Part(2));
    if (auto args = wd::SplitExec("thumb %i %o", {{'i', value}, {'o', "/out"}});
        !args || *args != std::vector<std::string>{"thumb", value, "/out"})
        std::abort();
    (void)wd::ParseDesktopEntry(input.Part(0), "Thumbnailer Entry");
    if (auto path = wd::ParseRecentDesktopEntry(input.Part(0)))
        if (path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
            std::abort();
    return 0;
}
