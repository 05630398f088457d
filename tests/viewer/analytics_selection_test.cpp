/*
 * Checks which users the analytics charts take and the caption naming them.
 * IsAnalyticsUserSelected weighs a user against the user table and the check choices, and
 * UsersInGraphText forms the caption line. The cases pin whole-name, case-blind matching, the
 * AllUsers switch, and that only users whose status is Active count.
 */
#include "viewer/reports/analytics_selection.h"

#include "analytics_fixture.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(AnalyticsUserSelection, WholeNamesOfCheckedActiveUsers) {
    const auto table = test::Users({{"Ann", "Active"},
                                    {"joann", "Active"},
                                    {"Bob", "Inactive"},
                                    {"Cy", "Removed"},
                                    {"mary-jo", "Active"}});
    struct Case {
        AnalyticsUserChecks checks;
        const char *user;
        bool selected;
    } cases[] = {
        {{false, {"joann"}}, "ann", false}, // no part of a name counts
        {{false, {"joann"}}, "joann", true},
        {{false, {"Ann"}}, "ann", true}, // case is ignored
        {{false, {"ANN"}}, "Ann", true},
        {{false, {"Ann"}}, "Ann ", false},
        {{true, {}}, "ann", true},
        {{true, {}}, "Bob", false}, // only Active users
        {{true, {}}, "Cy", false},
        {{false, {"Cy"}}, "Cy", false}, // removed users never count
        {{true, {}}, "stranger", false},
        {{false, {}}, "Ann", false},
        {{false, {"mary-jo"}}, "MARY-JO", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsAnalyticsUserSelected(table, c.checks, c.user), c.selected)
            << c.user << " all=" << c.checks.AllUsers;
}

TEST(AnalyticsUserSelection, UsersInGraphLine) {
    // With AllUsers set the caption ignores the listed names; otherwise each name is followed by
    // ", ", the last one too, so the line ends in a separator.
    EXPECT_EQ(UsersInGraphText({true, {"Ann"}}), "Users in graph: All Users");
    EXPECT_EQ(UsersInGraphText({false, {"Ann", "Bob"}}), "Users in graph: Ann, Bob, ");
}

} // namespace
} // namespace wd
