/*
 * Tests the active history report. GetSessionTime sums time spans from history segments, and
 * Populate writes per-folder, per-file and per-user daily hours into an "Act_Hist" sheet.
 * ChartFromSheet turns that sheet's totals into bars and titles, and Assign renames a populated
 * sheet and turns its totals into formulas. Docs feeds day lines per document path through a
 * callback, over a fixed table of two active users and one inactive user. The last test saves an
 * XLS and recalculates it with the external ssconvert program, so that program must be on the
 * path.
 */
#include "viewer/reports/active_history.h"

#include "components/workbook_files.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "viewer/viewer_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace wd {
namespace {

using test::HistoryItem;

// Serial day number; the report headers render it as 5/6/2024.
constexpr int kMon = 45418; // Monday 6 May 2024

std::vector<TUsers> Table() {
    // Ann's and Bob's colours come back as chart bar colours. Old is inactive, and its time never
    // counts.
    return {{"Ann", "Active", 8, 40, 0x0000FF}, {"Bob", "Active", 6, 30, 0x00FF00}, {"Old", "Inactive"}};
}

// true selects every user; when it is false, the list names the chosen users.
UserSelection All() {
    return {true, {}};
}

// Each "(start-end)" segment holds fractions of a day, and only positive end minus start is added:
// .25 to .5 plus .6 to .7 gives 0.35. An unreadable end reads as 0, so the span turns negative and
// is dropped. An unreadable start reads as 0, so the span counts 0.5. Record names match the
// selection case-insensitively.
TEST(GetSessionTime, SumsPositiveSpansOfSelectedUsers) {
    struct Case {
        std::vector<THistory> records;
        UserSelection sel;
        double want;
    } cases[] = {
        {{HistoryItem("Ann", kMon, {"(.2500-.5000)", "(.6000-.7000)"})}, All(), 0.35},
        {{HistoryItem("Ann", kMon, {"(.5000-.2500)"})}, All(), 0},   // negative length
        {{HistoryItem("Ann", kMon, {"(.2500-.2500)"})}, All(), 0},   // empty
        {{HistoryItem("Ann", kMon, {"(.2500-.xx00)"})}, All(), 0},   // end unreadable: 0
        {{HistoryItem("Ann", kMon, {"(.xx00-.5000)"})}, All(), 0.5}, // start unreadable: 0
        {{HistoryItem("Ann", kMon, {"("})}, All(), 0},               // short span
        {{HistoryItem("Ann", kMon, {"(.2500-.5000)"})}, {false, {"Bob"}}, 0},
        {{HistoryItem("ann", kMon, {"(.2500-.5000)"})}, {false, {"Ann"}}, 0.25},
        {{HistoryItem("Old", kMon, {"(.2500-.5000)"})}, All(), 0}, // inactive user
        {{HistoryItem("Ann", kMon, {"(.1000-.2000)"}), HistoryItem("Bob", kMon, {"(.3000-.6000)"})},
         {false, {"Bob"}},
         0.3},
        {{}, All(), 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(GetSessionTime(c.records, Table(), c.sel), c.want, 1e-9)
            << (c.records.empty() ? "" : c.records[0].Segments[0]);
}

// Documents and their day lines for Populate.
struct Docs {
    // Keyed by path, so the documents are listed in path order.
    std::map<std::string, std::vector<THistory>> lines;
    ActHistInput Input(int first, int last, UserSelection sel = All()) const {
        ActHistInput in;
        in.firstDay = first;
        in.lastDay = last;
        for (const auto &[path, items] : lines)
            in.documents.push_back(path);
        in.table = Table();
        in.selection = std::move(sel);
        // The callback captures this, so the Docs must outlive any use of the returned input.
        // lines.at throws for a path that is not in the map.
        in.dayLines = [this](const std::string &path) { return lines.at(path); };
        return in;
    }
};

std::string Text(const WbSheet &s, int r, int c) {
    const WbCell *cell = s.Find(r, c);
    // Returns an empty string for a missing or non-text cell, so a number cell reads as "".
    return cell && cell->kind == CellKind::Text ? cell->text : std::string();
}

double Value(const WbSheet &s, int r, int c) {
    return CellValueAt(s, r, c).number;
}

// One day gives a title in row 1 column 2, headers in row 1, and day columns from 7 onward in a
// 10-column sheet. Below come a folder row (column 2), a file row (column 3) and a user row
// (column 4). A quarter day (.25 to .5) is 6 hours, shown in the day column and in the total
// column 5.
TEST(Populate, OneDayGivesTenColumnsAndHeaders) {
    Docs docs;
    docs.lines["/p/a.dwg"] = {HistoryItem("Ann", kMon, {"(.2500-.5000)"})};
    Workbook wb = NewPaneWorkbook();
    const ActHistResult r = Populate(wb, docs.Input(kMon, kMon));
    // NewPaneWorkbook starts with a placeholder sheet, which Populate removes.
    ASSERT_EQ(wb.sheets.size(), 1u); // the placeholder went
    const WbSheet &s = wb.Active();
    EXPECT_EQ(s.name, "Act_Hist");
    EXPECT_EQ(s.Cols(), 10);
    EXPECT_EQ(s.fixedRows, 2);
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(Text(s, 1, 2), "History Report From 5/6/2024 to 5/6/2024");
    EXPECT_EQ(Text(s, 1, 3), "File Name");
    EXPECT_EQ(Text(s, 1, 4), "User Name");
    EXPECT_EQ(Text(s, 1, 5), "Total Time");
    EXPECT_EQ(Text(s, 1, 7), "5/6/2024");
    EXPECT_EQ(Text(s, 3, 2), "/p/");
    EXPECT_EQ(Text(s, 4, 3), "a.dwg");
    EXPECT_EQ(Text(s, 5, 4), "Ann");
    EXPECT_DOUBLE_EQ(Value(s, 5, 7), 6.0);
    EXPECT_DOUBLE_EQ(Value(s, 5, 5), 6.0);
}

// The range Mon to Mon+2 gives day columns 7, 8 and 9. Bob's .25 to .375 is 0.125 day, 3 h in
// column 8, and Ann's .5 to .5417 is about 1 h in column 9. The Mon+9 line is dropped, b.dwg has
// only Cy, who is not in the table, and d.dwg's DayNo is unreadable, so files is 2.
TEST(Populate, RowsPerUserChangeFolderOnceAndDaysInRange) {
    Docs docs;
    // Two users on alternating days: a row whenever the user changes.
    docs.lines["/p/a.dwg"] = {HistoryItem("Ann", kMon, {"(.2500-.5000)"}),
                              HistoryItem("Bob", kMon + 1, {"(.2500-.3750)"}),
                              HistoryItem("Ann", kMon + 2, {"(.5000-.5417)"}),
                              HistoryItem("Ann", kMon + 9, {"(.5000-.6000)"})}; // outside
    docs.lines["/p/b.dwg"] = {HistoryItem("Cy", kMon, {"(.2500-.5000)"})};      // nobody selected
    docs.lines["/p/c.dwg"] = {HistoryItem("bob", kMon + 1, {"(.0000-.2500)"})};
    THistory bad = HistoryItem("Ann", kMon, {"(.2500-.5000)"});
    bad.DayNo = "4x123";
    docs.lines["/p/d.dwg"] = {bad};
    Workbook wb = NewPaneWorkbook();
    const ActHistResult r = Populate(wb, docs.Input(kMon, kMon + 2));
    const WbSheet &s = wb.Active();
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(Text(s, 3, 2), "/p/");
    EXPECT_EQ(Text(s, 4, 3), "a.dwg");
    EXPECT_EQ(Text(s, 5, 4), "Ann");
    EXPECT_EQ(Text(s, 6, 4), "Bob");
    EXPECT_EQ(Text(s, 7, 4), "Ann");
    EXPECT_DOUBLE_EQ(Value(s, 5, 7), 6.0);
    EXPECT_DOUBLE_EQ(Value(s, 6, 8), 3.0);
    EXPECT_NEAR(Value(s, 7, 9), 1.0, 0.001);
    // One empty row, then c.dwg under the same folder without a second folder row.
    EXPECT_EQ(Text(s, 8, 3), "");
    EXPECT_EQ(Text(s, 9, 2), "");
    EXPECT_EQ(Text(s, 9, 3), "c.dwg");
    EXPECT_EQ(Text(s, 10, 4), "bob");
    // On every user row, the total in column 5 equals the sum of the three day columns.
    for (int row = 5; row <= 10; ++row) {
        if (!Text(s, row, 4).empty()) {
            EXPECT_NEAR(Value(s, row, 5), Value(s, row, 7) + Value(s, row, 8) + Value(s, row, 9), 1e-9)
                << row;
        }
    }
}

// A file name starting with "=" must stay a text cell, not become a formula. A second Populate
// reuses the active Act_Hist sheet instead of adding another.
TEST(Populate, ReusesTheActiveHistorySheetAndKeepsNamesAsText) {
    Docs docs;
    docs.lines["/p/=1+1.dwg"] = {HistoryItem("Ann", kMon, {"(.2500-.5000)"})};
    Workbook wb = NewPaneWorkbook();
    Populate(wb, docs.Input(kMon, kMon));
    Populate(wb, docs.Input(kMon, kMon));
    ASSERT_EQ(wb.sheets.size(), 1u);
    const WbCell *name = wb.Active().Find(4, 3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->kind, CellKind::Text);
    EXPECT_EQ(name->text, "=1+1.dwg");
    // An assigned sheet active: a fresh "Act_Hist" goes in front.
    ASSERT_TRUE(Assign(wb, kMon, kMon));
    Populate(wb, docs.Input(kMon, kMon));
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[0].name, "Act_Hist");
    EXPECT_EQ(wb.active, 0);
}

// A minimal sheet with user names in column 4 and hours in column 5 from row 3; an empty user
// leaves the name cell unset.
WbSheet TotalsSheet(std::vector<std::pair<std::string, double>> rows) {
    WbSheet s("Act_Hist", static_cast<int>(rows.size()) + 3, 10);
    s.fixedRows = 2;
    int r = 3;
    for (const auto &[user, hours] : rows) {
        if (!user.empty())
            SetTextCell(s, r, 4, user);
        SetNumberCell(s, r, 5, hours);
        ++r;
    }
    return s;
}

// The rows hold 5 min, 5.01 min, 12 s and 18 s. By minutes the threshold is strict: at 5 only
// Bob's 5.01 passes, and at 4 both pass, with the title counting the bars. Otherwise fifteen
// seconds is the cut, dropping the 12 s row, and the title shows the count argument 7.
TEST(ActHistChart, ThresholdIsStrictAndFilesCount) {
    const WbSheet s =
        TotalsSheet({{"Ann", 5.0 / 60}, {"Bob", 5.01 / 60}, {"Ann", 0.2 / 60}, {"Ann", 0.3 / 60}});
    struct Case {
        bool byMinutes;
        int minutes;
        size_t bars;
        const char *secondLine;
    } cases[] = {
        {true, 5, 1, "1 Files greater than 5 minutes"},
        {true, 4, 2, "2 Files greater than 4 minutes"},
        {false, 5, 3, "7 Files"}, // above fifteen seconds
    };
    for (const Case &c : cases) {
        const ActHistChart chart =
            ChartFromSheet(s, kMon, kMon + 1, Table(), All(), c.byMinutes, c.minutes, 7, 0);
        EXPECT_EQ(chart.bars.size(), c.bars);
        EXPECT_EQ(chart.title, std::string("Active History 5/6/2024 to 5/7/2024\r") + c.secondLine);
    }
    // With only Bob selected there is one bar in Bob's colour, and a negative count makes the
    // title show the bar count. The footer rounds 5.01/60 h (about 0.0835) to 0.08.
    const ActHistChart chart = ChartFromSheet(s, kMon, kMon, Table(), {false, {"Bob"}}, false, 5, -1, 0);
    ASSERT_EQ(chart.bars.size(), 1u);
    EXPECT_EQ(chart.bars[0].color, 0x00FF00u);
    EXPECT_EQ(chart.bars[0].label, "E3"); // grid row 4 under two fixed rows
    EXPECT_EQ(chart.title, "Active History 5/6/2024 to 5/6/2024\r1 Files");
    EXPECT_EQ(chart.footer, "Total Hours: 0.08");
    // CellOfAddress maps the label back to sheet row 4, column 5. It rejects empty text, a letter
    // alone, a number alone, lowercase letters, zero, negative rows and overflowing rows.
    const auto cell = CellOfAddress(s, chart.bars[0].label);
    ASSERT_TRUE(cell);
    EXPECT_EQ(*cell, std::make_pair(4, 5));
    for (const char *bad : {"", "E", "5", "e5", "E0", "E-1", "E99999999999"})
        EXPECT_FALSE(CellOfAddress(s, bad)) << bad;
}

// Assign renames only a sheet named exactly Act_Hist, putting the date range with dashes into a
// name SheetNameProblem accepts. Totals become formulas still showing 6 and 3 hours, and the date
// headers and day cells are centred. On an already renamed sheet it returns false; a name merely
// containing Act_Hist returns true but keeps that name.
TEST(Assign, RenamesOnlyTheFreshSheetAndKeepsTotalsOnTheirRows) {
    Docs docs;
    docs.lines["/p/a.dwg"] = {HistoryItem("Ann", kMon, {"(.2500-.5000)"}),
                              HistoryItem("Bob", kMon + 1, {"(.2500-.3750)"})};
    Workbook wb = NewPaneWorkbook();
    Populate(wb, docs.Input(kMon, kMon + 1));
    ASSERT_TRUE(Assign(wb, kMon, kMon + 1));
    WbSheet &s = wb.Active();
    EXPECT_EQ(s.name, "Hist_5-6-2024_to_5-7-2024");
    EXPECT_TRUE(SheetNameProblem(s.name).empty());
    EXPECT_DOUBLE_EQ(Value(s, 5, 5), 6.0);
    EXPECT_DOUBLE_EQ(Value(s, 6, 5), 3.0);
    EXPECT_EQ(s.Find(6, 5)->kind, CellKind::Formula);
    EXPECT_EQ(s.Find(1, 7)->align, CellAlign::Center);
    EXPECT_EQ(s.Find(6, 8)->align, CellAlign::Center);
    // Already assigned: nothing changes.
    EXPECT_FALSE(Assign(wb, kMon + 3, kMon + 4));
    EXPECT_EQ(s.name, "Hist_5-6-2024_to_5-7-2024");
    // A sheet whose name merely contains the word keeps its own name.
    s.name = "My Act_Hist";
    EXPECT_TRUE(Assign(wb, kMon, kMon + 1));
    EXPECT_EQ(s.name, "My Act_Hist");
}

// Proves each total formula points at its own row. The sheet is saved as BIFF8, recalculated by
// ssconvert, and every user row's total is compared with the sum of its day columns.
TEST(Assign, ExportedTotalsSumTheirOwnRow) {
    Docs docs;
    docs.lines["/p/a.dwg"] = {HistoryItem("Ann", kMon, {"(.2500-.5000)"}),
                              HistoryItem("Bob", kMon + 1, {"(.2500-.3750)"}),
                              HistoryItem("Ann", kMon + 1, {"(.5000-.5417)"})};
    Workbook wb = NewPaneWorkbook();
    Populate(wb, docs.Input(kMon, kMon + 1));
    ASSERT_TRUE(Assign(wb, kMon, kMon + 1));
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/hist.xls";
    std::string error;
    ASSERT_TRUE(SaveXlsFile(wb, path, BiffVersion::Biff8, "0.00", error)) << error;
    // gnumeric recomputes every formula: each total is its own row's hours.
    QProcess p;
    p.start("ssconvert", {"--recalc", QString::fromStdString(path), dir.path() + "/out.csv"});
    // Waits up to 60 seconds; if ssconvert cannot start or hangs, the wait fails the test.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile csv(dir.path() + "/out.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(csv.readAll());
    const QStringList lines = all.split('\n');
    std::vector<double> totals;
    for (const QString &line : lines) {
        const QStringList f = line.split(',');
        // The used range starts at column B: user C, total D, days F and G.
        if (f.size() < 7 || f[2].isEmpty() || f[2] == "\"User Name\"")
            continue;
        totals.push_back(f[3].toDouble());
        EXPECT_NEAR(f[3].toDouble(), f[5].toDouble() + f[6].toDouble(), 0.01) << line.toStdString();
    }
    // Three user rows are expected: Ann, then Bob and Ann on the second day, since a new row
    // starts whenever the user changes.
    EXPECT_EQ(totals.size(), 3u) << all.toStdString();
}

} // namespace
} // namespace wd
