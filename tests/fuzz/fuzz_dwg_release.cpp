// Drawing headers: the release text of any first bytes is "" or printable.
#include "fuzz_input.h"

#include "viewer/main/thumbnails/dwg_release.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::string text = wd::AcadReleaseText(input.Part(0));
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            std::abort();
    return 0;
}
