// Hour headers shortened to fit narrow columns; measured with one pixel per character.
#include "components/hour_grid.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(HourGridHeader, ShortensToWhatFits) {
    const auto width = [](const QString &t) { return static_cast<int>(t.size()); };
    struct Case {
        const char *text;
        int room;
        const char *shown;
    } cases[] = {
        {"8:00 AM", 7, "8:00 AM"}, {"8:00 AM", 6, "8 AM"}, {"12:00 PM", 5, "12 PM"}, {"12:00 PM", 4, "12"},
        {"12:00 PM", 1, "12"},     {"8.00 AM", 4, "8 AM"}, {"8:00", 2, "8"},         {"", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitHourHeader(c.text, width, c.room).toStdString(), c.shown) << c.text << " " << c.room;
}

} // namespace
} // namespace wd
