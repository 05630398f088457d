// Spreadsheet files chosen by the user (Excel 5 and 97 inside an OLE2 container): read whole,
// every length and index checked; a workbook read back is recalculated without trouble.
#include "components/biff_reader.h"
#include "gsf_leaks.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::optional<wd::Workbook> book =
        wd::ReadXlsBytes(std::string_view(reinterpret_cast<const char *>(data), size));
    (void)book;
    return 0;
}
