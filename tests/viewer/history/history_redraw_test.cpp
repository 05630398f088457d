// Repaints of the history that must not lose what the window shows: scrolling the hour grid,
// moving the splitter above the lower half and the end of a window resize.
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/range_calendar.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/users.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QDate>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace wd {
namespace {

// Writes one drawing in which three users each worked on a different day. It registers the users
// with colours, opens the main form at a fixed size, selects thirty days, and focuses the drawing,
// so the summary, hour bars and history tree are filled before each test.
struct ThreeUsers {
    explicit ThreeUsers(int firstDay = 45390, int lastDay = 45419) {
        ctx = inst.MakeContext(clock, prompter);
        EXPECT_TRUE(InitViewerGlobals(*ctx));
        const std::string folder = inst.dir.File("Project Alder");
        std::filesystem::create_directories(folder);
        // Each day line lists one day's spans as fractions of a day. For example, ann's
        // (.3750-.4375) on day 45400 runs from 09:00 to 10:30.
        EXPECT_TRUE(test::WriteDrawing(folder + "/Site Plan.dwg", "AC1027",
                                       {{"ann", 5400, 7200, {"45400=(.3750-.4375)|"}},
                                        {"bob", 1800, 3600, {"45401=(.5000-.5208)|"}},
                                        {"cyd", 900, 900, {"45402=(.6000-.6104)|"}}},
                                       ctx->common.settings.PrivacyCode));
        for (const char *l :
             {"ann=Active|clRed|8|40|", "bob=Active|clBlue|8|40|", "cyd=Active|clGreen|8|40|"})
            ctx->UserLines.Add(l);
        // The user properties must be read before the form is built, so the summary and tabs
        // include all three users.
        GetUserProps(*ctx);
        form = std::make_unique<TWendrakeForm>(*ctx);
        form->FormCreate({});
        form->resize(1200, 800);
        QApplication::processEvents();
        // Thirty days: more rows than the grid shows, so it scrolls.
        form->Calendar()->SetSelection(QDate(1899, 12, 30).addDays(firstDay),
                                       QDate(1899, 12, 30).addDays(lastDay));
        ExplorerArea *area = form->Explorer();
        EXPECT_TRUE(area->BrowseTo(folder));
        area->FileList()->setCurrentIndex(area->FilesModel()->index(0, 0));
        // Lets the queued loading of the focused file finish before the fixture returns.
        QApplication::processEvents();
    }
    // Name, then "First Access", "Last Access" and "Time" of each summary row.
    std::vector<std::string> Summary() const {
        QStandardItemModel *m = form->Explorer()->Figures()->UsersModel();
        std::vector<std::string> rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            std::string row;
            for (int c : {1, 5, 6, 7})
                row += m->index(r, c).data().toString().toStdString() + "|";
            rows.push_back(row);
        }
        return rows;
    }

    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::unique_ptr<TWendrakeForm> form;
};

// Takes a snapshot of the summary and the bars with bob's tab selected. Each of the three repaints
// that follow (scrolling the hour grid, moving the splitter, and ending a size-move) must leave
// the snapshot, the tab and bob's single bar unchanged.
TEST(HistoryRedraw, ScrollingSplittersAndResizingKeepTheSummaryAndTheBars) {
    ThreeUsers v;
    EXPECT_TRUE(v.form->ViewingFileText().endsWith("/Project Alder/Site Plan.dwg"));
    const std::vector<std::string> shown = v.Summary();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].substr(0, 4), "ann|");
    EXPECT_NE(shown[0].find("|", 4), 4u); // a first access is shown
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Bars().size(), 3u);
    auto *tabs = v.form->findChild<QTabBar *>("UserTabs");
    // Four tabs: one for all users (index 0), then one per user.
    ASSERT_EQ(tabs->count(), 4);
    tabs->setCurrentIndex(2); // bob
    QApplication::processEvents();
    // Bob's tab shows only bob's bar.
    ASSERT_EQ(grid->Bars().size(), 1u);

    QScrollBar *bar = grid->verticalScrollBar();
    // Thirty days need more rows than fit, so the scroll bar must have a range to move through.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(v.Summary(), shown);
    EXPECT_EQ(grid->Bars().size(), 1u);
    EXPECT_EQ(tabs->currentIndex(), 2);

    auto *split = v.form->findChild<QSplitter *>("MainSplitter");
    ASSERT_NE(split, nullptr);
    const QList<int> sizes = split->sizes();
    // Moves 40 pixels from the first pane to the second.
    split->setSizes({sizes[0] - 40, sizes[1] + 40});
    EXPECT_TRUE(v.form->Splitter4CanResize());
    EXPECT_EQ(v.Summary(), shown);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(grid->Bars().size(), 1u);

    // An enter followed by an exit is the pair that ends a window resize.
    v.form->WMEnterSizeMove();
    v.form->WMExitSizeMove();
    EXPECT_EQ(v.Summary(), shown);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(grid->Bars().size(), 1u);
}

