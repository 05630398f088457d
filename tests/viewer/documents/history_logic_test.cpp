/*
 * Tests the history logic that turns the start and end time pickers into hour columns and header
 * texts. It also covers placing session spans as pixel bars in calendar rows, building user tabs
 * from a context's user lines, and reading session lines into history items by day. Times are
 * fractions of a day and days are serial day numbers, so At(8) is 480 / 1440 = .3333. TableSetup
 * wraps a ViewerContext on a fake clock and prompter. GetUserProps must parse its user lines
 * before tab or activity lookups.
 */
#include "viewer/main/documents/history_logic.h"

#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/viewer_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Minutes since midnight as a fraction of a day: At(17) is 1020 / 1440 = .7083.
double At(int h, int m = 0) {
    return (h * 60 + m) / 1440.0;
}

// Each case gives the hours between the pickers, the columns (one more than the hours), whether
// the span crosses midnight, and the first two header texts. Headers start on whole hours, so 8:30
// heads "8:00 AM", and equal times mean a full 24-hour day.
TEST(HourGrid, ColumnsFromTheTimePickers) {
    struct Case {
        double start, end;
        int hours, columns;
        bool midnight;
        const char *first, *second;
    } cases[] = {
        {At(8), At(17), 9, 10, false, "8:00 AM", "9:00 AM"},
        {At(8), At(8), 24, 25, true, "8:00 AM", "9:00 AM"},
        {At(22), At(6), 8, 9, true, "10:00 PM", "11:00 PM"},
        {At(8, 30), At(17, 30), 9, 10, false, "8:00 AM", "9:00 AM"},
        {At(8), At(8, 20), 1, 2, false, "8:00 AM", "9:00 AM"}, // under half an hour: one column
        {At(0), At(23, 59), 24, 25, false, "12:00 AM", "1:00 AM"},
        {At(11), At(13), 2, 3, false, "11:00 AM", "12:00 PM"},
    };
    for (const Case &c : cases) {
        const HourColumns h = HourGridColumns(c.start, c.end);
        EXPECT_EQ(h.hours, c.hours) << c.start << " " << c.end;
        EXPECT_EQ(h.columns, c.columns) << c.start << " " << c.end;
        EXPECT_EQ(h.passesMidnight, c.midnight) << c.start;
        EXPECT_EQ(HourHeaderText(h, 1), c.first);
        EXPECT_EQ(HourHeaderText(h, 2), c.second);
    }
    // Header 3 of a 22:00 to 6:00 grid is the hour after 11 PM.
    EXPECT_EQ(HourHeaderText(HourGridColumns(At(22), At(6)), 3), "12:00 AM");
    EXPECT_EQ(HourColumnWidth(576, 11), 50);
    EXPECT_EQ(HourColumnWidth(576, 1), 1);
}

// A range gives one row per day, counting both ends, capped at 400 rows; an end before the start
// gives none.
TEST(HourGrid, CalendarRowsUpTo400Days) {
    EXPECT_EQ(CalendarDays(46000, 46000).size(), 1u);
    EXPECT_EQ(CalendarDays(46000, 46399).size(), 400u);
    EXPECT_EQ(CalendarDays(46000, 47000).size(), 400u);
    EXPECT_TRUE(CalendarDays(46001, 46000).empty());
}

// On the 8:00 to 17:00 grid at width 50, the grid start sits at 76 and each hour adds 50, so 12:00
// lands at 76 + 4 × 50 = 276 and 11:00 at 226. The shift moves both edges left, except that a left
// edge at the grid's start stays at 76. On the night grid, 1.0417 is 1:00 the next day, three
// hours after 22:00: 77 + 150 = 227.
TEST(HourGrid, BarPixels) {
    struct Case {
        double start, end; // grid times
        int width;
        double s, e;
        int shift;
        bool shown;
        int left, right;
    } cases[] = {
        {At(8), At(17), 50, .3333, .5, 0, true, 76, 276},
        {At(8), At(17), 50, .3333, .5, 10, true, 76, 266}, // sessions: 10 pixels left
        {At(8), At(17), 50, .4583, .5, 0, true, 226, 276}, // 11:00 to 12:00
        {At(8), At(17), 50, .4583, .5, 10, true, 216, 266},
        {At(8), At(17), 50, .3333, .3334, 0, true, 76, 77},     // under a pixel: one pixel
        {At(8), At(17), 50, .2, .25, 0, false, 76, -24},        // before the grid
        {At(8), At(10), 300, .3368, .375, 0, true, 101, 376},   // 8:05 on a wide grid shows
        {At(22), At(6), 50, .9167, .9583, 0, true, 77, 126},    // 22:00 under its column
        {At(22), At(6), 50, 1.0417, 1.0833, 0, true, 227, 276}, // 1:00 next day after midnight
    };
    for (const Case &c : cases) {
        const BarPixels b = BarGeometry(HourGridColumns(c.start, c.end), c.width, c.s, c.e, c.shift);
        EXPECT_EQ(b.shown, c.shown) << c.s;
        EXPECT_EQ(b.left, c.left) << c.s;
        EXPECT_EQ(b.right, c.right) << c.s;
    }
    // A span of zero length draws nothing.
    EXPECT_FALSE(BarGeometry(HourGridColumns(At(8), At(17)), 50, .3333, .3333, 0).shown);
}

