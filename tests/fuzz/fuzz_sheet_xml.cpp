// A sheet in our XML layout, opened by the user: refused with a message or read; what is read
// writes and reads back.
#include "components/workbook_export.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wd::XmlSheetResult result =
        wd::LoadSheetXml(std::string_view(reinterpret_cast<const char *>(data), size));
    if (result.sheet && !wd::LoadSheetXml(wd::SheetXml(*result.sheet)).sheet)
        std::abort();
    return 0;
}
