/*
 * Checks the folder-contents and session-history sheet builders, and the commands that add those
 * sheets to the shadow workbook. Doc and TwoFiles build cached documents with edit and elapsed
 * seconds per file and per user. Inputs selects folder "/p" with the *.dwg filter and
 * timed-files-only on, and marks only Ann active. Builder tests read cells by one-based row and
 * column. Command tests drive SaveToExcelClick and SaveTreeToExcelClick through a ViewerContext
 * with a fake clock and prompter, checking messages, sheet names and that SavePaneFile rejects the
 * saved history workbooks.
 */
#include "viewer/main/sheets/report_folder_sheets.h"

#include "viewer/main/sheets/report_commands.h"
#include "viewer/main/sheets/workbook_pane_logic.h"

#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/sheet_cells.h"
#include "viewer/viewer_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace wd {
namespace {

using test::HistoryItem;
using test::Num;
using test::Text;

// Splits at the last '/': Folder keeps the trailing slash. With no slash, rfind gives npos, npos +
// 1 wraps to 0, Folder is empty and FileName is the whole path.
TDocAndUsers Doc(const std::string &path, int edit, int total, std::vector<TUserData> users = {}) {
    TDocAndUsers d;
    const size_t slash = path.rfind('/');
    d.Doc.FullPath = path;
    d.Doc.Folder = path.substr(0, slash + 1);
    d.Doc.FileName = path.substr(slash + 1);
    d.EditSeconds = edit;
    d.ElapsedSeconds = total;
    d.Users = std::move(users);
    return d;
}

// A sits under "/P", which differs from "/p" only in case. x.dwg is in another folder, C has no
// time, and D.txt fails the *.dwg filter.
std::vector<TDocAndUsers> TwoFiles() {
    return {
        Doc("/P/A.dwg", 3600, 7200, {test::TestUser("Ann", 1800, 3600), test::TestUser("Old", 1800, 3600)}),
        Doc("/elsewhere/x.dwg", 100, 100),
        Doc("/p/B.dwg", 3 * 3600, 4 * 3600,
            {test::TestUser("Ann", 3600, 7200), test::TestUser("Gone", 7200, 7200)}),
        Doc("/p/C.dwg", 0, 0), Doc("/p/D.txt", 3600, 3600)};
}

FolderReportInputs Inputs(bool userData) {
    FolderReportInputs in;
    in.folder = "/p";
    in.includeUserData = userData;
    in.applyFilter = true;
    in.timedFilesOnly = true;
    // Only Ann is active, so Old and Gone are pooled as "Non Active User".
    in.userStatus = [](const std::string &name) { return name == "Ann" ? "Active" : "Inactive"; };
    return in;
}

TEST(FolderContentsSheet, FilesTotalsAndPercentages) {
    const std::vector<TDocAndUsers> docs = TwoFiles();
    const WbSheet s = BuildFolderContentsSheet(Inputs(false), docs, "Folder_Contents01");
    EXPECT_EQ(s.Cols(), 6);
    EXPECT_EQ(Text(s, 2, 1), "Folder Total  (Filter: *.dwg)");
    EXPECT_EQ(Text(s, 3, 1), "/p/");
    EXPECT_EQ(Text(s, 5, 1), "A.dwg"); // folders compare ignoring case
    // A is 3600 / 7200 = 50%; B is 3 h / 4 h = 75%.
    EXPECT_EQ(Text(s, 5, 4), "50%");
    EXPECT_EQ(Text(s, 6, 1), "B.dwg");
    EXPECT_EQ(Text(s, 6, 4), "75%");
    EXPECT_EQ(CellValueAt(s, 7, 1).kind, CellValue::Kind::Empty); // C untimed, D filtered out
    // Folder totals are edit 1 + 3 = 4 hours and elapsed 2 + 4 = 6 hours, and 4 / 6 rounds to 67%.
    EXPECT_NEAR(Num(s, 3, 2), 4, 1e-9);
    EXPECT_NEAR(Num(s, 3, 3), 6, 1e-9);
    EXPECT_EQ(Text(s, 3, 4), "67%");
    EXPECT_EQ(s.fixedRows, 2);
}

TEST(FolderContentsSheet, UserRowsPoolInactiveUsersInTheSheetOnly) {
    const std::vector<TDocAndUsers> docs = TwoFiles();
    const WbSheet s = BuildFolderContentsSheet(Inputs(true), docs, "Folder_Contents01");
    EXPECT_EQ(s.Cols(), 12);
    EXPECT_EQ(Text(s, 5, 1), "A.dwg");
    // User rows are indented by eight spaces under their file row.
    EXPECT_EQ(Text(s, 6, 1), "        Ann");
    EXPECT_EQ(Text(s, 7, 1), "        Non Active User");
    EXPECT_EQ(CellValueAt(s, 8, 1).kind, CellValue::Kind::Empty);
    EXPECT_EQ(Text(s, 9, 1), "B.dwg");
    EXPECT_EQ(Text(s, 11, 1), "        Non Active User");
    EXPECT_NEAR(Num(s, 3, 2), 4, 1e-9); // halved: file rows and user rows
    EXPECT_NEAR(Num(s, 3, 3), 6, 1e-9);
    EXPECT_EQ(Text(s, 1, 6), "User/Folder Percentages");
    EXPECT_EQ(Text(s, 3, 6), "Ann");
    // Ann's edit time is 1800 + 3600 s = 1.5 h, which is 37.5% of the 4-hour folder total, shown
    // as 38%.
    EXPECT_NEAR(Num(s, 3, 7), 1.5, 1e-9);
    EXPECT_EQ(Text(s, 3, 8), "38%");
    EXPECT_EQ(Text(s, 4, 6), "Non Active User");
    // The inactive pool's elapsed time is 3600 + 7200 s = 3 h, half of the 6-hour folder total.
    EXPECT_NEAR(Num(s, 4, 9), 3, 1e-9);
    EXPECT_EQ(Text(s, 4, 10), "50%");
    EXPECT_EQ(CellValueAt(s, 5, 6).kind, CellValue::Kind::Empty);
    // The cache keeps the users' own names.
    EXPECT_EQ(docs[0].Users[1].Name, "Old");
    EXPECT_EQ(docs[2].Users[1].Name, "Gone");
}

TEST(FolderContentsSheet, NamesThatLookLikeFormulasStayText) {
    // A file name and a user name starting with '=' must become text cells, not formulas.
    const std::vector<TDocAndUsers> docs = {Doc("/p/=1+1.dwg", 60, 120, {test::TestUser("=A1", 60, 120)})};
    FolderReportInputs in = Inputs(true);
    in.userStatus = [](const std::string &) { return std::string("Active"); };
    const WbSheet s = BuildFolderContentsSheet(in, docs, "F");
    EXPECT_EQ(s.Find(5, 1)->kind, CellKind::Text);
    EXPECT_EQ(Text(s, 5, 1), "=1+1.dwg");
    EXPECT_EQ(Text(s, 3, 6), "=A1");
    EXPECT_EQ(s.Find(3, 6)->kind, CellKind::Text);
}

TEST(FolderContentsSheet, FileListRowsDecide) {
    const std::vector<TDocAndUsers> docs = TwoFiles();
    struct Case {
        std::optional<FileListRow> a;
        bool listed;
    } cases[] = {{std::nullopt, true},
                 {FileListRow{true, true}, true},
                 {FileListRow{false, true}, false},
                 {FileListRow{true, false}, false}};
    for (const Case &c : cases) {
        FolderReportInputs in = Inputs(false);
        // Only A gets a list row. nullopt and {true, true} keep A listed; either false field drops
        // it, so B moves up to row 5.
        in.listRow = [&c](const std::string &path) -> std::optional<FileListRow> {
            return path == "/P/A.dwg" ? c.a : std::nullopt;
        };
        const WbSheet s = BuildFolderContentsSheet(in, docs, "F");
        EXPECT_EQ(Text(s, 5, 1), c.listed ? "A.dwg" : "B.dwg");
    }
    FolderReportInputs in = Inputs(false);
    // With both options off, the header loses its filter note and untimed C is listed. C's zero
    // total time leaves its percentage cell empty rather than dividing by zero, and D.txt follows
    // in row 8.
    in.timedFilesOnly = false;
    in.applyFilter = false;
    const WbSheet s = BuildFolderContentsSheet(in, docs, "F");
    EXPECT_EQ(Text(s, 2, 1), "Folder Total");
    EXPECT_EQ(Text(s, 7, 1), "C.dwg");
    EXPECT_EQ(CellValueAt(s, 7, 4).kind, CellValue::Kind::Empty); // no total time, no percentage
    EXPECT_EQ(Text(s, 8, 1), "D.txt");
}

TEST(FolderContentsCommand, NamesAndMessages) {
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    ctx.cache.AllDocsArray = TwoFiles();
    FolderReportRequest r;
    r.inputs = Inputs(false);
    r.fileListEmpty = true;
    // An empty file list is checked first, then the folder check; each returns without building
    // and with its own message.
    EXPECT_FALSE(SaveToExcelClick(ctx, r).built);
    EXPECT_EQ(prompter.shown.back().text, kNoFilesListed);
    r.fileListEmpty = false;
    r.folderChecked = false;
    EXPECT_FALSE(SaveToExcelClick(ctx, r).built);
    EXPECT_EQ(prompter.shown.back().text, kNoFilesChecked);
    r.folderChecked = true;
    std::vector<std::string> names;
    // Every successful click adds a sheet numbered with two digits from 01, so the tenth is
    // Folder_Contents10.
    for (int i = 0; i < 10; ++i)
        names.push_back(SaveToExcelClick(ctx, r).sheetName);
    EXPECT_EQ(names[0], "Folder_Contents01");
    EXPECT_EQ(names[2], "Folder_Contents03");
    EXPECT_EQ(names[9], "Folder_Contents10");
    EXPECT_EQ(ctx.ShadowWorkbook.Active().name, "Folder_Contents10");
    // The first sheet replaces the placeholder, leaving exactly ten.
    EXPECT_EQ(ctx.ShadowWorkbook.sheets.size(), 10u); // the placeholder is gone
}

TEST(HistorySheet, TabsAndTotals) {
    // Spans are day fractions. .4167 − .3750 = .0417 day ≈ 60 minutes, and .4576 − .3750 = .0826
    // day = 118.9 minutes. userAccepted below drops Old, and Bob's 46024 entry has no spans.
    const std::vector<THistory> kept = {
        HistoryItem("Ann", 46022, {"(.3750-.4167)"}), HistoryItem("Ann", 46023, {"(.3750-.4576)"}),
        HistoryItem("Bob", 46023, {"(.5000-.5417)"}), HistoryItem("Old", 46023, {"(.5000-.5417)"}),
        HistoryItem("Bob", 46024, {})};
    struct Case {
        bool all;
        std::string tab;
        std::map<int, std::string> users; // row -> user
        std::string total;
    } cases[] = {
        // 60 + 119 (118.9 rounded) + 60 minutes
        {true, "All Users", {{3, "Ann"}, {4, "Ann"}, {6, "Bob"}}, "3:59"},
        {false, "Bob", {{6, "Bob"}}, "1:00"},
        {false, "Ann", {{3, "Ann"}, {4, "Ann"}}, "2:59"},
    };
    for (const Case &c : cases) {
        HistoryReportInputs in;
        in.allUsersTab = c.all;
        in.tabText = c.tab;
        in.userAccepted = [](const std::string &u) { return u != "Old"; };
        const WbSheet s = BuildHistorySheet(in, kept, "a.dwg_History");
        for (int row = 3; row <= 8; ++row) {
            const auto want = c.users.find(row);
            EXPECT_EQ(Text(s, row, 2), want == c.users.end() ? "" : want->second) << c.tab << " row " << row;
        }
        EXPECT_EQ(Text(s, 1, 4), c.total) << c.tab;
        EXPECT_EQ(Text(s, 1, 2), "Total Time");
        EXPECT_EQ(s.fixedRows, 2);
    }
    HistoryReportInputs in;
    in.allUsersTab = true;
    const WbSheet s = BuildHistorySheet(in, kept, "a.dwg_History");
    // With no userAccepted set, the final block checks formatting: day 46022 prints as 12/31/2025.
    EXPECT_EQ(Text(s, 3, 1), "12/31/2025");
    EXPECT_NEAR(Num(s, 4, 3), .0826 * 24, 1e-9); // the stored spans, not whole minutes
    EXPECT_EQ(Text(s, 4, 4), "01:58");           // 118.9 minutes on the clock
    EXPECT_EQ(s.Find(4, 4)->align, CellAlign::Center);
    EXPECT_NEAR(Num(s, 1, 3), (.0417 + .0826 + .0417 + .0417) * 24, 1e-9); // "Old" counts here
}

// Minutes are rounded before hours and minutes are split: 2.999 h is 179.94 minutes, which rounds
// to 180 and prints 3:00, never 2:60.
TEST(HistorySheet, TotalsRoundToMinutesBeforeTheSplit) {
    struct Case {
        double hours;
        std::string text;
    } cases[] = {{2.999, "3:00"}, {1.9999, "2:00"}, {0.5, "0:30"}, {0, "0:00"}, {10.25, "10:15"}};
    for (const Case &c : cases)
        EXPECT_EQ(HoursMinutesText(c.hours), c.text) << c.hours;
}

// A day's column reads as a clock does: whole minutes passed, two-digit hours.
TEST(HistorySheet, DayTotalsAsAClockReadsThem) {
    struct Case {
        double seconds;
        std::string text;
    } cases[] = {{95, "00:01"},   {59, "00:00"},           {3599, "00:59"},
                 {3600, "01:00"}, {36000 + 1799, "10:29"}, {86399, "23:59"}};
    for (const Case &c : cases)
        EXPECT_EQ(DayClockText(c.seconds / 3600), c.text) << c.seconds;
}

TEST(HistoryReportCommand, RangeNamesAndTheSaveCheck) {
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx(clock, prompter);
    ctx.UserLines.Add("Ann=Active|255|8.00|40.00|");
    // Loads Ann's properties from the user line added just above.
    GetUserProps(ctx);
    HistoryReportRequest r;
    r.firstDay = 46022;
    r.lastDay = 46022;
    r.tabText = "All Users";
    // With no session lines, nothing lies in the one-day range and the request is refused.
    EXPECT_FALSE(SaveTreeToExcelClick(ctx, r).built);
    EXPECT_EQ(prompter.shown.back().text, kNoDataInRange);
    ctx.SessionLines.Add("Ann46022=(.3750-.4167)|");
    // firstDay and lastDay are both 46022, so the 46023 line is excluded; the empty row 4 confirms
    // only one record row.
    ctx.SessionLines.Add("Ann46023=(.3750-.4167)|"); // the following day stays out
    // Display precision 0 gives the workbook a float format of "0.0".
    ctx.reg.DisplayPrecision = 0;
    ASSERT_TRUE(SaveTreeToExcelClick(ctx, r).built);
    EXPECT_EQ(ctx.ShadowWorkbook.Active().name, "Session_History");
    EXPECT_EQ(ctx.ShadowWorkbook.floatFormat, "0.0");
    EXPECT_EQ(CellValueAt(ctx.ShadowWorkbook.Active(), 4, 1).kind, CellValue::Kind::Empty);

    // Names the workbook files refuse: a repeat, too long, forbidden characters.
    ctx.common.settings.LinePrefix = "P";
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/h.xls";
    struct Case {
        std::string doc, sheet;
    } cases[] = {{"/d/a.dwg", "a.dwg_History"},
                 {"/d/a-very-long-drawing-name-here.dwg", "a-very-long-drawing-name-here.dwg_History"},
                 {"/d/a[1].dwg", "a[1].dwg_History"}};
    for (const Case &c : cases) {
        // The workbook and document lines are reset per case, so sheets from earlier cases cannot
        // take part in the save.
        ctx.ShadowWorkbook = NewPaneWorkbook();
        ctx.CurrentDocLines.Clear();
        ctx.CurrentDocLines.Add("P03?Ann46022=(.3750-.4167)|");
        r.docPath = c.doc;
        ASSERT_TRUE(SaveTreeToExcelClick(ctx, r).built);
        // Clicking twice adds a second sheet of the same name and still reports success; the
        // active sheet keeps that name.
        ASSERT_TRUE(SaveTreeToExcelClick(ctx, r).built);
        EXPECT_EQ(ctx.ShadowWorkbook.Active().name, c.sheet);
        const PaneFileResult saved = SavePaneFile(ctx.ShadowWorkbook, file, PaneSaveOptions{});
        EXPECT_FALSE(saved.ok);
        // The failure message has to name the offending sheet.
        EXPECT_NE(saved.message.find(c.sheet), std::string::npos) << saved.message;
    }
}

} // namespace
} // namespace wd
