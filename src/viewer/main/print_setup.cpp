/*
 * Turns the print dialog's choice into QPrinter settings. A non-empty output file selects PDF
 * output to that file and the printer name is ignored; otherwise the named printer is used.
 */
#include "viewer/main/print_setup.h"

#include <QPrinter>

#include <algorithm>

namespace wd {

void ApplyPrintSetup(QPrinter &printer, const PrintSetup &setup) {
    if (!setup.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.outputFile));
    } else {
        printer.setPrinterName(QString::fromStdString(setup.printerName));
    }
    // A copy count below 1, such as 0 or -3, becomes 1.
    printer.setCopyCount(std::max(1, setup.copies));
}

} // namespace wd
