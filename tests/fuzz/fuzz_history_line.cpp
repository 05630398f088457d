// Day lines of documents and sessions: parsed with any latency; no kept segment is empty or holds
// the field separator, and the splitter always consumes its input.
#include "fuzz_input.h"

#include "shared/day_spans.h"
#include "shared/history_line.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const int latency = static_cast<int8_t>(input.options);
    for (const std::string &document : {std::string(), std::string("/p/a.dwg")}) {
        wd::THistory h;
        wd::DeConstructHistoryCDS(document, input.Part(0), h, latency);
        for (const std::string &segment : h.Segments)
            if (segment.empty() || segment.find('|') != std::string::npos)
                std::abort();
    }
    std::string_view rest = input.Part(1);
    while (!rest.empty()) {
        const size_t before = rest.size();
        const std::string_view field = wd::CutNextField(rest);
        if (rest.size() >= before || field.size() > before)
            std::abort();
    }
    return 0;
}
