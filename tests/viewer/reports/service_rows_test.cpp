// What the analytics service upload sends: cut names, column stems, score matching and the
// application update and add lists.
#include "viewer/reports/service_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wd {
namespace {

// CutUtf8 keeps the longest prefix of at most max bytes that ends on a character boundary,
// dropping a multibyte character whole. For example, 49 'a' plus the two-byte é is 51 bytes, so
// only the 49 'a' remain; two four-byte emoji under max 6 keep one.
TEST(ServiceRows, CutUtf8StopsAtCharacterBoundaries) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"short", 50, "short"},
        {std::string(60, 'a'), 50, std::string(50, 'a')},
        {std::string(49, 'a') + "\xC3\xA9", 50, std::string(49, 'a')},              // é would end at 51
        {std::string(48, 'a') + "\xC3\xA9", 50, std::string(48, 'a') + "\xC3\xA9"}, // fits exactly
        {std::string(48, 'a') + "\xE2\x82\xAC", 50, std::string(48, 'a')},          // € is three bytes
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 6, "\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutUtf8(c.in, c.max), c.out) << c.in;
}

// ColumnStem drops ".exe" and anything after it and lowercases. Every other byte outside letters,
// digits and '_' becomes '_', including each byte of a multibyte character: Ä gives "__".
TEST(ServiceRows, ColumnStemsHoldOnlyPlainCharacters) {
    struct Case {
        const char *name, *stem;
    } cases[] = {
        {"acad.exe", "acad"},
        {"Revit 2024.exe", "revit_2024"},
        {"wendrake.exe=0", "wendrake"},
        {"a`b;DROP TABLE x.exe", "a_b_drop_table_x"},
        {"cad'\\=,.exe", "cad____"},
        {"\xC3\x84pp.exe", "__pp"},
        {".exe", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnStem(c.name), c.stem) << c.name;
    // A long stem is cut to 55 characters.
    EXPECT_EQ(ColumnStem(std::string(80, 'x') + ".exe").size(), 55u);
    EXPECT_EQ(StemColumn("acad", "_engaged"), "`acad_engaged`");
}

// AppColumnStems keeps, in program-list order, the stem of each program found as a whole item in
// some line. Matching ignores case, so "MY_APP.EXE" matches, and a stem already taken is not
// repeated. "idle.exe" appears in no line and gives nothing.
TEST(ServiceRows, StemsComeFromWholeItemsAndTheFirstProgramWins) {
    const std::vector<std::string> lines = {"P03?bob2024-05=acad.exe(10,20)my app.exe(1,2)",
                                            "P03?x=y2024-06=MY_APP.EXE(3,4)"};
    // "cad.exe" is inside "acad.exe" but is no item of its own; "my_app.exe" gives the stem
    // "my app.exe" already gave.
    std::vector<std::string> stems =
        AppColumnStems({"cad.exe", "acad.exe", "my app.exe", "my_app.exe", "idle.exe"}, lines);
    EXPECT_EQ(stems, (std::vector<std::string>{"acad", "my_app"}));
    EXPECT_TRUE(LineHoldsProgram(lines[1], "my_app.exe")); // a user name holding '='
    EXPECT_FALSE(LineHoldsProgram(lines[0], "cad.exe"));
}

// Only the fields that score matching reads are set.
TThisVarnRecord Varn(const std::string &user, int year, int week, double score) {
    TThisVarnRecord r;
    r.User = QString::fromStdString(user);
    r.Year = year;
    r.Week = week;
    r.Score = score;
    return r;
}

// MatchVarnRecords yields a pair only for a record whose score differs from its stored row, or
// that has no row (rowId 0). User, year and week must match exactly and case-sensitively, and the
// first row of a week wins. The "Place_Holder" record gets no pair. Each record whose user is the
// member's name gets the member's id, even when unchanged.
TEST(ServiceRows, ScoreMatchingUpdatesChangedScoresOnly) {
    const std::string longName = std::string(60, 'n');
    ThisVarnRecordList records{Varn("Place_Holder", 0, 0, 0), Varn("ann", 2024, 5, 1.5),
                               Varn("ann", 2024, 6, 2.0004),  Varn("ann", 2024, 7, 3.0),
                               Varn("bob", 2024, 5, 1.0),     Varn(longName, 2024, 5, 4.0),
                               Varn("ann", 2023, 5, 9.0)};
    // The stored name of 50 'n' matches the 60-character record name, since record names are cut
    // before comparing; its score is unchanged, so no pair.
    std::vector<TVarnDBData> rows = {
        {1.5, 11, 0, 2024, 5, "", "", "ann"},                // same text: left alone
        {2.0, 12, 0, 2024, 6, "", "", "ann"},                // changed
        {2.0, 99, 0, 2024, 6, "", "", "ann"},                // the same week again: not the first
        {3.0, 13, 0, 2024, 7, "", "", "Ann"},                // another name
        {4.0, 14, 0, 2024, 5, "", "", std::string(50, 'n')}, // stored cut
    };
    ServiceMember member{7, "ann", "a@x"};
    std::vector<VarnPair> pairs = MatchVarnRecords(records, rows, member);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].record, 2);
    EXPECT_EQ(pairs[0].rowId, 12);
    // The change text shows three decimals, yet the scores still count as different, because
    // comparison uses the longer general text.
    EXPECT_EQ(records[2].ChangeText.toStdString(), "from 2.000 to 2.000");
    EXPECT_EQ(pairs[1].record, 3); // "Ann" is not "ann"
    EXPECT_EQ(pairs[1].rowId, 0);
    EXPECT_EQ(pairs[2].record, 4);
    EXPECT_EQ(pairs[2].rowId, 0);
    // Record 6 differs from a stored row only in its year, so it has no row.
    EXPECT_EQ(pairs[3].record, 6);
    EXPECT_EQ(records[1].MemberId, 7);
    EXPECT_EQ(records[4].MemberId, 0);
}

