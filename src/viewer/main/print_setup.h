// A printer made ready from what the print dialog chose: a named printer or a PDF file.
#pragma once

#include "platform/prompter.h"

class QPrinter;

namespace wd {

void ApplyPrintSetup(QPrinter &printer, const PrintSetup &setup);

} // namespace wd
