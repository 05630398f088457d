// The figures and the file list's own columns, computed from a cache built in the test.
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/documents/figures_logic.h"

#include "support/drawing_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(Figures, SecToTime) {
    struct Case {
        int64_t s;
        int format, precision;
        const char *text;
    };
    const Case cases[] = {
        {5400, 0, 2, "1.50 Hrs."},
        {5400, 0, 0, "2 Hrs."},
        {5400, 0, 3, "1.500 Hrs."},
        {5400, 1, 0, "0 days "},
        {5400, 1, 1, "0 days, 01 hrs."},
        {5400, 1, 2, "0 days, 01:30"},
        {5400, 1, 3, "0 days, 01:30:00"},
        {129600, 1, 0, "2 days "},
        {216000, 1, 0, "2 days "},
        {90061, 1, 3, "1 days, 01:01:01"},
        {0, 0, 2, ""},
        {-5, 1, 3, ""},
        {5400, 2, 2, ""},
        {5400, 0, 4, ""},
        {5400, 1, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecToTime(c.s, c.format, c.precision), c.text) << c.s << " " << c.format << c.precision;
}

// PercentText divides its second argument by its first: 1800 of 3600 is "50 %", and 2 of 3 is
// 66.7, rounded to "67 %". A zero on either side gives empty text. PercentSortKey is compared as
// text, so "1.000" sorts before "100" because '.' precedes '0'. The "100" given for a zero first
// argument therefore orders after every real share.
TEST(Figures, PercentTexts) {
    EXPECT_EQ(PercentText(3600, 1800), "50 %");
    EXPECT_EQ(PercentText(0, 5), "");
    EXPECT_EQ(PercentText(5, 0), "");
    EXPECT_EQ(PercentText(3, 2), "67 %");
    EXPECT_EQ(PercentSortKey(0, 5), "100");
    EXPECT_EQ(PercentSortKey(1, 4), ".250");
    EXPECT_EQ(PercentSortKey(5, 5), "1.000");
}

TEST(Figures, PieSharesStayInRange) {
    // Edit time above elapsed time is capped, so the edit slice takes the whole pie and the idle
    // slice is 0, drawn in kSilver. 300 of 1200 s gives 25% and 75%, and with no time at all the
    // edit slice still takes the whole value.
    auto pie = EditIdlePie(900, 600, 0x123456); // edit above elapsed
    EXPECT_EQ(pie[0].label, "Edit Time 100%");
    EXPECT_EQ(pie[0].value, 1.0);
    EXPECT_EQ(pie[1].value, 0.0);
    EXPECT_EQ(pie[1].color, kSilver);
    pie = EditIdlePie(300, 1200, 1);
    EXPECT_EQ(pie[0].label, "Edit Time 25%");
    EXPECT_EQ(pie[1].label, "Idle Time 75%");
    EXPECT_EQ(EditIdlePie(0, 0, 1)[0].value, 1.0);
}

TUserData User(const std::string &name, int edit, int elapsed) {
    return test::TestUser(name, edit, elapsed);
}

// Puts an empty user record ahead of the given users and passes days, which default to one empty
// line. Returns the index StoreDocEntry gives, which the tests use into AllDocsArray.
int Put(DocCache &cache, const std::string &path, std::vector<TUserData> users,
        std::vector<std::string> days = {""}) {
    TDocData d;
    SetDocPathFields(path, d);
    users.insert(users.begin(), TUserData{});
    return StoreDocEntry(cache, d, users, days);
}

class Totals : public ::testing::Test {
protected:
    // Directly in /proj there are two .dwg files with time, one .dwg without time and one .dxf.
    // There is also a .dwg one level down, one in /project2 and one under /PROJ in other case.
    // Every stored path starts checked and only .dwg passes the extension list.
    void SetUp() override {
        Put(cache, "/proj/a.dwg", {User("Ann", 600, 1200)});
        Put(cache, "/proj/B.DWG", {User("Bob", 300, 600)});
        Put(cache, "/proj/c.dxf", {User("Bob", 100, 100)});
        Put(cache, "/proj/empty.dwg", {});
        Put(cache, "/proj/sub/d.dwg", {User("Ann", 60, 60)});
        Put(cache, "/project2/e.dwg", {User("Cy", 1000, 1000)});
        Put(cache, "/PROJ/sub2/f.dwg", {User("Cy", 40, 40)});
        for (const auto &e : cache.AllDocsArray)
            checked.Add(e.Doc.FullPath);
        f.checkedFiles = &checked;
        f.extFilterText = "|.dwg|";
    }
    DocCache cache;
    StringList checked{true};
    TotalsFilter f;
};

