/*
 * Tests the chart decorations, each computed by a plain function from fixed inputs. It covers the
 * footnote lines for every tab and option set, and whether a document thumbnail sits over the
 * chart. It also covers the frame and thumbnail placement in pixels, and the file name proposed
 * when a chart is saved.
 */
#include "viewer/main/figures/chart_decor.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(ChartDecor, FootnoteLinesByTabAndOptions) {
    ChartFootnoteInputs doc;
    doc.note = "For review";
    doc.today = "5/8/2024";
    doc.lastAccessUser = "cyd";
    doc.lastAccessSuffix = " on 5/7/2024";
    doc.fileLine = "/p/Site Plan.dwg";
    doc.folder = "/p";
    doc.mask = "*.dwg";
    // The flags add a date line, a last-access line, the folder in place of the file, and the
    // extension mask.
    struct Case {
        ChartTab tab;
        bool date, last, folderShown, filter;
        std::vector<std::string> expected;
    };
    // The note always comes first. Folder tabs show the folder and, with the filter on, the mask,
    // but no last-access line. The user tabs show the file and no mask. The sub-folder tab also
    // drops the date, marks the folder and indents the mask.
    const Case cases[] = {
        {ChartTab::Document, false, false, false, false, {"For review", "/p/Site Plan.dwg"}},
        {ChartTab::Document,
         true,
         true,
         false,
         false,
         {"For review", "Snapshot as of 5/8/2024", "Last Accessed by cyd on 5/7/2024", "/p/Site Plan.dwg"}},
        {ChartTab::UsersEdit,
         false,
         true,
         true,
         true,
         {"For review", "Last Accessed by cyd on 5/7/2024", "/p/Site Plan.dwg"}},
        {ChartTab::Folder,
         true,
         true,
         true,
         true,
         {"For review", "Snapshot as of 5/8/2024", "/p", "Files of type: *.dwg"}},
        {ChartTab::Folder, false, false, true, false, {"For review", "/p"}},
        // Without sums the folder tabs keep the document's lines.
        {ChartTab::Folder,
         true,
         false,
         false,
         true,
         {"For review", "Snapshot as of 5/8/2024", "/p/Site Plan.dwg"}},
        {ChartTab::FolderAndSubDirs,
         true,
         true,
         true,
         true,
         {"For review", "/p  (Includes Sub Folders)", "  Files of type: *.dwg"}},
    };
    for (const Case &c : cases) {
        ChartFootnoteInputs in = doc;
        in.tab = c.tab;
        in.addDate = c.date;
        in.addLastAccessed = c.last;
        in.folderShown = c.folderShown;
        in.applyFilter = c.filter;
        EXPECT_EQ(ChartFootnote(in), c.expected) << ChartTabIndex(c.tab) << c.date << c.last << c.folderShown;
    }
}

TEST(ChartDecor, ThumbnailOnlyOverADocumentsChartOnScreen) {
    struct Case {
        bool showing, charts, include;
        ChartTab tab;
        bool expected;
    };
    // True only when all three flags hold and the tab is Document, UsersEdit or UsersElapsed.
    const Case cases[] = {
        {true, true, true, ChartTab::Document, true},          {true, true, true, ChartTab::UsersEdit, true},
        {true, true, true, ChartTab::UsersElapsed, true},      {true, true, true, ChartTab::Folder, false},
        {true, true, true, ChartTab::FolderAndSubDirs, false}, {true, true, false, ChartTab::Document, false},
        {true, false, true, ChartTab::Document, false},        {false, true, true, ChartTab::Document, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbnailOverChart(c.showing, c.charts, c.include, c.tab), c.expected)
            << c.showing << c.charts << c.include << ChartTabIndex(c.tab);
}

TEST(ChartDecor, OverlayGeometry) {
    // The frame's far corners sit 6 pixels inside the 600 × 300 chart, at 594 and 294. The margin
    // of 272 is the thumbnail's width of 256 plus 16.
    const ChartOverlay o = PlanChartOverlay(QSize(600, 300), QSize(256, 188));
    const std::array<QPoint, 5> frame{QPoint(0, 0), QPoint(594, 0), QPoint(594, 294), QPoint(0, 294),
                                      QPoint(0, 0)};
    EXPECT_EQ(o.frame, frame);
    EXPECT_EQ(o.thumbnailAt, QPoint(334, 102)); // bottom-right corner 10 pixels inside
    EXPECT_EQ(o.rightMarginPercent, 17);        // 256 div 15
    EXPECT_EQ(o.rightMarginAtLeast, 272);       // the legend keeps clear of the thumbnail
    // Without a thumbnail both right margins are 0.
    EXPECT_EQ(PlanChartOverlay(QSize(600, 300), QSize()).rightMarginPercent, 0);
    EXPECT_EQ(PlanChartOverlay(QSize(600, 300), QSize()).rightMarginAtLeast, 0);
}

TEST(ChartDecor, TabsAndSaveNames) {
    for (size_t i = 0; i < kChartTabOrder.size(); ++i)
        EXPECT_EQ(ChartTabIndex(kChartTabOrder[i]), static_cast<int>(i));
    // The proposal keeps the last path part without its final extension, so "a.b.dwg" gives "a.b".
    // A dot in a folder name is not an extension, and a "Viewing Folder: " header yields the
    // folder's last part.
    const std::pair<const char *, const char *> names[] = {
        {"/p/Site Plan.dwg", "Site Plan"}, {"/p/a.b.dwg", "a.b"}, {"/p/noext", "noext"},
        {"Viewing Folder: /p/q", "q"},     {"/p.d/plan", "plan"}, {"", ""}};
    for (const auto &[header, expected] : names)
        EXPECT_EQ(ChartSaveProposal(header), expected) << header;
}

} // namespace
} // namespace wd
