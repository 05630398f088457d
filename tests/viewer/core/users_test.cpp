/*
 * Tests the users table and the users file. ParseUserLine turns one "name=status|colour|day|week|"
 * line into a TUsers, mending bad fields and refusing lines without a name or status. GetUserProps
 * builds UserTable from UserLines in Active, Inactive and Removed groups, each in sorted line
 * order, and takes the Owner and OwnerEmail lines aside; SetUserProps writes the file with the
 * owner lines first, and LoadUserLines reads it back. Edits by name go into the lines so they
 * outlast a rebuild, and the close writes only this viewer's own changes into a file another
 * viewer may have changed. Lookups, users added from data, file permissions and the tile geometry
 * of the panel's cells are checked as well.
 */
#include "viewer/main/core/users.h"

#include "platform/files/file_utils.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace wd {
namespace {

using test::ViewerInstall;

struct UsersSetup {
    UsersSetup() : ctx(inst.MakeContext(clock, prompter)) {
        ctx->common.UserDataFolder = inst.data + "/Ostra/Wendrake";
    }
    // Replaces the context's user lines; GetUserProps must be called after it to rebuild the
    // table.
    void Lines(const std::vector<std::string> &lines) {
        ctx->UserLines.Clear();
        for (const std::string &l : lines)
            ctx->UserLines.Add(l);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const TUsers &u : ctx->UserTable)
            out.push_back(u.Name + ":" + u.Status);
        return out;
    }
    ViewerInstall inst;
    FakeClock clock;
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
};

TEST(UsersTable, StatusGroupsInLineOrderAndTheOwnerLines) {
    UsersSetup s;
    s.Lines({"Zed=Active|clRed|8.00|40.00|", "amy=Removed|255|8.00|40.00|",
             "Bob=Inactive|$00C48861|7.50|37.50|", "Owner=x", "OwnerEmail=x@y.org",
             "Cy=active|1|8.00|40.00|"});
    // Cy's status "active" is in lower case and the expected table has no Cy, so the status word
    // must match exactly; the owner lines set OwnerName and OwnerEmail and add no user.
    GetUserProps(*s.ctx);
    // The sorted list orders amy, Bob, Cy, Owner..., Zed; the groups keep that order.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Zed:Active", "Bob:Inactive", "amy:Removed"}));
    EXPECT_EQ(s.ctx->OwnerName, "x");
    EXPECT_EQ(s.ctx->OwnerEmail, "x@y.org");
    // Index 1 is Bob, whose "$00C48861" is read as hex.
    EXPECT_EQ(s.ctx->UserTable[1].Color, 0x00C48861u);
    EXPECT_EQ(s.ctx->UserTable[1].DayHours, 7.5);
}

TEST(UsersTable, LinesAreReadOrSkippedOrMended) {
    // Equals 320159, the first-run default colour the registry test expects.
    const uint32_t def = 0x0004E29F;
    struct Case {
        const char *line;
        bool user;
        std::string name, status;
        uint32_t color;
        double day, week;
    } cases[] = {
        {"Al=Active|clRed", true, "Al", "Active", 0xFF, 8, 40}, // older line without hours
        {"Al=Active|320159|7,5|37,50|", true, "Al", "Active", 320159, 7.5, 37.5},
        {"Al=Active|pink|7.5|37.5|", true, "Al", "Active", def, 7.5, 37.5}, // colour mended
        {"Al=Active|clRed|nan|x|", true, "Al", "Active", 0xFF, 8, 40},      // hours mended
        {"Al=Active|clRed|-3|0|", true, "Al", "Active", 0xFF, 8, 40},
        {"Al=Active|clRed|1e999|7.5.1|", true, "Al", "Active", 0xFF, 8, 40},
        {"A=Active||||", true, "A", "Active", def, 8, 40},
        {"Al=", false, "", "", 0, 0, 0},
        {"=Active|1|8|40|", false, "", "", 0, 0, 0},
        {"Active|1|8|40|", false, "", "", 0, 0, 0},
        {"\x01\xff=\x02|", true, "\x01\xff", "\x02", def, 8, 40},
    };
    for (const Case &c : cases) {
        // The default colour is passed in, so a colour that cannot be read becomes that value.
        const std::optional<TUsers> u = ParseUserLine(c.line, def);
        ASSERT_EQ(u.has_value(), c.user) << c.line;
        if (!u)
            continue;
        EXPECT_EQ(u->Name, c.name) << c.line;
        EXPECT_EQ(u->Status, c.status) << c.line;
        EXPECT_EQ(u->Color, c.color) << c.line;
        EXPECT_EQ(u->DayHours, c.day) << c.line;
        EXPECT_EQ(u->WeekHours, c.week) << c.line;
    }
}

