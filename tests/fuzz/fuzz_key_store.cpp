// A key file of the key store (typed values), parsed and written again: what is written parses.
#include "fuzz_input.h"

#include "platform/settings/key_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    wd::RegistryKey keys;
    keys.Parse(input.Part(0));
    wd::RegistryKey again;
    if (!again.Parse(keys.Text()) || again.Text() != keys.Text())
        std::abort();
    return 0;
}
