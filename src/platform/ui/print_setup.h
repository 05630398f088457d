// A printer set up as the print dialog chose: a PDF file or a printer by name, copies.
#pragma once

#include "platform/log/prompter.h"

#include <QString>

class QPrinter;

namespace wd {

void ApplyPrintSetup(QPrinter &printer, const PrintSetup &setup, const QString &docName);

} // namespace wd
