// Printing the file list: every row and column as the list shows them, page after page.
#pragma once

#include "platform/log/prompter.h"

#include <QString>

class QAbstractItemModel;
class QPrinter;

namespace wd {

// Draws the model's rows on printer's pages under a title line; false when nothing could be drawn.
bool PrintFileList(const QAbstractItemModel &model, QPrinter &printer, const QString &title);
// "Print File List": the print dialog through the prompter, then the print; a failure is shown.
// False when cancelled or failed.
bool PrintFileList1Click(Prompter &prompter, const QAbstractItemModel &model, const QString &title);

} // namespace wd
