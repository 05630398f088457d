// Hour headers shortened to fit narrow columns; measured with one pixel per character.
#include "components/hour_grid.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// A header drops ":00" or ".00" first and then AM/PM, and it keeps the hour even when the hour
// does not fit, as room 1 shows; an empty text stays empty.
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

// A row takes the form its widest header needs. At room 7, "10:00 AM" needs 8, so both headers
// lose ":00", and at room 4 both keep only the hour.
TEST(HourGridHeader, ARowTakesOneFormForAllItsHeaders) {
    const auto width = [](const QString &t) { return static_cast<int>(t.size()); };
    struct Case {
        QStringList texts;
        int room;
        QStringList shown;
    } cases[] = {
        {{"9:00 AM", "10:00 AM"}, 8, {"9:00 AM", "10:00 AM"}},
        {{"9:00 AM", "10:00 AM"}, 7, {"9 AM", "10 AM"}}, // "9:00 AM" alone would fit
        {{"9:00 AM", "10:00 AM"}, 4, {"9", "10"}},
        {{}, 4, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitHourHeaders(c.texts, width, c.room), c.shown) << c.room;
}

} // namespace
} // namespace wd
