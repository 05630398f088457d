/*
 * Checks number and date formatting against picture strings: FormatFloat with digits, grouping,
 * percent, quoted text and ';' sections; Round with halves going to even; day-serial and
 * day-fraction text; date and time tokens; hour modes; Monday-based week numbers; day-count
 * encoding from 1899-12-30; and the parsers that read back what the writers write.
 */
#include "platform/text/format.h"
#include "platform/time/datetime.h"

#include <gtest/gtest.h>

#include <limits>

namespace wd {
namespace {

// One picture, the value given to it, and the text it must produce.
struct FloatCase {
    const char *pattern;
    double value;
    const char *expected;
};

TEST(FormatFloat, PicturesOfTheSystem) {
    // Here halves round away from zero, unlike Round, and 1.005 still reaches 1.01. A '%' is
    // copied into the text without scaling the value. The third section is used for zero and for
    // any value that rounds to zero at the picture's precision, such as 0.001. '#' alone prints
    // nothing for 0.
    const FloatCase cases[] = {
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"0.0", 0.05, "0.1"},
        {"0.0", 12.34, "12.3"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 3, "3.00"},
        {".0000", 0.5, ".5000"},
        {".0000", 0, ".0000"},
        {".0000", 0.99995, "1.0000"},
        {".0000", 0.12345, ".1235"},
        {"00000", 40179, "40179"},
        {"00000", 42, "00042"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 12, "12"},
        {"#,##0", 0, "0"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"0 %", 45.5, "46 %"},
        {"0 %", 0.4, "0 %"},
        {"0.000", 2.0005, "2.001"},
        {"0%", 45.5, "46%"},
        {"0.0%", 12.25, "12.3%"},
        {"0.00;(0.00)", -2.5, "(2.50)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 0.001, "zero"},
        {"0.##", 2, "2"},
        {"0.##", 2.5, "2.5"},
        {"#", 0, ""},
        {"\"Total \"0", 7, "Total 7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

TEST(Round, HalvesGoToTheEvenNeighbour) {
    // Halves go to the even neighbour, so 0.5 gives 0 and 1.5 gives 2. 1e12+0.5 is exact in a
    // double and still goes to the even 1e12.
    const std::pair<double, long long> cases[] = {{0.5, 0},
                                                  {1.5, 2},
                                                  {2.5, 2},
                                                  {3.5, 4},
                                                  {-0.5, 0},
                                                  {-1.5, -2},
                                                  {-2.5, -2},
                                                  {2.4, 2},
                                                  {2.6, 3},
                                                  {-2.6, -3},
                                                  {1e12 + 0.5, 1000000000000LL}};
    for (auto [v, r] : cases)
        EXPECT_EQ(Round(v), r) << v;
}

TEST(DaySerialText, ReadsAsTheFiveDigitPicture) {
    // DaySerialText must equal the "00000" picture for every int, both extremes included; a
    // negative keeps five digits after its sign.
    for (int serial : {0, 1, 7, 42, 999, 45000, 46003, 99999, 100000, 123456, -1, -45, -12345, -123456,
                       std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_EQ(DaySerialText(serial), FormatFloat("00000", serial)) << serial;
    EXPECT_EQ(DaySerialText(46003), "46003");
    EXPECT_EQ(DaySerialText(7), "00007");
    EXPECT_EQ(DaySerialText(-45), "-00045");
}

TEST(DayFractionText, NeverReadsAWholeDay) {
    EXPECT_EQ(DayFractionText(0.25), ".2500");
    EXPECT_EQ(DayFractionText(0.99999), ".9999");
    // Where the ".0000" picture would carry 0.99995 up to 1.0000, the fraction text stops at .9999
    // even for a whole 1.0; below that, ordinary rounding at the fourth place applies, so .00005
    // gives .0001.
    EXPECT_EQ(DayFractionText(1.0), ".9999");
    EXPECT_EQ(DayFractionText(0), ".0000");
    EXPECT_EQ(DayFractionText(0.00004), ".0000");
    EXPECT_EQ(DayFractionText(0.00005), ".0001");
}

TEST(FormatDateTime, Tokens) {
    // Wednesday 2010-03-03 14:05:09.007 exercises every token. "mm" after "hh" reads as minutes,
    // 'm' and 'd' drop leading zeros, and AM/PM switches to a 12-hour clock and copies the
    // marker's case.
    DateTime dt = EncodeDate(2010, 3, 3) + EncodeTime(14, 5, 9, 7);
    const std::pair<const char *, const char *> cases[] = {
        {"mm/dd hh:nn:ss.zzz", "03/03 14:05:09.007"},
        {"m/d/yyyy", "3/3/2010"},
        {"h:nn AM/PM", "2:05 PM"},
        {"hh:mm", "14:05"},
        {"hh:mm:ss", "14:05:09"},
        {"hh:mm AM/PM", "02:05 PM"},
        {"mm/dd/yy", "03/03/10"},
        {"hh", "14"},
        {"hh:nn", "14:05"},
        {"yy mmm mmmm ddd dddd", "10 Mar March Wed Wednesday"},
        {"h:nn am/pm", "2:05 pm"},
        {"\"week\" d", "week 3"},
        {"z", "7"},
    };
    for (auto [pattern, expected] : cases)
        EXPECT_EQ(FormatDateTime(pattern, dt), expected) << pattern;
    // Both midnight and noon show the hour as 12.
    EXPECT_EQ(ShortTimeText(EncodeTime(0, 7, 0, 0)), "12:07 AM");
    EXPECT_EQ(ShortTimeText(EncodeTime(12, 0, 0, 0)), "12:00 PM");
    EXPECT_EQ(LogStampText(dt), "03/03 14:05:09.007");
    // A time a hair below midnight reads as the next day at 00:00:00.000, as the millisecond rounds.
    EXPECT_EQ(FormatDateTime("m/d hh:nn:ss.zzz", EncodeDate(2010, 3, 3) + 0.9999999999), "3/4 00:00:00.000");
}

// Mode 0 gives whole hours rounded half to even (2.5 to 2, 3.5 to 4), mode 1 gives h:mm, and modes
// 2 and 3 give h:mm:ss. Other modes give empty text, and hours do not wrap at 24.
TEST(FormatHoursText, Modes) {
    struct Case {
        int mode;
        double hours;
        const char *expected;
    } cases[] = {
        {1, 2.5, "2:30"},     {0, 2.5, "2"},       {0, 3.5, "4"},        {2, 0.1, "0:06:00"},
        {3, 1.25, "1:15:00"}, {1, 10.05, "10:03"}, {2, 0.35, "0:21:00"}, {2, 0.9999999, "1:00:00"},
        {4, 2.5, ""},         {-1, 2.5, ""},       {2, 0, "0:00:00"},    {1, 100.75, "100:45"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatHoursText(c.mode, c.hours), c.expected) << c.mode << " " << c.hours;
}

TEST(FormatDaysTime, DaysAndClock) {
    // The argument is in seconds: 86400*2+3661 is two days, one hour, one minute and one second.
    EXPECT_EQ(FormatDaysTime(0), "0 days, 00:00:00");
    EXPECT_EQ(FormatDaysTime(86400 * 2 + 3661), "2 days, 01:01:01");
    EXPECT_EQ(FormatDaysTime(86399), "0 days, 23:59:59");
}

TEST(WeekOfYear, MondayWeeks) {
    struct Case {
        int y, m, d, week;
    };
    // When 1 January falls on Friday to Sunday, days up to the next Sunday still count as week 1
    // (2010-01-04, a Monday). With 1 January on a Thursday, the next Monday starts week 2
    // (2009-01-05). The second check shows that the time of day does not matter.
    const Case cases[] = {
        {2010, 1, 1, 1},    {2010, 1, 3, 1}, {2010, 1, 4, 1}, {2010, 1, 11, 2},
        {2009, 12, 31, 53}, {2009, 1, 1, 1}, {2009, 1, 4, 1}, {2009, 1, 5, 2},
        {2011, 1, 1, 1},    {2012, 1, 1, 1}, {2012, 1, 2, 1}, {2012, 1, 9, 2},
        {2015, 1, 1, 1},    {2016, 1, 1, 1}, {2017, 1, 1, 1}, {2018, 1, 1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WeekOfYear(EncodeDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(WeekOfYear(EncodeDate(c.y, c.m, c.d) + 0.99), c.week) << "time of day";
    }
}

TEST(DateTime, EncodeDecodeAndWeekday) {
    // Day 0 is 1899-12-30, and DayOfWeek counts Sunday as 1.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(2010, 1, 1), 40179);
    EXPECT_EQ(DayOfWeek(EncodeDate(2010, 1, 1)), 6); // Friday
    EXPECT_EQ(DayOfWeek(EncodeDate(2010, 1, 3)), 1); // Sunday
    int y, m, d, h, n, s, z;
    DecodeDate(EncodeDate(2000, 2, 29), y, m, d);
    // The fields are packed into one number so that a single check shows every field.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
    // 1900 is a century year and not a leap year; 2000 is divisible by 400 and is one.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

TEST(DateTime, UnixRoundTripInLocalTime) {
    DateTime dt = EncodeDate(2021, 7, 14) + EncodeTime(9, 30, 15, 0);
    // The conversion to Unix time and back must land on the same local date and time.
    EXPECT_DOUBLE_EQ(DateTimeFromUnix(UnixFromDateTime(dt)), dt);
}

TEST(Parse, ReadsWhatTheWritersWrite) {
    DateTime dt = EncodeDate(2010, 3, 3) + EncodeTime(14, 5, 0, 0);
    EXPECT_EQ(ParseShortDate(ShortDateText(dt)), EncodeDate(2010, 3, 3));
    EXPECT_DOUBLE_EQ(*ParseShortTime(ShortTimeText(dt)), EncodeTime(14, 5, 0, 0));
    EXPECT_DOUBLE_EQ(*ParseShortDateTime(ShortDateText(dt) + " " + ShortTimeText(dt)), dt);
    EXPECT_DOUBLE_EQ(*ParseShortTime("12:30 AM"), EncodeTime(0, 30, 0, 0));
    EXPECT_DOUBLE_EQ(*ParseShortTime("13:30:10"), EncodeTime(13, 30, 10, 0));
    // Impossible dates, month 13, hour 13 with PM and trailing junk are all refused. ParseFloat
    // takes only '.' as the decimal point and refuses empty text and "nan".
    EXPECT_FALSE(ParseShortDate("2/30/2010"));
    EXPECT_FALSE(ParseShortDate("13/1/2010"));
    EXPECT_FALSE(ParseShortTime("13:30 PM"));
    EXPECT_FALSE(ParseShortTime("1:3x"));
    EXPECT_DOUBLE_EQ(*ParseFloat(" 1.25 "), 1.25);
    EXPECT_DOUBLE_EQ(*ParseFloat(".5"), 0.5);
    EXPECT_FALSE(ParseFloat("1,5"));
    EXPECT_FALSE(ParseFloat(""));
    EXPECT_FALSE(ParseFloat("nan"));
}

} // namespace
} // namespace wd
