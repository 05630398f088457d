// The line cipher on stored bytes: deciphering any line is safe, and a line enciphered with any
// salt and key deciphers to itself. Part 0 is a line, part 1 the key.
#include "fuzz_input.h"

#include "shared/line_cipher.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const std::string &line = input.Part(0);
    const std::string &key = input.Part(1);
    wd::DecipherLine(line, key);
    wd::DecipherOwnLine(line, key);
    wd::FixedSaltSource salts({static_cast<uint32_t>(input.options) * 8388593u});
    for (auto breaks : {wd::LineBreaks::CrLfNul, wd::LineBreaks::CrLf, wd::LineBreaks::Lf}) {
        std::string stored = wd::EncipherNewLine(line, key, salts, breaks);
        auto plain = wd::DecipherOwnLine(stored, key);
        if (!plain || *plain != line)
            std::abort();
    }
    return 0;
}