// Ann's colour and both hours are bad, yet Ann is kept with mended values and Bob is still read.
TEST(UsersTable, ABadLineDoesNotStopTheRest) {
    UsersSetup s;
    s.Lines({"Ann=Active|pink|x|y|", "Bob=Active|clRed|8.00|40.00|"});
    GetUserProps(*s.ctx);
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Ann:Active", "Bob:Active"}));
    EXPECT_EQ(s.ctx->UserTable[0].Color, s.ctx->reg.DefaultUserColor);
}

TEST(UsersFile, WrittenOwnerFirstThenUsersInTableOrder) {
    UsersSetup s;
    s.Lines({"Zed=Active|clRed|8|40|", "amy=Removed|255", "Bob=Inactive|$00C48861|7.5|37.5|",
             "Sample User1=Active|1|8|40|", "Non Active User=Active|1|8|40|",
             "Non Active User2=Active|1|8|40|", "Owner=x"});
    GetUserProps(*s.ctx);
    // amy's 255 is written as clRed with missing hours as 8.00 and 40.00, and colour 1 as
    // $00000001; the expected text has no line for Sample User1 or Non Active User, while Non
    // Active User2 is kept and comes first, before Zed in the Active group.
    ASSERT_TRUE(SetUserProps(*s.ctx, s.ctx->UsersFilePath()));
    EXPECT_EQ(test::ReadTextFile(s.ctx->UsersFilePath()),
              "Owner=x\r\nOwnerEmail=\r\nNon Active User2=Active|$00000001|8.00|40.00|\r\n"
              "Zed=Active|clRed|8.00|40.00|\r\nBob=Inactive|$00C48861|7.50|37.50|\r\n"
              "amy=Removed|clRed|8.00|40.00|\r\n");
    // Read back: the written users, the same groups.
    s.ctx->UserLines.Clear();
    LoadUserLines(*s.ctx);
    GetUserProps(*s.ctx);
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Non Active User2:Active", "Zed:Active", "Bob:Inactive",
                                                   "amy:Removed"}));
    // Index 1 is Zed again, whose clRed reads back as 0xFF.
    EXPECT_EQ(s.ctx->UserTable[1].Color, 0xFFu);
}

