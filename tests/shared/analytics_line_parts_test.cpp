/*
 * Checks the analytics line parsers. Week keys "YYYY-WW" must hold a week from 1 to 53, and
 * AnalyticsWeek orders by year and then week. Application and usage lines are split into user,
 * week and remainder at the key that AppLineKey or UsageLineKey builds. Item lists of "name(a,b)"
 * are read into names with count pairs.
 */
#include "shared/analytics_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace wd {
namespace {

TEST(AnalyticsWeekKeyText, ReadsOnlyRealWeeks) {
    struct Case {
        const char *key;
        std::optional<AnalyticsWeek> week;
    } cases[] = {
        {"2026-01", AnalyticsWeek{2026, 1}},
        {"2026-09", AnalyticsWeek{2026, 9}},
        {"2026-10", AnalyticsWeek{2026, 10}},
        {"2026-53", AnalyticsWeek{2026, 53}},
        {"2026-00", std::nullopt},
        {"2026-99", std::nullopt},
        {"2026-54", std::nullopt},
        {"2026-1", std::nullopt},
        {"2026-1x", std::nullopt},
        {"202a-10", std::nullopt},
        {"2026_10", std::nullopt},
        {"2026-100", std::nullopt},
    };
    // The key needs exactly four digits, '-' and exactly two digits. Weeks 00 and above 53 are
    // refused.
    for (const auto &c : cases)
        EXPECT_EQ(ParseAnalyticsWeekKey(c.key), c.week) << c.key;
    EXPECT_LT((AnalyticsWeek{2025, 52}), (AnalyticsWeek{2026, 1}));
    EXPECT_LT((AnalyticsWeek{2026, 9}), (AnalyticsWeek{2026, 10}));
}

TEST(AnalyticsLineParts, ApplicationLinesSplitAtTheirKey) {
    struct Case {
        std::string line;
        bool ok;
        std::string user;
        AnalyticsWeek week;
        std::string items;
    } cases[] = {
        {AppLineKey("PWD4_", "Ann", "2026-05") + "acad.exe(1,2)", true, "Ann", {2026, 5}, "acad.exe(1,2)"},
        // A name with "-", and a user whose name stands in the prefix, come out whole.
        {AppLineKey("PWD4_", "mary-jo", "2026-10") + "x.exe(1,2)", true, "mary-jo", {2026, 10}, "x.exe(1,2)"},
        {AppLineKey("AnnWD4_", "Ann", "2025-52") + "", true, "Ann", {2025, 52}, ""},
        {AppLineKey("PWD4_", "a=b", "2026-05") + "x.exe(1,2)", false, "", {}, ""},
        {AppLineKey("PWD4_", "Ann", "2026-00") + "x.exe(1,2)", false, "", {}, ""},
        {AppLineKey("PWD4_", "Ann", "2026-99") + "x.exe(1,2)", false, "", {}, ""},
        {"PWD4_03?Ann2026-05", false, "", {}, ""},
        {"PWD4_03Ann2026-05=x.exe(1,2)", false, "", {}, ""},
        {"PWD4_03?2026-05=x.exe(1,2)", false, "", {}, ""},
    };
    // A user holding '=' is refused, as is a bad week. Each hand-made line lacks one part of the
    // key: the '=' after it, the '?' before the user, or the user itself.
    for (const auto &c : cases) {
        auto parts = ParseAppLine(c.line);
        ASSERT_EQ(parts.has_value(), c.ok) << c.line;
        if (!parts)
            continue;
        EXPECT_EQ(parts->User, c.user);
        EXPECT_EQ(parts->Week, c.week);
        EXPECT_EQ(parts->Items, c.items);
    }
}

TEST(AnalyticsLineParts, UsageLinesSplitAtTheirKey) {
    TAnalyticsRec rec;
    // UsageLineKey takes the week before the user, yet parsing gives both back, along with the
    // value text unchanged.
    const std::string line = UsageLineKey("PWD4_", "2026-09", "mary-jo") + UsageLineValue(rec);
    auto parts = ParseUsageLine(line);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->User, "mary-jo");
    EXPECT_EQ(parts->Week, (AnalyticsWeek{2026, 9}));
    EXPECT_EQ(parts->Value, UsageLineValue(rec));
    EXPECT_FALSE(ParseUsageLine(UsageLineKey("PWD4_", "2026-00", "Ann") + "x"));
    // A usage key with an empty user is refused.
    EXPECT_FALSE(ParseUsageLine(UsageLineKey("PWD4_", "2026-05", "") + "x"));
    EXPECT_FALSE(ParseUsageLine("PWD4_03?2026-05Ann"));
}

TEST(AppCounts, EveryReadableItemInOrder) {
    struct Case {
        const char *items;
        std::vector<std::pair<std::string, CountPair>> want;
    } cases[] = {
        {"acad.exe(10,20)notepad.exe(0,5)", {{"acad.exe", {10, 20}}, {"notepad.exe", {0, 5}}}},
        {"", {}},
        {"acad.exe(10,20", {}},
        // A count beyond 32 bits or a letter spoils its own item only.
        {"a.exe(9999999999,5)b.exe(1,2)", {{"b.exe", {1, 2}}}},
        {"a.exe(x,5)b.exe(1,2)c.exe(3,4)", {{"b.exe", {1, 2}}, {"c.exe", {3, 4}}}},
        {"prog(x86).exe(3,4)", {{"prog(x86).exe", {3, 4}}}},
        {"a.exe(1,2)trailing junk(", {{"a.exe", {1, 2}}}},
        {"(1,2)b.exe(3,4)", {{"b.exe", {3, 4}}}},
    };
    // Items are read left to right, and a spoiled item does not cost the ones after it. A name may
    // itself hold parentheses. An unfinished trailing item and an item with an empty name are
    // dropped.
    for (const auto &c : cases) {
        auto got = ParseAppCounts(c.items);
        ASSERT_EQ(got.size(), c.want.size()) << c.items;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Name, c.want[i].first) << c.items;
            EXPECT_EQ(got[i].Counts, c.want[i].second) << c.items;
        }
    }
}

} // namespace
} // namespace wd
