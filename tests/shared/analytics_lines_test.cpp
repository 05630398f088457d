/*
 * Tests the analytics line helpers: the week key of a date, the stored line keys, the text form of
 * a usage record's measures, and the per-program "name(a,b)" items that hold count pairs. Usage
 * records are written with UsageLineValue and read back with ParseUsageLineValue. Item lists are
 * written with SetCountPair and read back with ParseCountPair. The last test checks both against
 * random, partly malformed item text.
 */
#include "platform/time/datetime.h"
#include "shared/analytics_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wd {
namespace {

// Length of the "(a,b)" part that SetCountPair writes for a pair, without the name: the digits of
// both numbers plus 3 for "(", "," and ")". For example, {12, 5} gives 2 + 1 + 3 = 6, for
// "(12,5)".
size_t PairLength(CountPair pair) {
    return std::to_string(pair.InputWeight).size() + std::to_string(pair.ActiveTicks).size() + 3;
}

TEST(AnalyticsWeekKey, WeeksAndYears) {
    struct Case {
        int y, m, d;
        const char *key;
    } cases[] = {
        {2026, 1, 27, "2026-05"},  // a Tuesday of week 5
        {2026, 6, 2, "2026-23"},   // week 23
        {2026, 1, 31, "2026-05"},  // Saturday: still the week of Monday 26 January
        {2026, 2, 1, "2026-06"},   // Sunday: already the next Monday's week
        {2026, 12, 31, "2027-01"}, // the next day is in the next year: its year goes with its week
        {2026, 12, 30, "2026-53"},
    };
    // Each date gets 0.6 of a day added, so the key is checked at an afternoon time of that date
    // rather than exactly at midnight.
    for (const auto &c : cases)
        EXPECT_EQ(AnalyticsWeekKey(EncodeDate(c.y, c.m, c.d) + 0.6), c.key)
            << c.y << "-" << c.m << "-" << c.d;
}

TEST(AnalyticsLines, Keys) {
    // The two keys share the prefix and "03?" but put week and user in opposite orders; both end
    // in "=".
    EXPECT_EQ(UsageLineKey("PWD4_", "2026-05", "Ann"), "PWD4_03?2026-05Ann=");
    EXPECT_EQ(AppLineKey("PWD4_", "Ann", "2026-05"), "PWD4_03?Ann2026-05=");
    // A line counts only when it starts with the given prefix and carries the "=" after its key;
    // the two false cases break one of these each.
    EXPECT_TRUE(IsAnalyticsLine("PWD4_", "PWD4_03?Ann2026-05=acad.exe(1,1)"));
    EXPECT_FALSE(IsAnalyticsLine("PWD4_", "QWD4_03?Ann2026-05=acad.exe(1,1)"));
    EXPECT_FALSE(IsAnalyticsLine("PWD4_", "PWD4_03?Ann2026-05"));
}

TEST(AnalyticsLines, UsageLineWithStartValues) {
    // A default record writes Mq1 as 0.00 and Mq2 and Mq3 as 1.00, all with two decimals; Mq4 to
    // Mq6 as whole numbers 1; Mq7 and Mq8 as empty texts.
    EXPECT_EQ(UsageLineValue(TAnalyticsRec{}),
              "Mq1(0.00,0.00)Mq2(1.00,1.00)Mq3(1.00,1.00)Mq4(1,1)Mq5(1,1)Mq6(1,1)Mq7()Mq8()");
}

TEST(AnalyticsLines, UsageLineRoundTrip) {
    TAnalyticsRec rec;
    rec.Mq1a = 12.5;
    rec.Mq2b = 3.14159;
    rec.Mq3a = 99.99;
    rec.Mq4a = 3600;
    rec.Mq5b = -7;
    rec.Mq6a = 2;
    rec.Mq7 = "seven";
    rec.Mq8 = "eight";
    TAnalyticsRec back;
    ParseUsageLineValue(UsageLineValue(rec), back);
    EXPECT_DOUBLE_EQ(back.Mq1a, 12.5);
    // Mq1b was never set, so it comes back at 0.00.
    EXPECT_DOUBLE_EQ(back.Mq1b, 0.0);
    // Doubles are written with two decimals, so 3.14159 comes back as 3.14.
    EXPECT_DOUBLE_EQ(back.Mq2b, 3.14);
    EXPECT_DOUBLE_EQ(back.Mq3a, 99.99);
    EXPECT_EQ(back.Mq4a, 3600);
    EXPECT_EQ(back.Mq5b, -7);
    EXPECT_EQ(back.Mq6a, 2);
    EXPECT_EQ(back.Mq7, "seven");
    EXPECT_EQ(back.Mq8, "eight");
}

TEST(AnalyticsLines, UnreadableMeasureKeepsItsValue) {
    TAnalyticsRec rec;
    rec.Mq4a = 5;
    ParseUsageLineValue("Mq1(x,2.50)Mq2(1.00,1.00)Mq3(1.00,1.00)Mq4(zz,9)Mq5(1,1)Mq6(1,1)Mq7()Mq8()", rec);
    // The unreadable "x" leaves Mq1a at its start value, 0.00001, which the default line writes as
    // 0.00; the readable second number is still taken.
    EXPECT_DOUBLE_EQ(rec.Mq1a, 0.00001);
    EXPECT_DOUBLE_EQ(rec.Mq1b, 2.5);
    // Mq4a keeps the 5 set before parsing because "zz" cannot be read, while Mq4b takes the 9.
    EXPECT_EQ(rec.Mq4a, 5);
    EXPECT_EQ(rec.Mq4b, 9);
}

TEST(AnalyticsItems, MatchedOnlyAsWholeItems) {
    std::string items = "abcd.exe(10,20)acad.exe(3,4)";
    // "bcd.exe" is the tail of "abcd.exe" but is not found: only whole item names match.
    EXPECT_FALSE(ParseCountPair("bcd.exe", items));
    EXPECT_EQ(ParseCountPair("abcd.exe", items), (CountPair{10, 20}));
    EXPECT_EQ(ParseCountPair("acad.exe", items), (CountPair{3, 4}));
    // Name matching is case-sensitive.
    EXPECT_FALSE(ParseCountPair("ACAD.EXE", items));
    // A name may itself hold parentheses; the pair is read from the final "(5,6)".
    EXPECT_EQ(ParseCountPair("my (old).exe", "my (old).exe(5,6)"), (CountPair{5, 6}));

    // A name that is not present is appended at the end; a present one is rewritten in place, and
    // setting the same pair again leaves the text unchanged.
    EXPECT_EQ(SetCountPair(items, "bcd.exe", {1, 2}), "abcd.exe(10,20)acad.exe(3,4)bcd.exe(1,2)");
    EXPECT_EQ(SetCountPair(items, "acad.exe", {30, 40}), "abcd.exe(10,20)acad.exe(30,40)");
    EXPECT_EQ(SetCountPair(items, "abcd.exe", {10, 20}), items);
    EXPECT_EQ(SetCountPair("", "acad.exe", {1, 1}), "acad.exe(1,1)");
}

// Setting a program's pair, then parsing it, gives the pair set, whatever the line holds before
// (malformed items, names holding "(1,2)", names that end other names).
TEST(AnalyticsItems, SetThenParseGivesThePairSet) {
    // Fragments that combine into malformed items, names holding "(1,2)", and names that end other
    // names, such as "a" + "b.exe".
    const std::vector<std::string> pieces = {"a",  "b.exe", ".exe",  "(",   ")",  ",",         "1",
                                             "-2", "(1,2)", "(x,1)", "(3,", "a(", "b.exe(5,6)"};
    std::mt19937 rng(7);
    // Uniform index in [0, n-1]; n must be at least 1.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Concatenates between 0 and most-1 random pieces, since pick(most) never returns most itself.
    auto text = [&](size_t most) {
        std::string t;
        for (size_t n = pick(most); n-- > 0;)
            t += pieces[pick(pieces.size())];
        return t;
    };
    for (int trial = 0; trial < 20000; ++trial) {
        std::string items = text(8);
        // The name always ends in ".exe"; its front may be empty or full of brackets and commas.
        std::string name = text(4) + ".exe";
        CountPair pair{static_cast<int32_t>(pick(1000)), static_cast<int32_t>(pick(1000))};
        std::string set = SetCountPair(items, name, pair);
        // Replacing the pair with {1,2} writes the 5 characters "(1,2)" in place of the old pair,
        // so the length changes by 5 - PairLength(pair). For example, {7, 300} is "(7,300)", 7
        // characters, so the second set is 2 shorter.
        ASSERT_EQ(ParseCountPair(name, set), pair) << items << " / " << name;
        // A second set finds the item again instead of adding another copy.
        EXPECT_EQ(SetCountPair(set, name, CountPair{1, 2}).size(), set.size() - PairLength(pair) + 5)
            << items << " / " << name;
    }
}

} // namespace
} // namespace wd
