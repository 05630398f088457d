/*
 * Moves a PrintSetup between a QPrinter and the user. AskPrintSetup fills it from Qt's print
 * dialog, and ApplyPrintSetup hands it to a printer before output.
 */
#include "platform/ui/print_setup.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace wd {

void ApplyPrintSetup(QPrinter &printer, const PrintSetup &setup, const QString &docName) {
    // A non-empty output file wins over the printer name and sends the job to a PDF file.
    if (!setup.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.outputFile));
    } else {
        printer.setPrinterName(QString::fromStdString(setup.printerName));
    }
    // A copy count below 1, such as 0 or -2, prints once.
    printer.setCopyCount(std::max(1, setup.copies));
    printer.setDocName(docName);
}

bool QtPrintPrompter::AskPrintSetup(PrintSetup &setup) {
    QPrinter printer;
    if (!setup.printerName.empty())
        printer.setPrinterName(QString::fromStdString(setup.printerName));
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup.printerName = printer.printerName().toStdString();
    // The file name is kept only for PDF output; otherwise it is left empty so that
    // ApplyPrintSetup uses the printer name.
    setup.outputFile =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().toStdString() : "";
    setup.copies = printer.copyCount();
    return true;
}

} // namespace wd
