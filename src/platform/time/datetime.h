// Date-times are local days since 1899-12-30 with the time of day as the fraction.
#pragma once

#include <cstdint>
#include <ctime>

namespace wd {

using DateTime = double;

DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(DateTime dt, int &year, int &month, int &day);
void DecodeTime(DateTime dt, int &hour, int &minute, int &second, int &msec);
// Sunday = 1 .. Saturday = 7.
int DayOfWeek(DateTime dt);
int DaySerial(DateTime dt); // whole days (Trunc)
double Frac(double v);
long long Trunc(double v);
// Rounds halves to the even neighbour.
long long Round(double v);
// Monday-based week 1..53 of the analytics files; days before the first Monday of a year that
// starts Friday to Sunday count as week 1.
int WeekOfYear(DateTime dt);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Conversions between local date-times and the Unix clock.
DateTime DateTimeFromUnix(std::time_t seconds, int msec = 0);
std::time_t UnixFromDateTime(DateTime dt);

} // namespace wd