using test::HistoryItem;

TEST(HourGrid, BarsOfANightReadAsOneRun) {
    const std::vector<THistory> items = {HistoryItem("Al", 46001, {"(.9167-.9999)"}),
                                         HistoryItem("Al", 46002, {"(.0001-.2500)", "(.5000-.6000)"}),
                                         HistoryItem("Bo", 46001, {"(.4000-.5000)"}),
                                         HistoryItem("Al", 46003, {"(.0100-.0200)"})};
    // Colors Al's bars with 7 and drops every other user's spans.
    const auto onlyAl = [](const std::string &u) -> std::optional<uint32_t> {
        return u == "Al" ? std::optional<uint32_t>(7) : std::nullopt;
    };
    // On the night grid the hours after midnight belong to the previous day's row. Day 2's span
    // from .0001 reappears in row 0 counted from day 1's start, as 1.0001.
    const std::vector<BarSpan> night =
        HistoryBars(items, HourGridColumns(At(22), At(6)), CalendarDays(46001, 46002), onlyAl);
    ASSERT_EQ(night.size(), 5u);
    EXPECT_EQ(night[0].row, 0);
    EXPECT_EQ(night[1].row, 1); // the morning of day 2 in its own row (left of the grid there) ...
    EXPECT_EQ(night[2].row, 0); // ... and after midnight of day 1
    EXPECT_DOUBLE_EQ(night[2].start, 1.0001);
    EXPECT_EQ(night[3].row, 1);
    EXPECT_EQ(night[4].row, 1); // day 3's 00:06 in day 2's night
    EXPECT_EQ(night[4].color, 7u);
    const std::vector<BarSpan> day =
        HistoryBars(items, HourGridColumns(At(8), At(17)), CalendarDays(46001, 46002), onlyAl);
    EXPECT_EQ(day.size(), 3u);
}

TEST(HourGrid, SpanTextsAreStrict) {
    // Parses "(start-end)" into a pair of day fractions. Truncated text, a non-number, a '+'
    // separator, a missing opening bracket, a value of 2 and an empty string all give no value.
    EXPECT_EQ(SpanTimes("(.3333-.5000)"), std::make_pair(.3333, .5));
    for (const char *bad :
         {"(.3333-.50", "(nan00-.5000)", "(.3333+.5000)", "x.3333-.5000)", "(2.000-.5000)", ""})
        EXPECT_FALSE(SpanTimes(bad)) << bad;
}

struct TableSetup {
    TableSetup() : ctx(clock, prompter) {}
    void Users(const std::vector<std::string> &lines) {
        for (const std::string &l : lines)
            ctx.UserLines.Add(l);
        // Parses the lines just added, so tab and activity lookups see them.
        GetUserProps(ctx);
    }
    FakeClock clock;
    FakePrompter prompter;
    ViewerContext ctx;
};

TEST(UserTabsTest, OneNameAllUsersAndInactive) {
    TableSetup s;
    // Each line is a name, '=', a status, then fields after '|'. Bob is Active, Carl Inactive and
    // Dee Removed.
    s.Users({"Bob=Active|1|8|40|", "Carl=Inactive|1|8|40|", "Dee=Removed|1|8|40|"});
    // A single name keeps its own tab even when inactive. With several names "All Users" comes
    // first, inactive users leave the list and set someInactive, removed users drop out, and
    // unknown names stay. No names leaves only "All Users".
    struct Case {
        std::vector<std::string> names, tabs;
        bool inactive;
    } cases[] = {
        {{"Carl"}, {"Carl"}, false},
        {{"Bob", "Carl"}, {"All Users", "Bob"}, true},
        {{"Bob", "Dee", "New"}, {"All Users", "Bob", "New"}, false},
        {{}, {"All Users"}, false},
    };
    for (const Case &c : cases) {
        const UserTabs t = BuildUserTabs(s.ctx, c.names);
        EXPECT_EQ(t.tabs, c.tabs);
        EXPECT_EQ(t.someInactive, c.inactive);
    }
    // A tab index within the count is kept; one past the end or a negative index falls back to 0.
    EXPECT_EQ(SelectedTab(2, 3), 2);
    EXPECT_EQ(SelectedTab(3, 3), 0);
    EXPECT_EQ(SelectedTab(-1, 3), 0);
    EXPECT_TRUE(IsUserActive(s.ctx, "Bob"));
    EXPECT_FALSE(IsUserActive(s.ctx, "Carl"));
    // A name without a user line is not active.
    EXPECT_FALSE(IsUserActive(s.ctx, "New"));
}