TEST_F(Totals, FolderTotalTakesCheckedMonitoredFilesOfThatFolderOnly) {
    // a.dwg (600 of 1200 s) and B.DWG (300 of 600 s) give 900 of 1800 and a count of 2. c.dxf
    // fails the extension list, empty.dwg has no time, and sub/d.dwg lies below the folder. The
    // average is 0.125 hours, shown rounded.
    FolderFigures r = FolderTotals(cache, "/proj", f, 0, 2);
    EXPECT_EQ(r.edit, 900);
    EXPECT_EQ(r.elapsed, 1800);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.percentText, "50 %");
    EXPECT_EQ(r.avgEditText, "0.13 Hrs."); // 450 s
    checked.Delete(checked.IndexOf("/proj/a.dwg"));
    r = FolderTotals(cache, "/proj", f, 0, 2);
    EXPECT_EQ(r.edit, 300);
    // With the mask on, c.dxf is taken even though the extension list holds only .dwg. "/proj/"
    // with its trailing slash names the same folder as "/proj".
    f.applyFilter = true;
    f.mask = "*.dxf";
    r = FolderTotals(cache, "/proj/", f, 0, 2);
    EXPECT_EQ(r.edit, 100);
    r = FolderTotals(cache, "/nowhere", f, 0, 2);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.editText, "");
    EXPECT_EQ(r.percentText, "");
    EXPECT_EQ(r.avgEditText, "");
}

TEST_F(Totals, SubFolderTotalsGoByPathComponents) {
    FolderFigures r = SubFolderTotals(cache, "/proj", false, f, 0, 2);
    EXPECT_EQ(r.edit, 600 + 300 + 60 + 40); // never /project2; /PROJ/sub2 is below /proj ignoring case
    EXPECT_EQ(r.count, 4);
    // From the root, every checked .dwg with time counts: 600 + 300 + 60 + 1000 + 40 = 2000. An
    // empty folder name matches nothing.
    EXPECT_EQ(SubFolderTotals(cache, "/", true, f, 0, 2).edit, 2000);
    EXPECT_EQ(SubFolderTotals(cache, "", false, f, 0, 2).edit, 0);
    // With the mask a matching file without time counts towards the divisor.
    f.applyFilter = true;
    f.mask = "*.dwg";
    r = SubFolderTotals(cache, "/proj/", false, f, 0, 2);
    EXPECT_EQ(r.count, 5);
    // "Most Recent" takes only recent documents.
    StringList recent{true};
    recent.Add("/proj/a.dwg");
    f.mostRecent = true;
    f.recentDocs = &recent;
    // Only a.dwg is recent, so of the files below /proj only its 600 s remain.
    EXPECT_EQ(SubFolderTotals(cache, "/proj", false, f, 0, 2).edit, 600);
    EXPECT_TRUE(IsPathBelow("/proj", "/proj"));
    EXPECT_FALSE(IsPathBelow("/project2/x", "/proj"));
}

TEST(Columns, HeaderDependsOnDrawingExtensions) {
    auto titles = [](const std::string &ext) {
        std::vector<std::string> t;
        for (const auto &c : ExplorerListview1HeaderRebuild(ext))
            t.push_back(c.title);
        return t;
    };
    EXPECT_EQ(titles("|.dxf|"),
              (std::vector<std::string>{"Edit Time", "Elapsed Time", "Percent", "Last User"}));
    // Adding .BAK to .dxf gives a fifth column, and a "*.dwg" pattern puts "Dwg Version" after the
    // three time columns.
    EXPECT_EQ(titles("|.dxf||.BAK|").size(), 5u);
    EXPECT_EQ(titles("*.dwg").at(3), "Dwg Version");
}

