/*
 * Pure helpers behind the chart pane: the position of a tab in kChartTabOrder, the footnote lines,
 * whether and where the frame and thumbnail are drawn over the chart, and the name offered when
 * saving. None keeps state; the chart pane gathers each function's inputs and applies the results.
 */
#include "viewer/main/figures/chart_decor.h"

#include "platform/files/paths.h"

namespace wd {

int ChartTabIndex(ChartTab tab) {
    for (size_t i = 0; i < kChartTabOrder.size(); ++i)
        if (kChartTabOrder[i] == tab)
            return static_cast<int>(i);
    // A tab missing from kChartTabOrder falls back to index 0.
    return 0;
}

std::vector<std::string> ChartFootnote(const ChartFootnoteInputs &in) {
    std::vector<std::string> lines{in.note};
    const std::string dateLine = "Snapshot as of " + in.today;
    // Folder tabs with a folder shown return their own lines early; every other case, folder tabs
    // with nothing shown included, falls through to the document lines below.
    switch (in.tab) {
    case ChartTab::Folder:
        if (in.folderShown) {
            if (in.addDate)
                lines.push_back(dateLine);
            lines.push_back(in.folder);
            if (in.applyFilter)
                lines.push_back("Files of type: " + in.mask);
            return lines;
        }
        break;
    case ChartTab::FolderAndSubDirs:
        if (in.folderShown) {
            // This tab never adds the date line.
            lines.push_back(in.folder + "  (Includes Sub Folders)");
            if (in.applyFilter)
                lines.push_back("  Files of type: " + in.mask);
            return lines;
        }
        break;
    default:
        break;
    }
    if (in.addDate)
        lines.push_back(dateLine);
    if (in.addLastAccessed)
        lines.push_back("Last Accessed by " + in.lastAccessUser + in.lastAccessSuffix);
    lines.push_back(in.fileLine);
    return lines;
}

bool ThumbnailOverChart(bool windowShowing, bool chartsOpen, bool includeThumbnail, ChartTab tab) {
    const bool documentTab =
        tab == ChartTab::Document || tab == ChartTab::UsersEdit || tab == ChartTab::UsersElapsed;
    return windowShowing && chartsOpen && includeThumbnail && documentTab;
}

ChartOverlay PlanChartOverlay(QSize chart, QSize thumbnail) {
    ChartOverlay o;
    // The frame lies 6 pixels inside the right and bottom edges; the fifth point returns to the
    // origin to close it.
    const int r = chart.width() - 6, b = chart.height() - 6;
    o.frame = {QPoint(0, 0), QPoint(r, 0), QPoint(r, b), QPoint(0, b), QPoint(0, 0)};
    // An 800 by 600 chart with the 256 by 188 thumbnail puts its top-left at (534, 402).
    o.thumbnailAt = QPoint(chart.width() - thumbnail.width() - 10, chart.height() - thumbnail.height() - 10);
    // Integer division: a 256-pixel thumbnail gives 17.
    o.rightMarginPercent = thumbnail.width() / 15;
    // The legend stands right of the pie: it keeps clear of the thumbnail and 6 pixels more.
    o.rightMarginAtLeast = thumbnail.isEmpty() ? 0 : thumbnail.width() + 16;
    return o;
}

std::string ChartSaveProposal(const std::string &header) {
    return ChangeFileExt(ExtractFileName(header), "");
}

} // namespace wd
