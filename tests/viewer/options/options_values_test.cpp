// The options page's conversions: clamps, echoes, activity minutes, calendar day, hours, hints and
// the names that may be stored.
#include "viewer/options/options_values.h"

#include <gtest/gtest.h>

#include <string>

namespace wd {
namespace {

struct ClampCase {
    int in, idle, latency, days, minutes;
};

// Idle time has a 30-second floor and no ceiling in these cases, latency runs 9..300, days in
// recent 1..178, and negative input counts as zero.
TEST(OptionsValues, ClampsKeepControlsInTheirRanges) {
    // minutes: stored seconds as whole minutes within 5..300
    const ClampCase cases[] = {
        {0, 30, 9, 1, 5},
        {29, 30, 29, 29, 5},
        {30, 30, 30, 30, 5},
        {299, 299, 299, 178, 5},
        {359, 359, 300, 178, 5},
        {1230, 1230, 300, 178, 20},
        {18059, 18059, 300, 178, 300},
        {-5, 30, 9, 1, 5},
        {999999, 999999, 300, 178, 300},
    };
    // Minutes are cut down, not rounded: 1230 s is 20.5 min and gives 20, 359 s is 5.98 and gives
    // 5, and 18059 s gives 300.
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ClampIdleTimer(c.in), c.idle);
        EXPECT_EQ(ClampLatency(c.in), c.latency);
        EXPECT_EQ(ClampDaysInRecent(c.in), c.days);
        EXPECT_EQ(ActivityMinutesFromSeconds(c.in), c.minutes);
    }
}

// Both echoes start with two spaces; LatencyEcho shows only minutes and seconds, so 3661 s (1 h 1
// min 1 s) reads "  (01:01)" while the idle echo keeps the hour.
TEST(OptionsValues, EchoesShowTheSecondsAsTimes) {
    const struct {
        int seconds;
        const char *idle, *latency;
    } cases[] = {
        {30, "  (00:00:30)", "  (00:30)"},
        {300, "  (00:05:00)", "  (05:00)"},
        {3661, "  (01:01:01)", "  (01:01)"},
        {9, "  (00:00:09)", "  (00:09)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IdleTimerEcho(c.seconds), c.idle);
        EXPECT_EQ(LatencyEcho(c.seconds), c.latency);
    }
}

// HoursPosition turns the text into hundredths of an hour, cut down and held between 25 and the
// given maximum: "7.999" gives 799, "0.10" rises to 25, "30" stops at 2400. HoursPositionText
// prints a position back with two decimals.
TEST(OptionsValues, DefaultHoursAreClampedToTheUpDowns) {
    const struct {
        const char *text;
        int max, position;
        const char *shown;
    } cases[] = {
        {"8.00", kMaxDayHoursPosition, 800, "8.00"},
        {"7.999", kMaxDayHoursPosition, 799, "7.99"},
        {"0.10", kMaxDayHoursPosition, 25, "0.25"},
        {"30", kMaxDayHoursPosition, 2400, "24.00"},
        {"400", kMaxWeekHoursPosition, 16800, "168.00"},
        {"40.00", kMaxWeekHoursPosition, 4000, "40.00"},
        {"1e300", kMaxWeekHoursPosition, 16800, "168.00"},
        {"nan", kMaxDayHoursPosition, 25, "0.25"},
        {"", kMaxDayHoursPosition, 25, "0.25"},
        {"-3", kMaxDayHoursPosition, 25, "0.25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HoursPosition(c.text, c.max), c.position);
        EXPECT_EQ(HoursPositionText(HoursPosition(c.text, c.max)), c.shown);
    }
}

// Item 0 of the list is Sunday and the result counts Monday as 0, so Sunday maps to 6 and Monday
// to 0; indexes outside 0..6 give no day.
TEST(OptionsValues, CalendarStartMapsSundayFirstItemsToMondayFirstDays) {
    const std::optional<int> expected[] = {6, 0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(CalendarFirstDay(i), expected[i]) << i;
    EXPECT_EQ(CalendarFirstDay(-1), std::nullopt);
    EXPECT_EQ(CalendarFirstDay(7), std::nullopt);
}

// Tags 1 to 21 each have a hint, while 0, 22 and -1 give empty text; tag 16 is checked on its
// first 25 characters only.
TEST(OptionsValues, HintTextsByTag) {
    EXPECT_EQ(HintText(0), "");
    EXPECT_EQ(HintText(22), "");
    EXPECT_EQ(HintText(-1), "");
    EXPECT_EQ(HintText(1), "Removes stored history from a file dated prior to the file creation date.");
    EXPECT_EQ(HintText(8), "Enable Task recording and prompts.");
    EXPECT_EQ(HintText(16).substr(0, 25), "When you apply your chang");
    EXPECT_EQ(HintText(21), "Record the default Activity name when the prompt is cancelled.");
    for (int tag = 1; tag <= 21; ++tag)
        EXPECT_FALSE(HintText(tag).empty()) << tag;
}

// Names are refused for '=', CR or LF anywhere, or a leading '[' or ';'; "a[b;" passes because
// those two count only at the start, and the empty name passes.
TEST(OptionsValues, StorableNames) {
    const struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"acad.exe", true}, {"", true},           {"a=b", false}, {"x\ry", false},
        {"x\ny", false},    {"[Install]", false}, {";c", false},  {"a[b;", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsStorableName(c.name), c.ok) << c.name;
}

TEST(OptionsValues, CheckRefusesBarsAndUnstorableNames) {
    OptionsValues v;
    EXPECT_EQ(CheckOptionsValues(v), std::nullopt);
    // Each refused() call starts from defaults and changes one field, so the result comes from
    // that field alone.
    const auto refused = [](auto change) {
        OptionsValues w;
        change(w);
        return CheckOptionsValues(w);
    };
    EXPECT_EQ(refused([](OptionsValues &w) { w.taskNames = {"Layout", "Re|view"}; }), kBarNotAllowed);
    EXPECT_EQ(refused([](OptionsValues &w) { w.activityNames = {"|"}; }), kBarNotAllowed);
    EXPECT_EQ(refused([](OptionsValues &w) { w.activityDefault = "Dis|missed"; }), kBarNotAllowed);
    EXPECT_NE(refused([](OptionsValues &w) { w.activityDefault = "a=b"; }), std::nullopt);
    EXPECT_NE(refused([](OptionsValues &w) { w.apps = {{"[x.exe", true, ""}}; }), std::nullopt);
    EXPECT_NE(refused([](OptionsValues &w) { w.apps = {{"x.exe", true, "/opt/a\nb/x.exe"}}; }), std::nullopt);
    // Extensions must be more than a bare dot and start with one: "", "." and "dwg" are all
    // refused.
    EXPECT_NE(refused([](OptionsValues &w) { w.exts = {{"", true}}; }), std::nullopt);
    EXPECT_NE(refused([](OptionsValues &w) { w.exts = {{".", true}}; }), std::nullopt);
    EXPECT_NE(refused([](OptionsValues &w) { w.exts = {{"dwg", true}}; }), std::nullopt);
    EXPECT_EQ(refused([](OptionsValues &w) {
                  w.taskNames = {"a=b", "[x"};
              }),
              std::nullopt); // list lines only
}

} // namespace
} // namespace wd
