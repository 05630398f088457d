// Formula texts typed into the grid or read from a file: what parses prints as a text that parses
// to the same tokens.
#include "fuzz_input.h"

#include "components/workbook_formula.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::fuzz::Input input(data, size);
    const int bindFixed = 1 + input.options % 3;
    std::optional<wd::FormulaTokens> tokens = wd::ParseFormula(input.Part(0), bindFixed);
    if (!tokens || !wd::FormulaIsSound(*tokens))
        return 0;
    std::optional<wd::FormulaTokens> again = wd::ParseFormula(wd::FormulaText(*tokens, bindFixed), bindFixed);
    if (!again || wd::FormulaText(*again, bindFixed) != wd::FormulaText(*tokens, bindFixed))
        std::abort();
    return 0;
}
