// View states and check lists: any text is read or refused; what is read writes and reads back
// the same, and any name survives a field's encoding.
#include "fuzz_input.h"

#include "viewer/main/core/view_state.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    wd::ViewStates views;
    if (wd::ReadViewStates(input.Part(0), views)) {
        wd::ViewStates again;
        if (!wd::ReadViewStates(wd::WriteViewStates(views), again) || !(again == views))
            std::abort();
    }
    std::string raw;
    const std::string encoded = wd::EncodeViewField(input.Part(1));
    if (encoded.find_first_of("|\r\n") != std::string::npos || !wd::DecodeViewField(encoded, raw) ||
        raw != input.Part(1))
        std::abort();
    return 0;
}
