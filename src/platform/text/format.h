// The one formatting module: numbers and dates, locale-independent ('.' decimal separator,
// short date m/d/yyyy, short time h:nn AM/PM).
#pragma once

#include "platform/time/datetime.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// Picture formats of the design ("0.00", ".0000", "#,##0", "00000", "0%" ...); halves round away from zero.
// Sections "positive;negative;zero"; '%' is a literal (the value is not multiplied by 100).
std::string FormatFloat(std::string_view pattern, double value);
// Tokens: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz am/pm AM/PM ampm, "quoted" literals;
// "/" and ":" are written as they stand.
std::string FormatDateTime(std::string_view pattern, DateTime dt);
// "%d days, hh:nn:ss" of a number of seconds.
std::string FormatDaysTime(long long seconds);
// Hours as "h" (mode 0, rounded to whole hours), "h:mm" (1) or "h:mm:ss" (2 and 3); empty for any
// other mode. Sixty rounded seconds carry into the minutes.
std::string FormatHoursText(int mode, double hours);

std::string ShortDateText(DateTime dt); // m/d/yyyy
std::string ShortTimeText(DateTime dt); // h:nn AM/PM
std::string LogStampText(DateTime dt);  // mm/dd hh:nn:ss.zzz

// Five-digit day serial of a store or record line.
std::string DaySerialText(int serial);
// Time of day as ".0000"; a value that would read "1.0000" reads ".9999".
std::string DayFractionText(double fraction);

// Parsers for what the writers above produce; nullopt on anything else.
std::optional<DateTime> ParseShortDate(std::string_view s);
std::optional<DateTime> ParseShortTime(std::string_view s);     // h:nn[:ss] [AM|PM]
std::optional<DateTime> ParseShortDateTime(std::string_view s); // date, blank, time
std::optional<double> ParseFloat(std::string_view s);           // '.' decimal, no locale

} // namespace wd
