// Sample workbooks for the file tests: sheets of every cell kind, look and awkward text.
#pragma once

#include "components/workbook.h"

#include <string>

namespace wd {

// Sheets "A", "Bé €", "C"; A holds numbers, texts, formulas (one per error kind), a fill, bold and
// a large font; wide adds a text outside code page 1252 and one over 8,224 bytes.
Workbook SampleWorkbook(bool wide);
// The 8,224-byte-plus text of the sample.
std::string LongSampleText();

} // namespace wd
