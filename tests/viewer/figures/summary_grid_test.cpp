// The file summary grid: its figure labels follow the grid's column widths, and its first column
// shows each row's user colour.
#include "viewer/main/figures/summary_grid.h"

#include "support/fake_prompter.h"
#include "viewer/main/figures/figures_area.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace wd {
namespace {

// Each label's left edge is 8 plus the widths of columns 0 through i+1, so label 0 starts where
// column 2 starts. For example, 8 + 16 + 80 = 104, then 104 + 70 = 174, and so on.
TEST(SummaryGrid, LabelColumnsStartUnderTheGridColumns) {
    struct Case {
        std::array<int, 6> widths;
        std::array<int, 5> lefts;
    } cases[] = {
        {{16, 80, 70, 70, 60, 90}, {104, 174, 244, 304, 394}},
        {{0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 8}},
        {{10, 100, 1, 2, 3, 4}, {118, 119, 121, 124, 128}},
    };
    // A row of zero widths puts every label at the bare offset of 8. The third case shows a wide
    // column pushing all later labels right by its full width: 8 + 10 + 100 = 118.
    for (const Case &c : cases)
        EXPECT_EQ(SummaryLabelLefts(c.widths), c.lefts) << c.widths[1];
}

// Each box spans from its label's left edge to the next label's, and the last box takes the width
// passed in (120). The boxes shift left only when their text would pass the room.
TEST(SummaryGrid, LabelsStayUnderTheirColumnsWhileTheyFitThenGiveWay) {
    // The gaps between these edges give the widths 80, 80, 60 and 120 seen in the first case.
    const std::array<int, 5> lefts{104, 184, 264, 324, 444};
    struct Case {
        const char *what;
        std::array<int, 5> needs;
        int room;
        std::array<LabelBox, 5> want;
    } cases[] = {
        {"room for all under their columns",
         {70, 70, 40, 70, 70},
         700,
         {{{104, 80}, {184, 80}, {264, 60}, {324, 120}, {444, 120}}}},
        {"the last ones pulled left, no further than needed",
         {70, 70, 40, 70, 70},
         500,
         {{{104, 80}, {184, 80}, {264, 60}, {324, 106}, {430, 70}}}},
        {"nearly side by side: each pulled just enough",
         {70, 70, 40, 70, 70},
         430,
         {{{104, 76}, {180, 70}, {250, 40}, {290, 70}, {360, 70}}}},
        {"too narrow: the short text whole, the long ones share the rest",
         {100, 100, 40, 100, 100},
         324,
         {{{104, 45}, {149, 45}, {194, 40}, {234, 45}, {279, 45}}}},
    };
    // With room 500, the last label needs 70 and moves to 430 so that it ends at 500; the one
    // before it shrinks to 106 to meet it. With room 324, the 220 pixels from 104 keep the 40-wide
    // text whole and split the other 180 as 45 each.
    for (const Case &c : cases)
        EXPECT_EQ(FitSummaryLabels(lefts, 120, c.needs, c.room), c.want) << c.what;
}

// The expected widths match max(need, min(userWidth, room - others)). For example, 380 - 300 = 80
// gives 80, while 320 - 300 = 20 is raised to the need of 40.
TEST(SummaryGrid, TheUserColumnGivesWayToTheOthersDownToItsNeed) {
    struct Case {
        const char *what;
        int userWidth, need, others, room, want;
    } cases[] = {
        {"room for all: the user's width", 120, 40, 300, 500, 120},
        {"too narrow: gives way just enough", 120, 40, 300, 380, 80},
        {"down to its need, then the grid scrolls", 120, 40, 300, 320, 40},
        {"a long name wider than the user's width", 120, 200, 300, 500, 200},
        {"a user's width below the need", 30, 40, 300, 500, 40},
        {"no viewport yet", 120, 40, 300, 0, 40},
    };
    // A room of 0 gives a negative space, so the need (40) is the result.
    for (const Case &c : cases)
        EXPECT_EQ(FitUserColumn(c.userWidth, c.need, c.others, c.room), c.want) << c.what;
}

// The lookup matches names exactly, including case, and stops at the first match. Of the two "Ann"
// entries only the first colour counts, and a name with no match gives white.
TEST(SummaryGrid, SwatchTakesTheFirstUserOfThatExactName) {
    const std::vector<TUsers> users = {{"", "Active", 8, 40, 0x111111},
                                       {"Ann", "Active", 8, 40, 0x0000FF},
                                       {"Ann", "Active", 8, 40, 0x00FF00},
                                       {"ann", "Active", 8, 40, 0xFF0000}};
    struct Case {
        const char *name;
        uint32_t color;
    } cases[] = {{"Ann", 0x0000FF}, {"ann", 0xFF0000}, {"Anne", 0xFFFFFF}, {"", 0xFFFFFF}};
    for (const Case &c : cases)
        EXPECT_EQ(UserSwatchColor(users, c.name), c.color) << c.name;
}

// Setting column widths must move the figure labels and the progress bar with the columns, and the
// swatch column must paint each row's user colour from the context's user table.
TEST(SummaryGrid, LabelsFollowResizedColumnsAndSwatchesShowUserColours) {
    FrozenClock clock{46002.5};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    ctx.UserTable = {{"Ann", "Active", 8, 40, 0x0000FF}, {"Bob", "Active", 8, 40, 0x00FF00}};
    FiguresArea area(ctx, nullptr);
    area.resize(900, 260);
    area.show();
    QTableView *grid = area.UsersGrid();
    // Seven widths are set, but only the first six feed the label positions.
    const std::array<int, 7> widths = {30, 90, 75, 65, 55, 85, 60};
    for (size_t c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(static_cast<int>(c), widths[c]); // each resize places the labels
    // The header keeps its own minimum width: what counts is the width the columns took.
    std::array<int, 6> took{};
    for (size_t c = 0; c < took.size(); ++c)
        took[c] = grid->columnWidth(static_cast<int>(c));
    // Column 1 keeps exactly what was set, which the header's minimum does not affect here.
    EXPECT_EQ(took[1], 90);
    const std::array<int, 5> lefts = SummaryLabelLefts(took);
    // The labels sit in the grid's parent, so the grid's frame width is added to each computed
    // left edge.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(area.SummaryLabel(row, c)->x(), grid->frameWidth() + lefts[static_cast<size_t>(c)])
                << row << "," << c;
    // The progress bar lines up with the first label of the third row.
    EXPECT_EQ(area.ProgressBar()->x(), area.SummaryLabel(2, 0)->x());

    // Column 1 holds the user name that the swatch in column 0 looks up. "Cy" has no entry in the
    // user table.
    area.UsersModel()->setItem(0, 1, new QStandardItem("Ann"));
    area.UsersModel()->setItem(1, 1, new QStandardItem("Bob"));
    area.UsersModel()->setItem(2, 1, new QStandardItem("Cy"));
    // Lets the view repaint with the new names before the viewport is grabbed.
    QApplication::processEvents();
    const QImage shot = grid->viewport()->grab().toImage();
    // Samples the centre of a row's column-0 cell, where the swatch colour fills the cell.
    const auto at = [&](int row) {
        return shot.pixelColor(grid->visualRect(grid->model()->index(row, 0)).center());
    };
    EXPECT_EQ(at(0), QColor(255, 0, 0)); // $000000FF is red
    EXPECT_EQ(at(1), QColor(0, 255, 0));
    EXPECT_EQ(at(2), QColor(Qt::white)) << "a name not in the table";
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    // One pixel in from the cell's corner lies on the white frame around the swatch, not on the
    // user colour.
    EXPECT_EQ(shot.pixelColor(cell.topLeft() + QPoint(1, 1)), QColor(Qt::white)) << "the white frame";
}

} // namespace
} // namespace wd