// Each click switches the split style, so the two passes cover both layouts. Every pass checks
// where the tree lies relative to the grid and that neither the bars nor the tree's nodes were
// lost.
TEST(HistoryRedraw, SplittingMovesTheTreeAndKeepsTheBarsAndTheTree) {
    ThreeUsers v;
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    auto *tree = v.form->findChild<QTreeView *>("HistoryTree");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(grid->Bars().size(), 3u);
    const int nodes = tree->model()->rowCount(tree->model()->index(0, 0));
    ASSERT_EQ(nodes, 3);
    for (const char *style : {"Vertical", "Horizontal"}) {
        v.form->SplitVertically1Click();
        QApplication::processEvents();
        EXPECT_EQ(v.ctx->reg.SplitStyle, style);
        const QPoint g = grid->mapTo(v.form.get(), QPoint(0, 0));
        const QPoint t = tree->mapTo(v.form.get(), QPoint(0, 0));
        // Vertical places the tree to the right of the grid's last pixel column; horizontal places
        // it below the grid's last row.
        if (std::string(style) == "Vertical")
            EXPECT_GT(t.x(), g.x() + grid->width() - 1);
        else
            EXPECT_GT(t.y(), g.y() + grid->height() - 1);
        EXPECT_EQ(grid->Bars().size(), 3u);
        EXPECT_EQ(tree->model()->rowCount(tree->model()->index(0, 0)), nodes);
    }
}

// Folding or opening the root before each tab change must survive the rebuild the change causes.
// The tree must still have children afterwards.
TEST(HistoryRedraw, ATabChangeKeepsTheTreesRootFoldedOrOpen) {
    ThreeUsers v;
    auto *tabs = v.form->findChild<QTabBar *>("UserTabs");
    auto *tree = v.form->findChild<QTreeView *>("HistoryTree");
    ASSERT_EQ(tabs->count(), 4);
    for (const auto &[tab, expanded] : {std::pair{1, false}, std::pair{2, true}, std::pair{0, false}}) {
        tree->setExpanded(tree->model()->index(0, 0), expanded);
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_EQ(tree->isExpanded(tree->model()->index(0, 0)), expanded) << tab;
        EXPECT_GT(tree->model()->rowCount(tree->model()->index(0, 0)), 0) << tab; // rebuilt
    }
}

// Browsing to a folder with no files must clear the bars and the last-access suffix rather than
// keep the previous drawing's.
TEST(HistoryRedraw, AFolderWithoutFilesShowsNoBars) {
    ThreeUsers v;
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    ASSERT_EQ(grid->Bars().size(), 3u);
    const std::string empty = v.inst.dir.File("Empty Folder");
    std::filesystem::create_directories(empty);
    ASSERT_TRUE(v.form->Explorer()->BrowseTo(empty));
    QApplication::processEvents();
    EXPECT_TRUE(grid->Bars().empty());
    EXPECT_TRUE(v.ctx->LastAccessSuffix.empty());
}

// WENDRAKE_SHOT_DIR names a folder for pictures of the Files and Session sections, for a look by
// hand.
TEST(HistoryRedraw, PicturesOfTheFilesAndSessionSections) {
    // The test only takes pictures when the variable is set, and does nothing on a normal run.
    const char *dir = std::getenv("WENDRAKE_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "WENDRAKE_SHOT_DIR not set";
    // Seven days around the three worked days, so every bar is on screen without scrolling.
    ThreeUsers v(45398, 45404);
    EXPECT_TRUE(v.form->grab().save(QString(dir) + "/files_section.png"));
    // Session lines carry the user name before the day number, and each may list several spans.
    v.ctx->SessionLines.Clear();
    for (const char *l : {"ann45400=(.3500-.4800)|(.5400-.7000)|", "bob45401=(.3400-.5000)|",
                          "cyd45402=(.3750-.4583)|(.6000-.7500)|"})
        v.ctx->SessionLines.Add(l);
    v.form->SpeedButton1Click(Section::Session);
    QApplication::processEvents();
    EXPECT_TRUE(v.form->grab().save(QString(dir) + "/session_section.png"));
}

} // namespace
} // namespace wd