TThisAppRecord App(const std::string &user, const std::string &app, int year, int week, int64_t engaged,
                   int64_t elapsed) {
    TThisAppRecord r;
    r.User = QString::fromStdString(user);
    r.App = QString::fromStdString(app);
    r.Year = year;
    r.Week = week;
    r.Engaged = engaged;
    r.Elapsed = elapsed;
    return r;
}

// Rows whose program stem is not in stems, such as notepad, are ignored. A stored user-week
// becomes an update carrying that row's id; any other week becomes an add. Each entry lists the
// program stems with their engaged and elapsed values.
TEST(ServiceRows, AppListsUpdateStoredWeeksAndAddNewOnes) {
    const std::vector<std::string> stems = {"acad", "revit"};
    ThisAppRecordList rows = {
        App("ann", "acad.exe", 2024, 5, 10, 20),  App("ann", "revit.exe", 2024, 5, 1, 2),
        App("ann", "notepad.exe", 2024, 5, 5, 5), App("ann", "acad.exe", 2024, 6, 3, 4),
        App("ann", "revit.exe", 2024, 6, 0, 0),   App("bob", "acad.exe", 2024, 6, 7, 8)};
    std::vector<TAppDBData> stored = {{21, 0, 2024, 5, "", "", "ann"}};
    AppLists lists = BuildAppLists(rows, stems, stored);
    ASSERT_EQ(lists.AppUpdateList.size(), 1u);
    EXPECT_EQ(lists.AppUpdateList[0].Id, 21);
    ASSERT_EQ(lists.AppUpdateList[0].Apps.size(), 2u);
    EXPECT_EQ(lists.AppUpdateList[0].Apps[0].App, "acad");
    EXPECT_EQ(lists.AppUpdateList[0].Apps[1].Elapsed, 2);
    ASSERT_EQ(lists.AppAddList.size(), 2u);
    EXPECT_EQ(lists.AppAddList[0].User, "ann");
    EXPECT_EQ(lists.AppAddList[0].Week, 6);
    // In week 6, revit has zero elapsed time and is left out of that week's add entry.
    ASSERT_EQ(lists.AppAddList[0].Apps.size(), 1u); // revit had no elapsed time that week
    EXPECT_EQ(lists.AppAddList[1].User, "bob");
}

