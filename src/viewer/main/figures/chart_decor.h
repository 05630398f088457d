// What the chart pane adds around the pie: its footnote lines, the frame and the document's
// thumbnail drawn over the chart, and the name a saved picture is offered under.
#pragma once

#include "viewer/main/figures/figures_refresh.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <string>
#include <vector>

namespace wd {

// The chart's tabs from left to right; the figures know them by ChartTab.
inline constexpr std::array<ChartTab, 5> kChartTabOrder{ChartTab::Folder, ChartTab::FolderAndSubDirs,
                                                        ChartTab::Document, ChartTab::UsersEdit,
                                                        ChartTab::UsersElapsed};
inline constexpr std::array<const char *, 5> kChartTabNames{"Folder", "Folder + Sub Dirs", "Document",
                                                            "Users Edit", "Users Elapsed"};
int ChartTabIndex(ChartTab tab);

struct ChartFootnoteInputs {
    ChartTab tab = ChartTab::Document;
    std::string note;             // "Add Note"
    bool addDate = false;         // "Add Today's Date"
    std::string today;            // short date text
    bool addLastAccessed = false; // "Add Last Accessed"
    std::string lastAccessUser;   // the entry's last user
    std::string lastAccessSuffix; // " on " + date, or empty
    std::string fileLine;         // the viewed file, shortened to the chart's width
    // Folder tabs: their sums are above zero, the folder, and the list's filter when it is on.
    bool folderShown = false;
    std::string folder;
    bool applyFilter = false;
    std::string mask;
};

// The footnote's lines, top to bottom; the note is always the first (possibly empty) line.
std::vector<std::string> ChartFootnote(const ChartFootnoteInputs &in);

// Whether the frame and thumbnail are drawn after a paint of the chart.
bool ThumbnailOverChart(bool windowShowing, bool chartsOpen, bool includeThumbnail, ChartTab tab);

struct ChartOverlay {
    std::array<QPoint, 5> frame; // closed path of the black frame
    QPoint thumbnailAt;          // top-left of the thumbnail: 10 pixels inside the bottom-right
    int rightMarginPercent = 0;  // of the chart's width, room for the thumbnail
    int rightMarginAtLeast = 0;  // pixels: the legend ends left of the thumbnail on a narrow chart
};
ChartOverlay PlanChartOverlay(QSize chart, QSize thumbnail);

// The picture's proposed name: the header's file name without its extension.
std::string ChartSaveProposal(const std::string &header);

inline constexpr const char *kChartPictureFilter = "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";
inline constexpr QSize kChartThumbnailSize{256, 188};

} // namespace wd
