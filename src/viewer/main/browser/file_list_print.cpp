/*
 * Prints a model as a plain table. Each column is as wide as its widest header or cell text plus
 * two average characters, and all widths shrink by one factor when their sum is wider than the
 * page. Every page starts with the title line, the header row and a rule; rows follow until the
 * page is full.
 */
#include "viewer/main/browser/file_list_print.h"

#include "platform/ui/print_setup.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace wd {

bool PrintFileList(const QAbstractItemModel &model, QPrinter &printer, const QString &title) {
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Only the size of the paintable rectangle is used, since the painter's drawing starts at its
    // top-left corner.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    const QFontMetrics fm(p.font());
    // Each line is a quarter taller than the font, for example 16 pixels become 20.
    const int lineH = fm.height() + fm.height() / 4;
    const int columns = model.columnCount();
    // Column widths by their widest text, scaled down together when the page is narrower.
    std::vector<int> widths(static_cast<size_t>(std::max(columns, 0)), 0);
    for (int c = 0; c < columns; ++c) {
        int w = fm.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(model.index(r, c).data().toString()));
        widths[static_cast<size_t>(c)] = w + fm.averageCharWidth() * 2;
    }
    int total = 0;
    for (int w : widths)
        total += w;
    // For example widths adding up to 1200 on a 960-pixel page give a factor of 0.8, so a
    // 300-pixel column prints at 240.
    const double scale = total > area.width() ? double(area.width()) / total : 1.0;
    int y = 0;
    const auto row = [&](auto text) {
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const int w = static_cast<int>(widths[static_cast<size_t>(c)] * scale);
            p.drawText(QRect(x, y, w, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(text(c), Qt::ElideRight, w - fm.averageCharWidth()));
            x += w;
        }
        y += lineH;
    };
    const auto header = [&] {
        p.drawText(QRect(0, y, area.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, title);
        y += lineH;
        row([&](int c) { return model.headerData(c, Qt::Horizontal).toString(); });
        // The rule is drawn at the top of the first data row and y does not move.
        p.drawLine(0, y, area.width(), y);
    };
    header();
    for (int r = 0; r < model.rowCount(); ++r) {
        // A row that would cross the page's bottom starts a new page; if the printer cannot start
        // one, printing stops with the rows drawn so far.
        if (y + lineH > area.height()) {
            if (!printer.newPage())
                break;
            y = 0;
            header();
        }
        row([&](int c) { return model.index(r, c).data().toString(); });
    }
    // The result is what ending the painter returns, also after an early stop.
    return p.end();
}

bool PrintFileList1Click(Prompter &prompter, const QAbstractItemModel &model, const QString &title) {
    PrintSetup setup;
    if (!prompter.AskPrintSetup(setup))
        return false;
    QPrinter printer;
    // The printer takes the chosen setup and the title before anything is drawn.
    ApplyPrintSetup(printer, setup, title);
    if (PrintFileList(model, printer, title))
        return true;
    prompter.ShowMessage("Print File List", "The file list could not be printed.", MessageIcon::Error);
    return false;
}

} // namespace wd
