/*
 * Checks UsersInGraphText: an all-users selection ignores its names, and each listed user gets a
 * trailing comma and space.
 */
#include "viewer/reports/analytics_selection.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(AnalyticsUserSelection, UsersInGraphLine) {
    EXPECT_EQ(UsersInGraphText({true, {"Ann"}}), "Users in graph: All Users");
    EXPECT_EQ(UsersInGraphText({false, {"Ann", "Bob"}}), "Users in graph: Ann, Bob, ");
}

} // namespace
} // namespace wd
