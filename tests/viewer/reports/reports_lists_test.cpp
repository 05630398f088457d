/*
 * Tests the helpers behind the user and application picker lists. UserSelected decides from the
 * user table and a UserSelection whether a name counts as chosen. UserListItems and AppListItems
 * build the captions, each led by its "All …" entries. SelectionOf turns captions and check states
 * back into a UserSelection. UserListRule and AppListRule then adjust a check vector after one
 * item has changed.
 */
#include "viewer/main/core/user_selection.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Five users of mixed status; "Ann" lies inside "joann", so any partial-name match would show up
// as a wrong result below.
std::vector<TUsers> Table() {
    return {
        {"Ann", "Active"}, {"joann", "Active"}, {"Bob", "Inactive"}, {"Cy", "Removed"}, {"Dee-Lu", "Active"}};
}

// The cases pin four rules: a name matches only as a whole and ignoring case; only Active users
// can be selected; allUsers picks every Active user in the table; a name absent from the table, or
// empty, is never selected.
TEST(UserSelection, WholeNamesOfCheckedActiveUsersIgnoringCase) {
    struct Case {
        UserSelection sel;
        const char *user;
        bool want;
    } cases[] = {
        {{false, {"Ann"}}, "Ann", true},
        {{false, {"Ann"}}, "ann", true},
        {{false, {"Ann"}}, "ANN", true},
        {{false, {"Ann"}}, "joann", false}, // a name containing a checked one
        {{false, {"joann"}}, "Ann", false},
        {{false, {"Ann"}}, "Ann ", false},
        {{false, {"Bob"}}, "Bob", false}, // inactive
        {{false, {"Cy"}}, "Cy", false},   // removed
        {{true, {}}, "Bob", false},
        {{true, {}}, "Cy", false},
        {{true, {}}, "joann", true},
        {{true, {}}, "dee-lu", true},
        {{true, {}}, "Zed", false}, // not in the table
        {{true, {}}, "", false},
        {{false, {}}, "Ann", false},
        {{false, {"joann"}}, "ann", false}, // no part of a name counts
        {{false, {"joann"}}, "JoAnn", true},
        {{false, {"ANN"}}, "Ann", true}, // a caption in other case still names the user
        {{false, {"Dee-Lu"}}, "DEE-LU", true},
    };
    // Table() is rebuilt for each case, and the streamed name and allUsers flag identify a failing
    // case.
    for (const Case &c : cases)
        EXPECT_EQ(UserSelected(Table(), c.sel, c.user), c.want) << c.user << " all=" << c.sel.allUsers;
}

TEST(UserSelection, ListItemsAndSelectionOfChecks) {
    // Only Active users are listed, in table order, after "All Users", so Bob (Inactive) and Cy
    // (Removed) are left out.
    EXPECT_EQ(UserListItems(Table()), (std::vector<std::string>{"All Users", "Ann", "joann", "Dee-Lu"}));
    // The three group entries always come first, and the given program names follow them.
    EXPECT_EQ(AppListItems({"acad.exe"}),
              (std::vector<std::string>{"All Applications", "Production Applications",
                                        "Non-Production Applications", "acad.exe"}));
    // Captions and checks pair up by index; the "All Users" caption never enters checkedNames, and
    // allUsers follows the check at index 0.
    const UserSelection s = SelectionOf({"All Users", "Ann", "joann"}, {false, true, true});
    EXPECT_FALSE(s.allUsers);
    EXPECT_EQ(s.checkedNames, (std::vector<std::string>{"Ann", "joann"}));
    EXPECT_TRUE(SelectionOf({"All Users", "Ann"}, {true, false}).allUsers);
}

// Index 0 is "All Users": checking it clears every user, and checking a user clears index 0; an
// uncheck, even of index 0, touches nothing else.
TEST(ListRules, UserListAllUsersIsExclusive) {
    struct Case {
        std::vector<bool> before;
        int changed;
        std::vector<bool> after;
    } cases[] = {
        {{true, true, true}, 0, {true, false, false}},   // "All Users" checked
        {{true, true, false}, 1, {false, true, false}},  // a user checked
        {{false, true, true}, 2, {false, true, true}},   // users combine
        {{false, false, true}, 1, {false, false, true}}, // an uncheck changes nothing else
        {{false, false, false}, 0, {false, false, false}},
    };
    for (const Case &c : cases) {
        std::vector<bool> checks = c.before;
        UserListRule(checks, c.changed);
        EXPECT_EQ(checks, c.after) << c.changed;
    }
}

// Indexes 0 to 2 are the three group entries. Checking any group clears every other item, while
// checking a single program (index 3 up) clears only the groups. For example {T,F,F,F,T} with item
// 4 changed becomes {F,F,F,F,T}.
TEST(ListRules, ApplicationGroupsAreExclusiveAndSinglesCombine) {
    struct Case {
        std::vector<bool> before;
        int changed;
        std::vector<bool> after;
    } cases[] = {
        {{true, false, false, true, true}, 0, {true, false, false, false, false}},
        {{true, true, false, true, true}, 1, {false, true, false, false, false}},
        {{true, true, true, true, false}, 2, {false, false, true, false, false}},
        {{false, true, false, true, false}, 3, {false, false, false, true, false}},
        {{false, false, false, true, true}, 4, {false, false, false, true, true}},
        {{true, false, false, false, true}, 4, {false, false, false, false, true}},
        {{false, true, false, false, false}, 3, {false, true, false, false, false}}, // item 3 unchecked
    };
    for (const Case &c : cases) {
        // Each case works on its own copy, so one case's result never leaks into the next.
        std::vector<bool> checks = c.before;
        AppListRule(checks, c.changed);
        EXPECT_EQ(checks, c.after) << c.changed;
    }
}

} // namespace
} // namespace wd
