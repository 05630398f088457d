// What the history tree and the folder report put on paper or in a text file: the folder report's
// lines, and page layouts in device pixels. The printing itself draws what the layouts say.
#pragma once

#include "platform/log/prompter.h"
#include "shared/doc_cache.h"

#include <functional>
#include <string>
#include <vector>

class QFont;
class QPrinter;

namespace wd {

enum class ReportTarget { Print, Text };

// The folder report: "Report Generated ", the header, the folder total, an empty line, then one
// row per cached document of the folder (ignoring ASCII case) that the file list shows, sorted
// with duplicates dropped. Empty when no folder is selected.
std::vector<std::string> GetFileData(const DocCache &cache, const std::string &selectedFolder,
                                     const std::function<bool(const std::string &path)> &listed,
                                     ReportTarget target, const std::string &today);

// "Print Report...": a heading "Page n of P" at (250, 80) on every page, then the lines from y 250
// one line spacing apart, as many as end above the page's bottom (at least one a page).
struct ReportPage {
    std::string heading;
    std::vector<std::pair<std::string, int>> lines; // text and y
};
inline constexpr int kReportLeft = 250, kReportHeadingY = 80, kReportTop = 250;
std::vector<ReportPage> ReportPages(const std::vector<std::string> &lines, int lineHeight, int pageHeight);

// Breaks each line into pieces that fit width (by the measure), at blanks where it can.
std::vector<std::string> WrapLines(const std::vector<std::string> &lines, int width,
                                   const std::function<int(const std::string &)> &measure);

// Prints on printer at 600 dpi, lines longer than their column or the page wrapped; false when
// the printer could not start.
bool PrintTreeLines(const std::vector<std::string> &lines, const QFont &font, QPrinter &printer);
bool PrintReportLines(const std::vector<std::string> &lines, QPrinter &printer);
// The print dialog through the prompter, then the print; a failure is shown. False when cancelled
// or failed.
bool PrintWithDialog(Prompter &prompter, const std::string &caption,
                     const std::function<bool(QPrinter &)> &print);

} // namespace wd
