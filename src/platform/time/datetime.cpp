/*
 * Converts between DateTime and calendar fields by way of days since 1970-01-01. Encoding and
 * decoding add or remove a fixed epoch offset, and every decoder first splits the value into whole
 * days and milliseconds, so a time just under a millisecond before midnight reads as the next day
 * at 00:00:00.000.
 */
#include "platform/time/datetime.h"

#include <cmath>

namespace wd {

namespace {

constexpr long long kMsPerDay = 86400000LL;

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls at the end of a year; January and
    // February belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int &year, int &month, int &day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 counted from 1970-01-01.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Whole days and milliseconds of the day, the time rounded to the millisecond.
void Split(DateTime dt, long long &days, long long &ms) {
    long long whole = static_cast<long long>(std::trunc(dt));
    // The fraction uses the absolute value, so a negative DateTime keeps a non-negative time of
    // day. For 1.9999999999 this gives 86400000 ms, which carries into day 2 at 0 ms.
    long long fracMs = std::llround(std::fabs(dt - static_cast<double>(whole)) * kMsPerDay);
    if (fracMs >= kMsPerDay) {
        fracMs -= kMsPerDay;
        whole += dt < 0 ? -1 : 1;
    }
    days = whole;
    ms = fracMs;
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

DateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                               kEpochOffset);
}

DateTime EncodeTime(int hour, int minute, int second, int msec) {
    // 60LL keeps the sum in long long; 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return static_cast<double>(((hour * 60LL + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
}

void DecodeDate(DateTime dt, int &year, int &month, int &day) {
    long long days, ms;
    Split(dt, days, ms);
    CivilFromDays(days + kEpochOffset, year, month, day);
}

void DecodeTime(DateTime dt, int &hour, int &minute, int &second, int &msec) {
    long long days, ms;
    Split(dt, days, ms);
    msec = static_cast<int>(ms % 1000);
    second = static_cast<int>(ms / 1000 % 60);
    minute = static_cast<int>(ms / 60000 % 60);
    // ms is below 86400000 after Split, so hour stays 0 to 23.
    hour = static_cast<int>(ms / 3600000);
}

// Day 0 maps to 7 and day 1 to 1; the +7 keeps negative days in range, so day -1 gives 6, a
// Friday.
int DayOfWeek(DateTime dt) {
    long long days, ms;
    Split(dt, days, ms);
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
}

int DaySerial(DateTime dt) {
    return static_cast<int>(Trunc(dt));
}

double Frac(double v) {
    return v - std::trunc(v);
}

long long Trunc(double v) {
    return static_cast<long long>(std::trunc(v));
}

long long Round(double v) {
    // std::round sends halves away from zero, and halving then doubling corrects that: 2.5 gives
    // 2, 3.5 gives 4, -2.5 gives -2.
    double r = std::round(v);
    // Halves go to the even neighbour.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        r = 2.0 * std::round(v / 2.0);
    return static_cast<long long>(r);
}

int WeekOfYear(DateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    DateTime jan1 = EncodeDate(y, 1, 1);
    // c is 3 when January 1 is a Monday and 0 when it is a Friday. Day 0 then computes as week 1
    // in the first case; in the second it computes as 0.57, which truncates to 0 and the clamp
    // raises to 1.
    int c = (DayOfWeek(jan1) + 1) % 7;
    double day = std::trunc(dt) - jan1;
    long long week = Trunc((day + c - 3) / 7.0 + 1);
    return week < 1 ? 1 : static_cast<int>(week);
}

DateTime DateTimeFromUnix(std::time_t seconds, int msec) {
    std::tm tm{};
    // A failed conversion gives 0, which reads as 1899-12-30 00:00.
    if (!localtime_r(&seconds, &tm))
        return 0;
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, msec);
}

std::time_t UnixFromDateTime(DateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace wd
