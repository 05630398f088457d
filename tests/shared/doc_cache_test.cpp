// The document cache routines and the day-line forms.
#include "shared/day_spans.h"
#include "shared/doc_cache.h"

#include "platform/text/format.h"
#include "support/drawing_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Builds a document record whose path fields come from SetDocPathFields; both window titles are
// empty unless given.
TDocData Doc(const std::string &path, const std::string &parentTitle = "",
             const std::string &childTitle = "") {
    TDocData d;
    SetDocPathFields(path, d);
    d.ParentTitle = parentTitle;
    d.ChildTitle = childTitle;
    return d;
}

// Forwards to the shared fixture's TestUser so tests name users with their edit and elapsed
// seconds.
TUserData User(const std::string &name, int edit, int elapsed) {
    return test::TestUser(name, edit, elapsed);
}

TEST(DocCache, PathFieldsKeepCase) {
    TDocData d = Doc("/Projects/Site A/Plan.DWG");
    EXPECT_EQ(d.FullPath, "/Projects/Site A/Plan.DWG");
    // The folder keeps its trailing slash, and no part of the path is case-folded.
    EXPECT_EQ(d.Folder, "/Projects/Site A/");
    EXPECT_EQ(d.FileName, "Plan.DWG");
}

TEST(DocCache, StoreDocEntryIdentityIsPathAndTitles) {
    DocCache cache;
    // The first user is a default record; the sums 120 + 60 = 180 and 300 + 90 = 390 show that it
    // adds nothing.
    std::vector<TUserData> users{TUserData{}, User("Ann", 120, 300), User("Bob", 60, 90)};
    EXPECT_EQ(StoreDocEntry(cache, Doc("/p/a.dwg", "cad", "a"), users, {}), 0);
    EXPECT_EQ(cache.AllDocsArray[0].EditSeconds, 180);
    EXPECT_EQ(cache.AllDocsArray[0].ElapsedSeconds, 390);

    // Same path, titles and case-folded path: the same entry, its sums kept.
    users[1].ElapsedSeconds = 5000;
    // "/P/A.dwg" finds entry 0 because paths compare without case. Storing an existing entry keeps
    // its sums (390, not the new 5000) but replaces its day lines with {"x"}.
    EXPECT_EQ(StoreDocEntry(cache, Doc("/P/A.dwg", "cad", "a"), users, {"x"}), 0);
    EXPECT_EQ(cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(cache.AllDocsArray[0].ElapsedSeconds, 390);
    EXPECT_EQ(cache.AllDocsArray[0].DayLines, std::vector<std::string>{"x"});

    // Another child title: a second entry; storing it again finds that second entry.
    EXPECT_EQ(StoreDocEntry(cache, Doc("/p/a.dwg", "cad", "b"), users, {}), 1);
    // Storing the second entry again returns its index instead of adding a third, and the current
    // index follows the entry stored last.
    EXPECT_EQ(StoreDocEntry(cache, Doc("/p/a.dwg", "cad", "b"), users, {}), 1);
    EXPECT_EQ(cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(cache.CurrentDocIndex, 1);

    // A default record has no path, so it is refused with -1 and the current index is cleared.
    TDocData noFile;
    EXPECT_EQ(StoreDocEntry(cache, noFile, users, {}), -1);
    EXPECT_EQ(cache.CurrentDocIndex, -1);
}

TEST(DocCache, RemoveMovesTheLastEntryIntoThePlace) {
    DocCache cache;
    for (auto p : {"/a.dwg", "/b.dwg", "/c.dwg"})
        StoreDocEntry(cache, Doc(p), {}, {});
    cache.CurrentTodaySpans = "x";
    // Removing index 0 of a, b, c moves c into slot 0, giving c, b. It also clears the current
    // index and today's spans.
    RemoveDocEntry(cache, 0);
    ASSERT_EQ(cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(cache.AllDocsArray[0].Doc.FullPath, "/c.dwg");
    EXPECT_EQ(cache.AllDocsArray[1].Doc.FullPath, "/b.dwg");
    EXPECT_EQ(cache.CurrentDocIndex, -1);
    EXPECT_EQ(cache.CurrentTodaySpans, "");
    RemoveDocEntry(cache, 7); // out of range: nothing removed
    EXPECT_EQ(cache.AllDocsArray.size(), 2u);
}

TEST(DocCache, FindRoutines) {
    DocCache cache;
    EXPECT_EQ(FindDocNameInArray(cache, "/a.dwg"), -1);
    StoreDocEntry(cache, Doc("/a.dwg"), {TUserData{}, User("Ann", 1, 2)}, {});
    // An empty path is never found, even though entries exist.
    EXPECT_EQ(FindDocNameInArray(cache, ""), -1);
    // A case-insensitive match returns the index and loads that entry into CurrentDoc.
    EXPECT_EQ(FindDocNameInArray(cache, "/A.DWG"), 0);
    EXPECT_EQ(cache.CurrentDoc.FullPath, "/a.dwg");
    // A document index of -1 finds no user. Index 1 is returned for Ann because slot 0 holds the
    // default user. Names match without case, but "Anna" is not taken as a prefix match, and a
    // miss resets CurrentUserIndex to -1.
    EXPECT_EQ(FindUserInDoc(cache, -1, "Ann"), -1);
    EXPECT_EQ(FindUserInDoc(cache, 0, "ann"), 1);
    EXPECT_EQ(cache.CurrentUserData.ElapsedSeconds, 2);
    EXPECT_EQ(FindUserInDoc(cache, 0, "Anna"), -1);
    EXPECT_EQ(cache.CurrentUserIndex, -1);
}

TEST(DocCache, FindOrAddUserMakesOnlyTheCurrentUserCurrent) {
    DocCache cache;
    // Adding Bob while "Ann" is the current user leaves CurrentUserIndex at -1, and adding Ann
    // makes her current. Finding the existing Bob as "BOB" returns 0 and sets the index to 0
    // without adding a duplicate, so two users remain.
    EXPECT_EQ(FindOrAddUser(cache, User("Bob", 0, 0), "Ann"), 0);
    EXPECT_EQ(cache.CurrentUserIndex, -1);
    EXPECT_EQ(FindOrAddUser(cache, User("Ann", 0, 0), "Ann"), 1);
    EXPECT_EQ(cache.CurrentUserIndex, 1);
    EXPECT_EQ(FindOrAddUser(cache, User("BOB", 0, 0), "Ann"), 0);
    EXPECT_EQ(cache.CurrentUserIndex, 0);
    EXPECT_EQ(cache.DocXData.Users.size(), 2u);
}

TEST(DocCache, ParseUserTotalsLine) {
    struct Case {
        std::string line;
        std::string name;
        int edit, elapsed;
        bool ok;
    };
    // The form is "02?name=edit|elapsed***". The failing cases are a non-number, a missing "***"
    // and an elapsed count too large for an int. In each of them the name is still filled in while
    // both numbers stay 0.
    for (const Case &c : std::vector<Case>{{"PWD4_02?Ann=10|0***", "Ann", 10, 0, true},
                                           {"PWD4_02?Ann Lee=120|300***", "Ann Lee", 120, 300, true},
                                           {"PWD4_02?Ann=x|5***", "Ann", 0, 0, false},
                                           {"PWD4_02?Ann=5|7", "Ann", 0, 0, false},
                                           {"PWD4_02?Ann=5|99999999999***", "Ann", 0, 0, false}}) {
        DocCache cache;
        TUserData u;
        EXPECT_EQ(ParseUserTotalsLine(c.line, u, cache, "Ann"), c.ok) << c.line;
        EXPECT_EQ(u.Name, c.name) << c.line;
        EXPECT_EQ(u.EditSeconds, c.edit) << c.line;
        EXPECT_EQ(u.ElapsedSeconds, c.elapsed) << c.line;
        // Only a user whose name equals the current user "Ann" sets CurrentUserElapsedSeconds;
        // "Ann Lee" leaves it at 0.
        EXPECT_EQ(cache.CurrentUserElapsedSeconds, c.name == "Ann" ? c.elapsed : 0) << c.line;
    }
}

TEST(DayLines, NewIntervalTextNeverReachesTheNextDay) {
    DateTime t = EncodeDate(2026, 3, 10) + EncodeTime(23, 59, 59, 0);
    // 23:59:59 is 86399/86400 ≈ 0.99999 of a day, which would round to 1.0000, so both ends are
    // held at .9999. 9:00 is 9/24 = .3750, and a new interval starts and ends at the same moment.
    EXPECT_EQ(NewIntervalText(t), DaySerialText(DaySerial(t)) + "(.9999-.9999)|");
    DateTime nine = EncodeDate(2026, 3, 10) + EncodeTime(9, 0, 0, 0);
    EXPECT_EQ(NewIntervalText(nine), DaySerialText(DaySerial(nine)) + "(.3750-.3750)|");
}

TEST(DayLines, SumDaySpans) {
    // (.4167 - .3750) + (.5417 - .5000) = .0417 + .0417 = .0834. An end of 1.0000 counts as .9999,
    // giving .0999, and a truncated span adds nothing.
    EXPECT_NEAR(SumDaySpans("PWD4_03?Ann46000=(.3750-.4167)|(.5000-.5417)|"), 0.0834, 1e-9);
    EXPECT_NEAR(SumDaySpans("PWD4_03?Ann46000=(.9000-1.0000)|"), 0.0999, 1e-9);
    EXPECT_NEAR(SumDaySpans("PWD4_03?Ann46000=(.90"), 0.0, 1e-9);
}

// 9:00 .3750, 9:10:00 .3819, 9:10:05 .3820, 9:20 .3889, 9:30 .3958, 9:40 .4028
TEST(DayLines, NormalizeDayLine) {
    struct Case {
        const char *what;
        std::string line;
        int latency;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"gap of 5 s joins", "46000(.3750-.3819)|(.3820-.3889)|", 9, "46000(.3750-.3889)|"},
        {"gap of 20 min stays", "46000(.3750-.3819)|(.3958-.4028)|", 9, "46000(.3750-.3819)|(.3958-.4028)|"},
        {"short first span dropped", "46000(.3000-.3001)|(.3750-.3819)|(.3958-.4028)|", 9,
         "46000(.3750-.3819)|(.3958-.4028)|"},
        {"short span among the last two stays", "46000(.3750-.3819)|(.3958-.3959)|(.4500-.4600)|", 9,
         "46000(.3750-.3819)|(.3958-.3959)|(.4500-.4600)|"},
        {"only the first two join", "46000(.3750-.3819)|(.3820-.3889)|(.3958-.4028)|", 9,
         "46000(.3750-.3889)|(.3958-.4028)|"},
        {"span inside the previous keeps the later end", "46000(.3750-.4000)|(.3800-.3900)|", 9,
         "46000(.3750-.4000)|"},
        {"spans after the clock was set back stay", "46000(.4167-.4170)|(.3751-.3753)|(.3753-.3753)|", 9,
         "46000(.4167-.4170)|(.3751-.3753)|"},
        {"an earlier span is never joined into a later one", "46000(.4000-.4100)|(.3900-.4050)|", 9,
         "46000(.4000-.4100)|(.3900-.4050)|"},
        {"an end of 1.0000 is written .9999", "46000(.9000-.9500)|(.9501-1.0000)|", 9, "46000(.9000-.9999)|"},
        {"open span at now joins the last", "46000(.3750-.3819)|(.3820-.3820)|", 9, "46000(.3750-.3820)|"},
        {"empty middle span dropped", "46000(.3750-.3819)|(.3900-.3900)|(.4500-.4600)|(.5000-.5100)|", 9,
         "46000(.3750-.3819)|(.4500-.4600)|(.5000-.5100)|"},
        {"damaged first span dropped", "46000xx|(.3750-.3819)|", 9, "46000(.3750-.3819)|"},
        {"stored line reduced to day and spans", "PWD4_03?Ann46000=(.3750-.3819)|(.3820-.3889)|", 0,
         "46000(.3750-.3819)|(.3820-.3889)|"},
        {"an unreadable span stays as it is", "46000(.3750-.3819)|(.ab50-.3900)|(.4500-.4600)|", 9,
         "46000(.3750-.3819)|(.ab50-.3900)|(.4500-.4600)|"},
        {"nothing but the day", "46000", 9, "46000"},
    };
    // Latency 0 in the stored-line case leaves even the 5 s gap unjoined; that line is only cut
    // down to its day and spans.
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeDayLine(c.line, c.latency), c.want) << c.what;
}

// A damaged store can hold a day line of a megabyte; each join is no longer a shift of the rest.
TEST(DayLines, NormalizeALongLine) {
    // 50000 repetitions of two 14-character spans give about 1.4 MB of spans.
    std::string line = "46000", same = "46000";
    for (int i = 0; i < 50000; ++i) {
        line += "(.5000-.6000)|(.3750-.3819)|";
        same += "(.5000-.6000)|(.5000-.6000)|";
    }
    // All 100000 identical spans collapse into one.
    EXPECT_EQ(NormalizeDayLine(same, 9), "46000(.5000-.6000)|");
    // Each earlier span may have been counted after a set back of the clock: all stay.
    EXPECT_EQ(NormalizeDayLine(line, 9), line);
}

} // namespace
} // namespace wd