TEST(AccessColumnsTest, EachUsersOwnDaysAndEmptyWithoutSpans) {
    const std::vector<THistory> items = {
        HistoryItem("Al", 46002, {"(.3333-.4000)"}), HistoryItem("Bo", 46005, {"(.3333-.7500)"}),
        HistoryItem("Al", 46001, {"(.3333-.5000)"}),
        HistoryItem("Al", 46003, {"(.3333-.5000)", "(.6000-.7083)"}), HistoryItem("Cy", 46009, {})};
    // Al's items are out of day order, yet first and last are his earliest and latest days. The
    // time is the end of the last span on his latest day: .7083 × 1440 = 1019.95 minutes, shown as
    // "04:59 PM".
    const AccessColumns al = UserAccess(items, "Al");
    EXPECT_EQ(al.first, ShortDateText(46001));
    EXPECT_EQ(al.last, ShortDateText(46003));
    EXPECT_EQ(al.time, "04:59 PM");
    const AccessColumns cy = UserAccess(items, "Cy");
    EXPECT_TRUE(cy.first.empty() && cy.last.empty() && cy.time.empty());
    // Takes the latest last day among the columns, here Bo's 46005, and gives empty text when no
    // column has one.
    EXPECT_EQ(LastAccessSuffix({al, cy, UserAccess(items, "Bo")}), " on " + ShortDateText(46005));
    EXPECT_EQ(LastAccessSuffix({cy}), "");
}

TEST(SessionItemsTest, RangeThroughTheNextDayAndBadLinesSkipped) {
    StringList lines(true);
    for (const char *l : {"Al46000=(.3333-.5000)|", "Al46001=(.3333-.5000)|", "Bo46003=(.4000-.5000)|",
                          "Bo46004=(.4000-.5000)|", "46002=(.4000-.5000)|", "Al4600x=(.3333-.5000)|",
                          "Al46=x|", "no equals", "Al46002=(nan)|"})
        lines.Add(l);
    // The range 46001 to 46002 also takes the day after, so Bo46003 is kept while Al46000 and
    // Bo46004 are not. The nameless "46002" line stays with an empty user and is expected first,
    // then by name and day. Lines with a bad day number, bad span text or no '=' are dropped.
    const std::vector<THistory> items = SessionItems(lines, 46001, 46002);
    std::vector<std::string> got;
    for (const THistory &h : items)
        got.push_back(h.User + h.DayNo);
    EXPECT_EQ(got, (std::vector<std::string>{"46002", "Al46001", "Al46002", "Bo46003"}));
    // The "(nan)" line survives as an item, but its span text must not parse.
    EXPECT_TRUE(items[2].Segments.empty() || !SpanTimes(items[2].Segments[0]));
}

TEST(SessionItemsTest, SamplesFillTheDaysBetweenAndStayInBounds) {
    double r = 0;
    // Steps by .13 and wraps to 0 once it reaches .99, so every run samples the same values.
    const auto random = [&r] {
        r = r >= 0.99 ? 0 : r + 0.13;
        return r;
    };
    EXPECT_TRUE(SampleSessionLines(46001, 46001, "Me", random).empty());
    // Only days strictly between the two ends are sampled, so adjacent days give nothing.
    EXPECT_TRUE(SampleSessionLines(46001, 46002, "Me", random).empty());
    const std::vector<std::string> lines = SampleSessionLines(46001, 46005, "Me", random);
    // Days 46002 to 46004 for Me and two sample users, grouped by day: 3 × 3 = 9 lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].substr(0, 8), "Me46002=");
    EXPECT_EQ(lines[1].substr(0, 18), "Sample User146002=");
    EXPECT_EQ(lines[8].substr(0, 18), "Sample User246004=");
    StringList all;
    for (const std::string &l : lines)
        all.Add(l);
    for (const THistory &h : SessionItems(all, 46001, 46005)) {
        ASSERT_EQ(h.Segments.size(), 2u);
        const auto morning = SpanTimes(h.Segments[0]), afternoon = SpanTimes(h.Segments[1]);
        ASSERT_TRUE(morning && afternoon);
        // Mornings stay within 8:00 to 12:00, and afternoons within 13:00 (.5416) to 17:00
        // (.7083).
        EXPECT_GE(morning->first, .333);
        EXPECT_LE(morning->second, .5);
        EXPECT_GE(afternoon->first, .5416);
        EXPECT_LE(afternoon->second, .7083);
    }
}

TEST(PurgeDecision, OnlyForHistoryOlderThanAKnownCreationDay) {
    // The 45000 item has no spans, and the cases expect it never to count.
    const std::vector<THistory> items = {HistoryItem("Al", 46001, {"(.3-.4)"}), HistoryItem("Al", 45000, {})};
    // Day 46001 is before 46002.5's day. 46001.9 falls on day 46001 itself, so nothing is older.
    EXPECT_TRUE(HistoryOlderThanFile(items, 46002.5));
    EXPECT_FALSE(HistoryOlderThanFile(items, 46001.9));
    EXPECT_FALSE(HistoryOlderThanFile(items, 0)); // unknown here: nothing offered
    EXPECT_FALSE(HistoryOlderThanFile({}, 46002));
    THistory bad = HistoryItem("Al", 0, {});
    // A day number that does not parse counts as no day.
    bad.DayNo = "4600x";
    EXPECT_FALSE(HistoryOlderThanFile({bad}, 46002));
}

} // namespace
} // namespace wd
