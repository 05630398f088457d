/*
 * Builds the folder time report as text lines and prints text on a printer. The report is printed
 * in fixed-height pages, each headed "Page n of m". The history tree is printed at the positions
 * TreePrintLayout gives. Both printouts first pass through WrapLines, which breaks lines by
 * measured pixel width. PrintWithDialog asks for the print setup, prepares a 600 dpi printer and
 * runs the given print callback, and shows an error only when that callback fails.
 */
#include "viewer/main/history/history_output.h"

#include "platform/files/paths.h"
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/print_setup.h"
#include "viewer/main/history/history_tree.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace wd {

namespace {

std::string Percentage(double edit, double total) {
    // A zero total reads 100%. Otherwise the share is edit / total * 100, so 1.5 of 2 hours gives
    // 75 before formatting.
    return total == 0 ? std::string("100%") : FormatFloat("00", edit / total * 100) + "%";
}

std::string Row(ReportTarget target, const std::string &name, double edit, double total,
                const std::string &percent) {
    // The printout separates its fields with five spaces, and every other target uses commas.
    const std::string sep = target == ReportTarget::Print ? "     " : ",";
    return name + sep + FormatFloat("0.000", edit) + sep + FormatFloat("0.000", total) + sep + percent;
}

} // namespace

std::vector<std::string> GetFileData(const DocCache &cache, const std::string &selectedFolder,
                                     const std::function<bool(const std::string &path)> &listed,
                                     ReportTarget target, const std::string &today) {
    if (selectedFolder.empty())
        return {};
    const std::string folder = IncludeTrailingSlash(selectedFolder);
    // Both sums start just above zero: an empty folder reads 0.000 and 100%.
    double editSum = 0.00000001, totalSum = 0.00000001;
    StringList rows(true);
    for (const TDocAndUsers &e : cache.AllDocsArray) {
        // Only documents whose folder equals the selected folder, with its trailing slash, under
        // SameText are counted. listed, when given, filters them further by full path.
        if (!SameText(e.Doc.Folder, folder) || (listed && !listed(e.Doc.FullPath)))
            continue;
        // Seconds become hours, so 5400 seconds gives 1.5.
        const double edit = e.EditSeconds / 3600.0, total = e.ElapsedSeconds / 3600.0;
        editSum += edit;
        totalSum += total;
        rows.Add(Row(target, e.Doc.FileName, edit, total, Percentage(edit, total)));
    }
    const bool print = target == ReportTarget::Print;
    // Four lines come before the per-file rows: the date, the heading, the folder total and a
    // blank line.
    std::vector<std::string> out{
        "Report Generated " + today,
        ExcludeTrailingSlash(folder) + (print ? "     Edit Time Hours     Total Time Hours     Percentage"
                                              : ",Edit Time Hours,Total Time Hours,Percentage"),
        Row(target, "Folder Total", editSum, totalSum, Percentage(editSum, totalSum)), ""};
    out.insert(out.end(), rows.Lines().begin(), rows.Lines().end());
    return out;
}

std::vector<ReportPage> ReportPages(const std::vector<std::string> &lines, int lineHeight, int pageHeight) {
    lineHeight = std::max(1, lineHeight);
    // Lines that fit below kReportTop, at least one. Example: 500 pixels of room with a line
    // height of 40 gives 12 lines per page.
    const int perPage = std::max(1, (pageHeight - kReportTop) / lineHeight);
    std::vector<ReportPage> pages;
    for (size_t i = 0; i < lines.size(); ++i) {
        // k is the line's place on its page, and place 0 starts a new page.
        const int k = static_cast<int>(i % static_cast<size_t>(perPage));
        if (k == 0)
            pages.emplace_back();
        pages.back().lines.emplace_back(lines[i], kReportTop + k * lineHeight);
    }
    for (size_t p = 0; p < pages.size(); ++p)
        pages[p].heading = "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size());
    return pages;
}

