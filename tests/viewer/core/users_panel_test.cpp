/*
 * Tests the users panel built over a viewer context. PanelSetup fills the context's user lines,
 * builds a UsersPanel whose width callback returns a fixed width, and calls CreateUsers to lay out
 * one label and colour box per user. The tests check cell positions in table order, strike-out for
 * inactive users and hiding of removed ones, menu actions that change a user's status, colour and
 * hours by name, and the writes these make to the users file. They also check that a failed write
 * reaches the writeFailed callback and that a user met in data gets a cell once.
 */
#include "viewer/main/core/users_panel.h"

#include "platform/files/file_utils.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/viewer_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace wd {
namespace {

struct PanelSetup {
    // The default width of 605 gives three columns, as UserTileColumns(605) returns 3 in the users
    // test.
    explicit PanelSetup(const std::vector<std::string> &lines, int width = 605)
        : ctx(inst.MakeContext(clock, prompter)) {
        // The users file lies under this folder; the failed-write test moves it to make the write
        // fail.
        ctx->common.UserDataFolder = inst.data + "/Ostra/Wendrake";
        for (const std::string &l : lines)
            ctx->UserLines.Add(l);
        panel = std::make_unique<UsersPanel>(
            *ctx, [width] { return width; }, nullptr);
        panel->CreateUsers();
    }
    test::ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::unique_ptr<UsersPanel> panel;
};

TEST(UsersPanel, CellsInTableOrderAndRemovedUsersHidden) {
    PanelSetup s(
        {"Zed=Active|clRed|8|40|", "amy=Removed|255|8|40|", "Bob=Inactive|1|8|40|", "Cy=Active|1|8|40|"});
    // Table: Cy, Zed, Bob, amy; three cells a row.
    const std::vector<std::pair<std::string, QPoint>> cells = {
        {"Cy", {48, 11}}, {"Zed", {173, 11}}, {"Bob", {298, 11}}, {"amy", {48, 76}}};
    // Label positions step 125 across and 65 down: Cy at column 0 is 48 across, Zed 173, Bob 298,
    // and amy wraps to row 1 at 11 + 65 = 76.
    for (const auto &[name, at] : cells) {
        QLabel *label = s.panel->UserLabel(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->pos(), at) << name;
    }
    EXPECT_TRUE(s.panel->UserLabel("Bob")->font().strikeOut());
    EXPECT_FALSE(s.panel->UserLabel("Cy")->font().strikeOut());
    EXPECT_TRUE(s.panel->UserLabel("amy")->isHidden());
    EXPECT_FALSE(s.panel->ShowRemovedBox()->isHidden());
    // Checking the box must show the removed user without a rebuild call from the test.
    s.panel->ShowRemovedBox()->setChecked(true);
    EXPECT_FALSE(s.panel->UserLabel("amy")->isHidden());
    // The box with index 1 sits in the second cell at (135, 7), 38 left of and 4 above its label
    // at (173, 11).
    QPushButton *box = s.panel->findChild<QPushButton *>("ColorboxX1");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->pos(), QPoint(135, 7));
}

TEST(UsersPanel, MenuActsOnTheClickedUserByName) {
    PanelSetup s({"Zed=Active|clRed|8|40|", "Bob=Active|1|8|40|"});
    // For an active user the test expects action 0 disabled and action 1 enabled.
    s.panel->PrepareUserMenu("Zed");
    EXPECT_FALSE(s.panel->MenuAction(0)->isEnabled());
    EXPECT_TRUE(s.panel->MenuAction(1)->isEnabled());
    s.panel->MenuAction(1)->trigger(); // Deactivate: the table re-sorts to Bob, Zed
    EXPECT_EQ(FindUserStatusInArray(*s.ctx, "Zed"), "Inactive");
    EXPECT_EQ(FindUserStatusInArray(*s.ctx, "Bob"), "Active");
    EXPECT_TRUE(s.panel->UserLabel("Zed")->font().strikeOut());
    // The write puts hours with two decimals, so the line's 8 and 40 come back as 8.00 and 40.00.
    EXPECT_NE(test::ReadTextFile(s.ctx->UsersFilePath()).find("Zed=Inactive|clRed|8.00|40.00|"),
              std::string::npos);
    // Colour of Zed by name after the re-sort moved it.
    s.panel->SetUserColor("Zed", 0x00FF0000);
    EXPECT_EQ(s.ctx->UserTable[static_cast<size_t>(UserIndex(*s.ctx, "Zed"))].Color, 0x00FF0000u);
    // The stored line spells 0x00FF0000 as clBlue, as it spells 0xFF as clRed.
    EXPECT_GE(s.ctx->UserLines.IndexOf("Zed=Inactive|clBlue|8.00|40.00|"), 0);
}

TEST(UsersPanel, HourEditorsChangeTheirUserAndSurviveARebuild) {
    PanelSetup s({"Zed=Active|clRed|8|40|", "Bob=Active|1|7.5|40|"});
    s.panel->PrepareUserMenu("Bob");
    // Action 2 shows the day-hours editor loaded with Bob's 7.5.
    s.panel->MenuAction(2)->trigger();
    QDoubleSpinBox *day = s.panel->DayHoursEditor();
    EXPECT_FALSE(day->isHidden());
    EXPECT_EQ(day->value(), 7.5);
    day->stepUp();
    EXPECT_EQ(day->singleStep(), 0.25);
    // The editor caps 99 at 24.
    day->setValue(99);
    EXPECT_EQ(day->value(), 24.0);
    // Rebuilding the cells must keep Bob's edited 24 and leave Zed's 8 untouched.
    s.panel->CreateUsers();
    EXPECT_EQ(s.ctx->UserTable[static_cast<size_t>(UserIndex(*s.ctx, "Bob"))].DayHours, 24.0);
    EXPECT_EQ(s.ctx->UserTable[static_cast<size_t>(UserIndex(*s.ctx, "Zed"))].DayHours, 8.0);
}

TEST(UsersPanel, AFailedStatusWriteIsReported) {
    PanelSetup s({"Zed=Active|clRed|8|40|"});
    // A plain file named blocker stands where the path needs a folder, so creating
    // blocker/Wendrake and writing the users file under it fails.
    test::WriteTextFile(s.inst.data + "/blocker", "x");
    s.ctx->common.UserDataFolder = s.inst.data + "/blocker/Wendrake";
    std::string failed;
    s.panel->writeFailed = [&failed](const std::string &path) { failed = path; };
    s.panel->PrepareUserMenu("Zed");
    s.panel->MenuAction(4)->trigger();
    EXPECT_EQ(failed, s.ctx->UsersFilePath());
    // The line in memory still turns to Removed though the write failed.
    EXPECT_GE(s.ctx->UserLines.IndexOf("Zed=Removed|clRed|8.00|40.00|"), 0);
}

TEST(UsersPanel, UsersFromDataGetACellWhenDue) {
    PanelSetup s({"Zed=Active|clRed|8|40|"});
    // Ann, not in the lines, joins as the second cell at (173, 11), beside Zed.
    s.panel->AddShapeX("Ann");
    ASSERT_TRUE(s.panel->UserLabel("Ann"));
    EXPECT_EQ(s.panel->UserLabel("Ann")->pos(), QPoint(173, 11));
    // A second call for the same name adds no user: the table stays at two.
    s.panel->AddShapeX("Ann");
    EXPECT_EQ(s.ctx->UserTable.size(), 2u);
}

} // namespace
} // namespace wd