TEST(Columns, LastUserIsTheNewestDayLinesOwnUser) {
    // A day line is this prefix, "03?", the user name, a day number, "=" and spans; the newest day
    // number picks the user. Each days list starts with an empty entry, as Put's default does.
    const std::string P = "PWD4_";
    struct Case {
        std::vector<TUserData> users;
        std::vector<std::string> days;
        std::string last;
    };
    const std::vector<Case> cases = {
        {{User("Ann", 10, 10)}, {""}, "Ann"},
        {{User("Ann", 0, 10)}, {""}, ""}, // no edit time
        // "Ann" never stands for "Anne"
        {{User("Ann", 10, 10), User("Anne", 10, 10)},
         {"", P + "03?Anne46001=(.1-.2)|", P + "03?Ann46000=(.1-.2)|"},
         "Anne"},
        {{User("Anne", 10, 10), User("Ann", 10, 10)},
         {"", P + "03?Ann46001=(.1-.2)|", P + "03?Anne46000=(.1-.2)|"},
         "Ann"},
        // equal days: the later line wins; a day that is no number is skipped
        {{User("Ann", 10, 10), User("Bob", 10, 10)},
         {"", P + "03?Ann46001=(.1-.2)|", P + "03?Bob46001=(.1-.2)|", P + "03?AnnXXXXX=|"},
         "Bob"},
        // the store's spelling of the name
        {{User("Ann", 10, 10), User("Bob", 10, 10)}, {"", P + "03?BOB46001=(.1-.2)|"}, "Bob"},
        {{User("Ann", 10, 10), User("Bob", 10, 10)}, {"", "=", "03?=", P + "03?46001"}, ""},
    };
    for (const Case &c : cases) {
        // Each case uses a fresh cache. The computed user must match the LastUser stored on the
        // entry.
        DocCache cache;
        int i = Put(cache, "/p/a.dwg", c.users, c.days);
        EXPECT_EQ(LastUserOf(cache.AllDocsArray[static_cast<size_t>(i)]), c.last);
        EXPECT_EQ(cache.AllDocsArray[static_cast<size_t>(i)].LastUser, c.last);
    }
}

TEST(Columns, CellsAndSortingLookUpWithoutSideEffects) {
    DocCache cache;
    Put(cache, "/p/a.dwg", {User("Ann", 900, 3600)});
    Put(cache, "/p/b.dwg", {User("Bob", 1800, 3600)});
    Put(cache, "/p/c.dwg", {User("Cy", 0, 0)});
    cache.AllDocsArray[0].DwgVersion = "Release 14";
    cache.CurrentDocIndex = 1;
    CellSettings s;
    s.isActiveUser = [](const std::string &n) { return n != "Bob"; };
    using R = ColumnRole;
    // Paths match regardless of case, and 900 of 3600 s is 0.25 hours and 25 %.
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/P/A.DWG", R::EditTime, s), "0.25 Hrs.");
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/a.dwg", R::ElapsedTime, s), "1.00 Hrs.");
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/a.dwg", R::Percent, s), "25 %");
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/a.dwg", R::DwgVersion, s), "Release 14");
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/a.dwg", R::LastUser, s), "Ann");
    // Bob is the last user, but isActiveUser rejects him.
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/b.dwg", R::LastUser, s), "Non Active User");
    EXPECT_EQ(ExplorerListview1GetVETText(cache, "/p/x.dwg", R::EditTime, s), "");
    // Reading cells must leave the current document where the test set it.
    EXPECT_EQ(cache.CurrentDocIndex, 1);

    auto cmp = [&](R role, const char *a, const char *b) {
        // Each file's path is passed for both of its paired arguments.
        return ExplorerListview1CustomColumnCompare(cache, role, a, a, b, b);
    };
    EXPECT_LT(cmp(R::EditTime, "/p/a.dwg", "/p/b.dwg"), 0);
    EXPECT_GT(cmp(R::EditTime, "/p/a.dwg", "/p/x.dwg"), 0);    // outside the cache counts 0
    // Both files have 3600 s elapsed.
    EXPECT_LT(cmp(R::ElapsedTime, "/p/a.dwg", "/p/b.dwg"), 0); // equal: by name
    EXPECT_LT(cmp(R::Percent, "/p/a.dwg", "/p/b.dwg"), 0);     // ".250" before ".500"
    EXPECT_GT(cmp(R::Percent, "/p/c.dwg", "/p/b.dwg"), 0);     // no share ("100") after the others
    // "Release 14" sorts after b's unset version.
    EXPECT_GT(cmp(R::DwgVersion, "/p/a.dwg", "/p/b.dwg"), 0);
    EXPECT_LT(cmp(R::LastUser, "/p/a.dwg", "/p/b.dwg"), 0);
    EXPECT_EQ(cmp(R::LastUser, "/p/a.dwg", "/p/a.dwg"), 0);
    EXPECT_EQ(cache.CurrentDocIndex, 1);
}

} // namespace
} // namespace wd
