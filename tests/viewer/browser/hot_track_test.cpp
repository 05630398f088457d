// The file list's hover selection: the row under the mouse is selected and focused only while
// HotTrackActive; the previous hot row lets go; Shift or Ctrl at a mouse-down pauses it; the box
// gives it back.
#include "viewer/main/browser/hot_track.h"

#include <QCheckBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace wd {
namespace {

// Fixture with three rows of two columns in a tree view that allows extended selection. The view
// is shown so that visualRect and mouse events use real geometry. Members are built in the order
// they are declared, so list, box and active exist before track takes their addresses. The tests
// read active to see the state that HotTrack keeps.
class HotTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *name : {"a.dwg", "b.dwg", "c.dwg"})
            model.appendRow({new QStandardItem(name), new QStandardItem("1.00")});
        list.setModel(&model);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(300, 200);
        list.show();
    }
    // Sorts the selected rows so that comparing with a vector does not depend on the order of the
    // selection.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex &i : list.selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Calls the hot-change handler directly, as the list does for the cell under the mouse.
    void Hover(int row, int column = 0) { track.ExplorerListview1HotChange(model.index(row, column)); }
    // A full left click at the centre of row 2, with the given modifiers held on both press and
    // release.
    void PressOnList(Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualRect(model.index(2, 0)).center());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, modifiers,
                            list.visualRect(model.index(2, 0)).center());
    }

    QStandardItemModel model;
    QTreeView list;
    QCheckBox box{"Hot Track"};
    bool active = false;
    HotTrack track{&list, &box, active, nullptr};
};

TEST_F(HotTrackTest, TheRowUnderTheMouseIsSelectedOnlyWhileActive) {
    Hover(1);
    EXPECT_TRUE(SelectedRows().empty()) << "off at start";

    // Turns tracking on through the handler, without touching the box.
    track.CheckBox6Click(true);
    Hover(1, 1); // any column of the row
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(list.currentIndex().row(), 1);
    Hover(0);
    EXPECT_EQ(SelectedRows(), std::vector<int>{0}) << "the previous hot row lets go";
    EXPECT_EQ(list.currentIndex().row(), 0);
    // An invalid index stands for the space below the last row. It must clear the hot row too.
    track.ExplorerListview1HotChange({}); // the free space below the rows
    EXPECT_TRUE(SelectedRows().empty());

    track.CheckBox6Click(false);
    Hover(2);
    EXPECT_TRUE(SelectedRows().empty());
}

// The list tells the row under a moving mouse.
TEST_F(HotTrackTest, AMouseMovingOverTheListSelectsTheRowUnderIt) {
    // Toggling the box is the only step that turns tracking on here. The assert shows that it
    // reaches active.
    box.click();
    ASSERT_TRUE(active);
    // The test only moves the mouse over the list, with no hover call, so the list itself must
    // report the row.
    QTest::mouseMove(list.viewport(), list.visualRect(model.index(2, 1)).center());
    EXPECT_EQ(SelectedRows(), std::vector<int>{2});
}

TEST_F(HotTrackTest, ShiftOrCtrlPausesItAndThePurgeGivesBackTheBoxsState) {
    box.setChecked(true);
    const Qt::KeyboardModifiers cases[] = {Qt::ShiftModifier, Qt::ControlModifier};
    for (Qt::KeyboardModifiers held : cases) {
        // A click without modifiers leaves tracking running.
        PressOnList(Qt::NoModifier);
        EXPECT_TRUE(active);
        PressOnList(held);
        EXPECT_FALSE(active);
        // The click on row 2 selected it, so the selection is cleared to show that Hover(0) alone
        // selects nothing while paused.
        list.selectionModel()->clearSelection();
        Hover(0);
        EXPECT_TRUE(SelectedRows().empty());
    }
    // Resume copies the box's state into active: true while checked, false once cleared.
    track.Resume();
    EXPECT_TRUE(active);
    box.setChecked(false);
    track.Resume();
    EXPECT_FALSE(active);
    PressOnList(Qt::NoModifier);
    EXPECT_FALSE(active) << "a mouse-down changes nothing while the box is clear";
}

} // namespace
} // namespace wd