// Two viewers of one user (two displays). Another viewer adds a user and changes hours while
// this one is open; this one's close writes only what it changed itself, into the file as the
// other left it; for a user both changed, this viewer's line wins.
TEST(UsersFile, TheCloseKeepsAnotherViewersEdits) {
    UsersSetup s;
    const std::string path = s.ctx->UsersFilePath();
    const std::string start = "Owner=x\r\nOwnerEmail=\r\nAnn=Active|clRed|8.00|40.00|\r\n"
                              "Bob=Active|clRed|8.00|40.00|\r\nCy=Active|clRed|8.00|40.00|\r\n";
    test::WriteTextFile(path, start);
    LoadUserLines(*s.ctx);
    GetUserProps(*s.ctx);
    const std::string other = "Owner=x\r\nOwnerEmail=\r\nAnn=Active|clRed|8.00|40.00|\r\n"
                              "Bob=Active|clRed|6.00|30.00|\r\nCy=Active|clRed|7.00|35.00|\r\n"
                              "Dee=Active|clRed|8.00|40.00|\r\n";
    test::WriteTextFile(path, other);

    RebuildUserTable(*s.ctx);
    ASSERT_TRUE(SetUserProps(*s.ctx, path));
    // With no change of its own, the write leaves the other viewer's text as it was, Dee and the
    // new hours included.
    EXPECT_EQ(test::ReadTextFile(path), other) << "a close without changes wrote the file";

    // Cy's line takes this viewer's 8.00 and 40.00 along with clBlue, replacing the other viewer's
    // 7.00 and 35.00, while Bob keeps 6.00 and 30.00 and Dee stays.
    ChangeUserColor(*s.ctx, "Cy", 0x00FF0000);
    RebuildUserTable(*s.ctx);
    ASSERT_TRUE(SetUserProps(*s.ctx, path));
    EXPECT_EQ(test::ReadTextFile(path), "Owner=x\r\nOwnerEmail=\r\nAnn=Active|clRed|8.00|40.00|\r\n"
                                        "Bob=Active|clRed|6.00|30.00|\r\nCy=Active|clBlue|8.00|40.00|\r\n"
                                        "Dee=Active|clRed|8.00|40.00|\r\n");
}

// A file in another form (no owner lines, a status the table drops, a name twice, users in file
// order) is written in the file's form by the first write, without a change of this viewer's own.
TEST(UsersFile, TheFirstWriteLeavesTheFileInItsForm) {
    UsersSetup s;
    const std::string path = s.ctx->UsersFilePath();
    test::WriteTextFile(path, "Zed=Active|clRed|8.00|40.00|\r\nlow=active|clRed|8.00|40.00|\r\n"
                              "Bob=Removed|clRed|8.00|40.00|\r\nann=Active|clRed|8|40|\r\n"
                              "Zed=Inactive|clRed|8.00|40.00|\r\nSample User3=Active|1|8|40|\r\n");
    LoadUserLines(*s.ctx);
    GetUserProps(*s.ctx);
    ASSERT_TRUE(SetUserProps(*s.ctx, path));
    // Traced: empty owner lines are added; the lower-case status and Sample User3 drop out; one
    // Zed line remains, the Active one; ann's hours gain two decimals; ann sorts before Zed in the
    // Active group and Removed Bob comes last.
    EXPECT_EQ(test::ReadTextFile(path), "Owner=\r\nOwnerEmail=\r\nann=Active|clRed|8.00|40.00|\r\n"
                                        "Zed=Active|clRed|8.00|40.00|\r\nBob=Removed|clRed|8.00|40.00|\r\n");
}