// Ann's stored rows, latest first, are ids 6 and 5 (both week 5), then 4 and 3; those four are
// updated, along with bob's id 7. Weeks 1 and 2 are stored, so they are neither updated nor added.
TEST(ServiceRows, OnlyEachUsersFourLatestStoredWeeksAreUpdated) {
    std::vector<TAppDBData> stored;
    int id = 1;
    for (int week : {1, 2, 3, 4, 5})
        stored.push_back({id++, 0, 2024, week, "", "", "ann"});
    stored.push_back({id++, 0, 2024, 5, "", "", "ann"}); // week 5 stored twice
    stored.push_back({id++, 0, 2023, 52, "", "", "bob"});
    ThisAppRecordList rows;
    for (int week : {1, 2, 3, 4, 5, 6})
        rows.push_back(App("ann", "acad.exe", 2024, week, 1, 1));
    rows.push_back(App("bob", "acad.exe", 2023, 52, 1, 1));
    AppLists lists = BuildAppLists(rows, {"acad"}, stored);
    std::vector<int32_t> ids;
    for (const TAddToDB &e : lists.AppUpdateList)
        ids.push_back(e.Id);
    // Both rows of week 5 count towards the four; weeks 1 and 2 are left alone.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 4, 5, 6, 7}));
    ASSERT_EQ(lists.AppAddList.size(), 1u);
    EXPECT_EQ(lists.AppAddList[0].Week, 6);
    // The second row of week 5 got nothing to set and sends no statement.
    EXPECT_FALSE(AppUpdateStatement(lists.AppUpdateList[3], "1").has_value());
}

// Every name and id is bound as a parameter, never written into the text. Each text holds one '?'
// per parameter, and no text parameter exceeds kSqlTextBytes.
TEST(ServiceRows, StatementsTakeEveryValueAsAParameter) {
    const std::string odd = "O'Brien\\\"x=1, `y` \xC3\xA9" + std::string(50, 'z');
    TThisVarnRecord r = Varn(odd, 2024, 5, 1.25);
    ServiceMember member{3, odd, "e'@x"};
    const std::string id = "123456789012345678";
    std::vector<SqlStatement> statements = {VarnInsertStatement(r, member, id), VarnUpdateStatement(9, r, id),
                                            VarnQueryStatement(id), AppQueryStatement(id)};
    TAddToDB entry{CutUtf8(odd), 4, 5, 2024, {{"acad", 1, 2}}};
    statements.push_back(AppInsertStatement(entry, member, id));
    statements.push_back(*AppUpdateStatement(entry, id));
    for (const SqlStatement &s : statements) {
        EXPECT_EQ(s.text.find("O'Brien"), std::string::npos);
        EXPECT_EQ(s.text.find(id), std::string::npos);
        EXPECT_EQ(static_cast<size_t>(std::count(s.text.begin(), s.text.end(), '?')), s.params.size())
            << s.text;
        for (const SqlValue &v : s.params)
            EXPECT_LE(v.s.size(), kSqlTextBytes);
    }
    EXPECT_EQ(statements[0].params.size(), 19u);
    // The member id is appended as " - 3" before the cut, so the cut applies to the joined text.
    EXPECT_EQ(statements[0].params[1].s, CutUtf8(odd + " - 3"));
    EXPECT_EQ(statements[4].text, "INSERT INTO yuxo_wendrake_app_data (user_id,yuxo_ownername,yuxo_username,"
                                  "cad_username,privacy_code,year,week,`acad_engaged`,`acad_elapsed`) "
                                  "VALUES (?,?,?,?,?,?,?,?,?)");
    EXPECT_EQ(statements[4].params[0].i, 3); // the member's own name
    // Index 1 of the result adds the elapsed column for the stem, with a default of 0.
    EXPECT_EQ(AddColumnStatements("acad")[1],
              "ALTER TABLE yuxo_wendrake_app_data ADD `acad_elapsed` INT NOT NULL "
              "DEFAULT 0");
}

TEST(ServiceRows, GeneralTextHasFifteenDigits) {
    EXPECT_EQ(GeneralFloatText(1.5), "1.5");
    EXPECT_EQ(GeneralFloatText(2.0), "2");
    EXPECT_EQ(GeneralFloatText(0.1 + 0.2), "0.3");
    EXPECT_NE(GeneralFloatText(2.0004), GeneralFloatText(2.0));
}

} // namespace
} // namespace wd