std::vector<std::string> WrapLines(const std::vector<std::string> &lines, int width,
                                   const std::function<int(const std::string &)> &measure) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        std::string rest = line;
        // Only lines wider than width and longer than one byte are split, so a single character
        // wider than width stays as it is.
        while (measure(rest) > width && rest.size() > 1) {
            // The longest beginning that fits, cut after a blank when there is one (at least one
            // character, so the loop ends), whole UTF-8 characters only.
            size_t fit = 1;
            // Steps over UTF-8 continuation bytes, those of the form 10xxxxxx, so the first piece
            // holds one whole character.
            while (fit < rest.size() && (static_cast<unsigned char>(rest[fit]) & 0xC0) == 0x80)
                ++fit;
            // Grows the piece one whole character at a time and stops at the first beginning that
            // is too wide.
            for (size_t n = fit + 1; n <= rest.size(); ++n) {
                if (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80)
                    continue;
                if (measure(rest.substr(0, n)) > width)
                    break;
                fit = n;
            }
            const size_t blank = rest.rfind(' ', fit - 1);
            // Cuts after the last blank inside the piece, but not when that blank is at position
            // 0. Without such a blank, it cuts at the measured width.
            const size_t cut = blank != std::string::npos && blank > 0 && blank < fit ? blank + 1 : fit;
            // When the cut would take the whole rest, splitting stops and the rest goes out as one
            // line.
            if (cut >= rest.size())
                break;
            out.push_back(rest.substr(0, cut));
            rest = rest.substr(cut);
        }
        out.push_back(rest);
    }
    return out;
}

namespace {

QRect PageOf(const QPrinter &printer) {
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

} // namespace

bool PrintTreeLines(const std::vector<std::string> &lines, const QFont &font, QPrinter &printer) {
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // This QFont constructor takes its metrics from the printer, so text is measured in the
    // printer's own units.
    p.setFont(QFont(font, &printer));
    const QFontMetrics fm = p.fontMetrics();
    const QRect page = PageOf(printer);
    // A left margin of half an inch.
    const int left = printer.logicalDpiX() / 2;
    // A line longer than its column goes on in the next line of the same column.
    const int column = page.width() / 2 - left;
    const std::vector<std::string> wrapped = WrapLines(lines, column, [&fm](const std::string &s) {
        return fm.horizontalAdvance(QString::fromStdString(s));
    });
    const std::vector<PrintedLine> layout =
        TreePrintLayout(static_cast<int>(wrapped.size()), fm.height(), page.width(), page.height(),
                        printer.logicalDpiX(), printer.logicalDpiY());
    int page0 = 0;
    for (size_t i = 0; i < wrapped.size(); ++i) {
        // Starts a new page whenever a line's page number differs from the line before it.
        if (layout[i].page != page0) {
            printer.newPage();
            page0 = layout[i].page;
        }
        // The layout's y is the top of the line, and adding the ascent gives the baseline.
        p.drawText(layout[i].x, layout[i].y + fm.ascent(), QString::fromStdString(wrapped[i]));
    }
    // The result of end() is returned, so a failure to finish the printout reads as false.
    return p.end();
}

bool PrintReportLines(const std::vector<std::string> &lines, QPrinter &printer) {
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Uses the painter's default font on this device, since the report sets no font of its own.
    const QFontMetrics fm = p.fontMetrics();
    const QRect page = PageOf(printer);
    // A line wider than the page (a long folder path) goes on in the next line.
    const std::vector<std::string> wrapped =
        WrapLines(lines, page.width() - 2 * kReportLeft,
                  [&fm](const std::string &s) { return fm.horizontalAdvance(QString::fromStdString(s)); });
    // Uses line spacing as the line height, so rows on a page are evenly spaced.
    const std::vector<ReportPage> pages = ReportPages(wrapped, fm.lineSpacing(), page.height());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        // The page heading sits at kReportHeadingY, above the lines that start at kReportTop.
        p.drawText(kReportLeft, kReportHeadingY + fm.ascent(), QString::fromStdString(pages[i].heading));
        for (const auto &[text, y] : pages[i].lines)
            p.drawText(kReportLeft, y + fm.ascent(), QString::fromStdString(text));
    }
    return p.end();
}

bool PrintWithDialog(Prompter &prompter, const std::string &caption,
                     const std::function<bool(QPrinter &)> &print) {
    PrintSetup setup;
    // A cancelled setup returns false without a message.
    if (!prompter.AskPrintSetup(setup))
        return false;
    // 600 dots per inch: the page's coordinates are those the printouts are laid out in.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, setup, QString::fromStdString(caption));
    printer.setResolution(600);
    if (print(printer))
        return true;
    // Reached only when the print callback returns false.
    prompter.ShowMessage(caption, "The printout could not be made.", MessageIcon::Error);
    return false;
}

} // namespace wd