// The users file and its folder are the user's own: the close writes the file 0600 in a 0700
// folder, also when an older version made the folder open, whatever the umask.
TEST(UsersFile, TheFileAndItsFolderArePrivate) {
    // A umask of 022 would give 0755 folders and 0644 files by default, so the expected 0700 and
    // 0600 must come from the write itself; the old mask is restored at the end.
    const mode_t old = umask(022);
    for (bool existing : {false, true}) {
        UsersSetup s;
        if (existing) {
            std::filesystem::create_directories(s.ctx->common.UserDataFolder);
            // The existing folder is opened to 0755 first, and the write is expected to narrow it
            // to 0700.
            chmod(s.ctx->common.UserDataFolder.c_str(), 0755);
        }
        s.Lines({"Zed=Active|clRed|8|40|"});
        GetUserProps(*s.ctx);
        ASSERT_TRUE(SetUserProps(*s.ctx, s.ctx->UsersFilePath()));
        struct stat st {};
        ASSERT_EQ(stat(s.ctx->common.UserDataFolder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << (existing ? "an open folder" : "a new folder");
        ASSERT_EQ(stat(s.ctx->UsersFilePath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    umask(old);
}

TEST(UsersFile, AFailedWriteIsReportedAndAnEmptyTableWritesNothing) {
    UsersSetup s;
    test::WriteTextFile(s.inst.data + "/blocker", "x");
    s.Lines({"Zed=Active|clRed|8|40|"});
    GetUserProps(*s.ctx);
    // The blocker file stands where the folder must be, so the write returns false.
    EXPECT_FALSE(SetUserProps(*s.ctx, s.inst.data + "/blocker/Wendrake/WendrakeUsers.ini"));
    s.ctx->UserTable.clear();
    // An empty table returns true yet creates no file.
    EXPECT_TRUE(SetUserProps(*s.ctx, s.ctx->UsersFilePath()));
    EXPECT_FALSE(IsRegularFile(s.ctx->UsersFilePath()));
}

TEST(UsersTable, UsersFromDataAreAddedByExactName) {
    UsersSetup s;
    s.Lines({"Anna=Active|clRed|8|40|"});
    GetUserProps(*s.ctx);
    // "Anna" exists but does not match "Ann", so Ann is added; a second "Ann", the existing "Anna"
    // and an empty name are refused.
    EXPECT_TRUE(AddShapeXUser(*s.ctx, "Ann"));
    EXPECT_FALSE(AddShapeXUser(*s.ctx, "Ann"));
    EXPECT_FALSE(AddShapeXUser(*s.ctx, "Anna"));
    EXPECT_FALSE(AddShapeXUser(*s.ctx, ""));
    EXPECT_TRUE(AddShapeXUser(*s.ctx, "Sample User1"));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Anna:Active", "Ann:Active", "Sample User1:Active"}));
    EXPECT_EQ(s.ctx->UserTable[2].Color, 0x00C48861u);
    // New lines join UserLines in sorted place with formatted fields, Ann with $0004E29F, while
    // Anna's line keeps its own text.
    EXPECT_EQ(s.ctx->UserLines.Lines(),
              (std::vector<std::string>{"Ann=Active|$0004E29F|8.00|40.00|", "Anna=Active|clRed|8|40|",
                                        "Sample User1=Active|$00C48861|8.00|40.00|"}));
}

TEST(UsersTable, FindAndStatus) {
    UsersSetup s;
    s.Lines({"Bob=Active|1|7.5|37.5|", "Carl=Inactive|1|8|40|"});
    GetUserProps(*s.ctx);
    // A name not in the table gives "Active" and an empty name gives "Removed".
    EXPECT_EQ(FindUserStatusInArray(*s.ctx, "Nobody"), "Active");
    EXPECT_EQ(FindUserStatusInArray(*s.ctx, ""), "Removed");
    EXPECT_EQ(FindUserStatusInArray(*s.ctx, "Carl"), "Inactive");
    // A find stores the index and the user's values; Bob at index 0 gives day hours 7.5.
    EXPECT_TRUE(FindUserInArray(*s.ctx, "Bob"));
    EXPECT_EQ(s.ctx->SelectedUserIndex, 0);
    EXPECT_EQ(s.ctx->FoundUserDayHours, 7.5);
    // Carl is in the table as Inactive, yet the test expects false, with the index reset to -1 and
    // the found name emptied; "bob" in lower case is not found either.
    EXPECT_FALSE(FindUserInArray(*s.ctx, "Carl"));
    EXPECT_EQ(s.ctx->SelectedUserIndex, -1);
    EXPECT_EQ(s.ctx->FoundUserName, "");
    EXPECT_FALSE(FindUserInArray(*s.ctx, "bob"));
}

TEST(UsersTable, EditsGoByNameIntoLinesAndSurviveARebuild) {
    UsersSetup s;
    s.Lines({"Bob=Inactive|1|8|40|", "Zed=Active|1|8|40|"});
    // The existing comment's order: Active Zed before Inactive Bob, though the lines are the other
    // way round.
    GetUserProps(*s.ctx); // Zed, Bob
    ChangeUserColor(*s.ctx, "Bob", 0xFF);
    ChangeUserHours(*s.ctx, "Bob", false, 6.25);
    ChangeUserHours(*s.ctx, "Zed", true, 500);
    ChangeUserHours(*s.ctx, "Zed", false, 0);
    // The rebuild reads the edited lines, so the edits are seen only if they went into UserLines.
    GetUserProps(*s.ctx);
    ASSERT_EQ(s.Names(), (std::vector<std::string>{"Zed:Active", "Bob:Inactive"}));
    EXPECT_EQ(s.ctx->UserTable[1].Color, 0xFFu);
    EXPECT_EQ(s.ctx->UserTable[1].DayHours, 6.25);
    // 500 week hours are capped at kMaxWeekHours and 0 day hours raised to kMinHours.
    EXPECT_EQ(s.ctx->UserTable[0].WeekHours, kMaxWeekHours);
    EXPECT_EQ(s.ctx->UserTable[0].DayHours, kMinHours);
}

TEST(UsersTable, StatusCommandsWriteAndReloadKeepingDataUsers) {
    UsersSetup s;
    s.Lines({"Bob=Active|1|8|40|", "Zed=Active|1|8|40|"});
    GetUserProps(*s.ctx);
    AddShapeXUser(*s.ctx, "Sample User2");
    // The status change writes the file and rebuilds the table; the data user Sample User2 stays,
    // placed after Zed.
    ASSERT_TRUE(ChangeUserStatus(*s.ctx, "Bob", "Removed"));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Zed:Active", "Sample User2:Active", "Bob:Removed"}));
    EXPECT_NE(test::ReadTextFile(s.ctx->UsersFilePath()).find("Bob=Removed|"), std::string::npos);
    EXPECT_GE(s.ctx->UserLines.IndexOf("Sample User2=Active|$00C48861|8.00|40.00|"), 0);
    GetUserProps(*s.ctx);
    // A rebuild from the lines sorts Sample User2 before Zed, since its line was kept in
    // UserLines.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Sample User2:Active", "Zed:Active", "Bob:Removed"}));
}

TEST(UserTiles, CellsTruncateTheScaledPositions) {
    // Width 0 still gives one column; the step from 604 to 605 adds the third.
    EXPECT_EQ(UserTileColumns(0), 1);
    EXPECT_EQ(UserTileColumns(605), 3);
    EXPECT_EQ(UserTileColumns(604), 2);
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    // Cells fill a row before the next: index i is row i / 3 and column i % 3.
    for (int i = 0; i < 5; ++i) {
        const UserTile t = UserTileAt(i, 3, 1.0);
        EXPECT_EQ(std::make_pair(t.row, t.column), cells[i]) << i;
    }
    const UserTile one = UserTileAt(4, 3, 1.0);
    // Index 4 is row 1, column 1: box at 10 + 125 = 135 across, 7 + 65 = 72 down; label at 48 +
    // 125 = 173 and 11 + 65 = 76.
    EXPECT_EQ(one.boxLeft, 135);
    EXPECT_EQ(one.boxTop, 72);
    EXPECT_EQ(one.labelLeft, 173);
    EXPECT_EQ(one.labelTop, 76);
    // 1.5: (125 + 10) x 1.5 = 202.5 and (65 + 11) x 1.5 = 114 are truncated, not rounded.
    const UserTile scaled = UserTileAt(4, 3, 1.5);
    EXPECT_EQ(scaled.boxLeft, 202);
    // 72 x 1.5 = 108 exactly, and the label's 173 x 1.5 = 259.5 truncates to 259.
    EXPECT_EQ(scaled.boxTop, 108);
    EXPECT_EQ(scaled.labelLeft, 259);
    EXPECT_EQ(scaled.labelTop, 114);
}

} // namespace
} // namespace wd
