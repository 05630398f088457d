// A printer set up as the print dialog chose: a PDF file or a printer by name, copies; and the
// prompter of a program that prints, which adds the print dialog to QtPrompter's boxes.
#pragma once

#include "platform/log/prompter.h"
#include "platform/ui/qt_prompter.h"

#include <QString>

class QPrinter;

namespace wd {

void ApplyPrintSetup(QPrinter &printer, const PrintSetup &setup, const QString &docName);

class QtPrintPrompter final : public QtPrompter {
public:
    bool AskPrintSetup(PrintSetup &setup) override;
};

} // namespace wd
