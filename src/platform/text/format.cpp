/*
 * Formats and parses numbers and dates in the form library's pattern language. FormatFloat splits
 * a number pattern into positive, negative and zero sections. ParseSection turns one section into
 * literals and digit counts, RoundDecimal produces the rounded digit strings, and FormatSection
 * joins the two. FormatDateTime walks a date pattern run by run, with a flag that tells whether m
 * means minutes, and the fixed-pattern helpers call it. The parsers read m/d/y dates, h:mm[:ss]
 * times with optional AM/PM, and plain decimal numbers.
 */
#include "platform/text/format.h"

#include "platform/text/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace wd {

namespace {

// Decimal digits of |v| rounded to `decimals` places, halves away from zero. The value is first
// taken at 15 significant digits, so 1.005 reads as written and rounds to 1.01.
struct Decimal {
    std::string intDigits;  // without leading zeros ("" for zero)
    std::string fracDigits; // exactly `decimals` digits
    bool IsZero() const {
        return intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds the text of "%.14e" (one digit, a point, 14 digits, an exponent) instead of the binary
// value. Example, 1.005 to 2 places: the digits are 100500000000000, the exponent is 0, the point
// follows 1 digit and keep is 3; digit 3 is 5, so 100 becomes 101, giving int "1" and frac "01".
// The sign is dropped and non-finite values read as zero.
Decimal RoundDecimal(double v, int decimals) {
    Decimal d;
    v = std::fabs(v);
    if (!std::isfinite(v))
        v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    std::string digits;
    digits += buf[0];
    const char *p = buf + 2;
    while (*p >= '0' && *p <= '9')
        digits += *p++;
    int exponent = std::atoi(p + 1);
    // digits[i] has the weight 10^(exponent - i); point position: count of integer digits.
    int pointPos = exponent + 1;
    // Values below 0.1 get leading zeros so the point sits at the front: 0.00123 has exponent -3,
    // so two zeros are added and pointPos becomes 0.
    if (pointPos < 0) {
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    int keep = pointPos + decimals;
    if (static_cast<int>(digits.size()) < keep)
        digits.append(static_cast<size_t>(keep - static_cast<int>(digits.size())), '0');
    bool roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    // The carry moves left through nines, and when every digit was 9 a new 1 goes in front.
    // Example, 9.996 to 2 places: 999 becomes 000, then 1000 with two integer digits, giving
    // 10.00. With keep 0 (0.7 to no places) the loop does not run and the result is 1.
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++pointPos;
        }
    }
    d.intDigits = digits.substr(0, static_cast<size_t>(pointPos));
    d.fracDigits = digits.substr(static_cast<size_t>(pointPos));
    // Zero ends with no integer digits, so a pattern without a required 0 place prints nothing
    // before the point.
    size_t nz = d.intDigits.find_first_not_of('0');
    d.intDigits = nz == std::string::npos ? std::string() : d.intDigits.substr(nz);
    return d;
}

// minInt is the count of required integer digits, minFrac and maxFrac are the required and allowed
// decimals, and a false hasNumber means the section is literal text only.
struct Section {
    std::string prefix, suffix;
    bool hasNumber = false;
    bool thousands = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

// Splits at each ';' outside quotes and keeps the quotes in the parts for ParseSection; there is
// always at least one part, and "a;;b" gives three parts with an empty middle one.
std::vector<std::string> SplitSections(std::string_view pattern) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : pattern) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

bool IsNumberChar(char c) {
    return c == '0' || c == '#' || c == '.' || c == ',';
}

Section ParseSection(std::string_view s) {
    Section sec;
    // First and last number characters outside quotes; literals before and after them stay.
    int first = -1, last = -1;
    char quote = 0;
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
        char c = s[static_cast<size_t>(i)];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (IsNumberChar(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    auto literal = [](std::string_view part) {
        std::string out;
        char q = 0;
        for (char c : part) {
            if (q) {
                if (c == q)
                    q = 0;
                else
                    out += c;
            } else if (c == '"' || c == '\'') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        sec.prefix = literal(s);
        return sec;
    }
    sec.prefix = literal(s.substr(0, static_cast<size_t>(first)));
    sec.suffix = literal(s.substr(static_cast<size_t>(last) + 1));
    std::string_view num = s.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    size_t point = num.find('.');
    std::string_view intPart = num.substr(0, point);
    std::string_view fracPart = point == std::string_view::npos ? std::string_view() : num.substr(point + 1);
    bool seenZero = false;
    // Every placeholder from the first '0' on is required: "#,##0" gives minInt 1 and "00#" gives
    // 3. Any ',' in the integer part turns on grouping.
    for (char c : intPart) {
        if (c == '0')
            seenZero = true;
        if (c == ',')
            sec.thousands = true;
        if ((c == '0' || c == '#') && seenZero)
            ++sec.minInt;
        if (c == '0' || c == '#')
            sec.hasNumber = true;
    }
    int pos = 0;
    // maxFrac counts the decimal placeholders and minFrac is the position of the last '0': ".0#0#"
    // gives maxFrac 4 and minFrac 3.
    for (char c : fracPart) {
        if (c == '0' || c == '#') {
            ++pos;
            sec.hasNumber = true;
            if (c == '0')
                sec.minFrac = pos;
        }
    }
    sec.maxFrac = pos;
    if (point != std::string_view::npos)
        sec.hasNumber = true;
    return sec;
}

std::string FormatSection(const Section &sec, const Decimal &d) {
    // Without placeholders the whole section is in prefix and the value is not shown.
    if (!sec.hasNumber)
        return sec.prefix;
    std::string intText = d.intDigits;
    if (static_cast<int>(intText.size()) < sec.minInt)
        intText.insert(0, static_cast<size_t>(sec.minInt) - intText.size(), '0');
    // A comma goes before each digit that has a multiple of three digits to its right; lead is the
    // length of the first group, so 1234567 (lead 1) becomes 1,234,567 and 123456 (lead 0) becomes
    // 123,456.
    if (sec.thousands && intText.size() > 3) {
        std::string grouped;
        size_t lead = intText.size() % 3;
        for (size_t i = 0; i < intText.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0 && i >= lead)
                grouped += ',';
            grouped += intText[i];
        }
        intText = grouped;
    }
    std::string frac = d.fracDigits;
    // Trailing zeros beyond minFrac are dropped, and the point goes with an empty fraction: "0.##"
    // turns 2.00 into 2 and 1.50 into 1.5.
    while (static_cast<int>(frac.size()) > sec.minFrac && frac.back() == '0')
        frac.pop_back();
    std::string r = sec.prefix + intText;
    if (!frac.empty())
        r += "." + frac;
    return r + sec.suffix;
}

const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char *const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

std::string Pad(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasAmPm(std::string_view pattern) {
    return FindText(pattern, "am/pm") != std::string_view::npos ||
           FindText(pattern, "a/p") != std::string_view::npos ||
           FindText(pattern, "ampm") != std::string_view::npos;
}

// Leading unsigned number of s from pos; false when there is none.
bool ReadNumber(std::string_view s, size_t &pos, int &out, size_t maxDigits = 9) {
    size_t start = pos;
    long long v = 0;
    while (pos < s.size() && pos - start < maxDigits && s[pos] >= '0' && s[pos] <= '9')
        v = v * 10 + (s[pos++] - '0');
    out = static_cast<int>(v);
    return pos > start;
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value) {
    std::vector<std::string> sections = SplitSections(pattern);
    bool negative = value < 0;
    // An empty second section counts as none. The negative section gets only the magnitude, so any
    // sign must come from its literals: "0.00;(0.00)" gives (1.50) for -1.5.
    bool useNegSection = negative && sections.size() > 1 && !sections[1].empty();
    Section sec = ParseSection(useNegSection ? sections[1] : sections[0]);
    // Rounding uses the chosen section's decimals, so the zero test sees the value as it would
    // print.
    Decimal d = RoundDecimal(value, sec.maxFrac);
    if (d.IsZero()) {
        if (sections.size() > 2 && !sections[2].empty()) {
            Section zero = ParseSection(sections[2]);
            return FormatSection(zero, RoundDecimal(0, zero.maxFrac));
        }
        // A negative value that rounds to zero prints without the minus: -0.001 with "0.00" gives
        // 0.00.
        if (negative && !useNegSection)
            return FormatSection(sec, d);
    }
    std::string r = FormatSection(sec, d);
    return negative && !useNegSection ? "-" + r : r;
}

std::string FormatDateTime(std::string_view pattern, DateTime dt) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
    // Any AM/PM marker anywhere in the pattern switches every h to the 12-hour clock.
    const bool twelveHour = HasAmPm(pattern);
    std::string out;
    // Set only by h and cleared by the other letter cases; literals and the a case leave it as it
    // is, so in "hh:mm" the mm still means minutes.
    bool lastWasHour = false;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = Lower(c);
        // Quoted text is copied without its quotes; an unclosed quote runs to the end.
        if (c == '"' || c == '\'') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A run counts the same letter in a row, ignoring case, and picks the form: for m, 1 is
        // the number, 2 is padded, 3 is the short name, and 4 or more is the long name.
        size_t run = 1;
        while (i + run < pattern.size() && Lower(pattern[i + run]) == lc)
            ++run;
        switch (lc) {
        case 'y':
            out += run <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour) {
                out += run == 1 ? std::to_string(minute) : Pad(minute, 2);
            } else if (run == 1) {
                out += std::to_string(month);
            } else if (run == 2) {
                out += Pad(month, 2);
            } else {
                out += run == 3 ? kShortMonths[month - 1] : kLongMonths[month - 1];
            }
            lastWasHour = false;
            break;
        case 'd':
            // DayOfWeek is used as 1 for Sunday through 7 for Saturday to index the arrays; five
            // or more d print the whole short date.
            if (run <= 2)
                out += run == 1 ? std::to_string(day) : Pad(day, 2);
            else if (run == 3)
                out += kShortDays[DayOfWeek(dt) - 1];
            else if (run == 4)
                out += kLongDays[DayOfWeek(dt) - 1];
            else
                out += FormatDateTime("m/d/yyyy", dt);
            lastWasHour = false;
            break;
        case 'h': {
            int h = hour;
            // On the 12-hour clock, 0 and 12 show as 12 and 13 shows as 1.
            if (twelveHour) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? std::to_string(h) : Pad(h, 2);
            lastWasHour = true;
            break;
        }
        case 'n':
            out += run == 1 ? std::to_string(minute) : Pad(minute, 2);
            lastWasHour = false;
            break;
        case 's':
            out += run == 1 ? std::to_string(second) : Pad(second, 2);
            lastWasHour = false;
            break;
        case 'z':
            out += run < 3 ? std::to_string(msec) : Pad(msec, 3);
            lastWasHour = false;
            break;
        case 't':
            // The inner patterns hold AM/PM, so t always gives the 12-hour clock.
            out += FormatDateTime(run == 1 ? "h:nn AM/PM" : "h:nn:ss AM/PM", dt);
            lastWasHour = false;
            break;
        case 'a': {
            std::string_view rest = pattern.substr(i);
            bool pm = hour >= 12;
            // run is reset to the marker's length so that i skips the whole marker and not only
            // the run of a. "AM/PM" with a capital A gives "PM", and "ampm" is always upper case.
            if (StartsWithText(rest, "am/pm")) {
                std::string text = pm ? "pm" : "am";
                if (c == 'A')
                    text = UpperCase(text);
                out += text;
                run = 5;
            } else if (StartsWithText(rest, "a/p")) {
                out += c == 'A' ? (pm ? "P" : "A") : (pm ? "p" : "a");
                run = 3;
            } else if (StartsWithText(rest, "ampm")) {
                out += pm ? "PM" : "AM";
                run = 4;
            } else {
                out.append(run, c);
            }
            break;
        }
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

std::string FormatDaysTime(long long seconds) {
    // Division truncates toward zero and the remainder is made positive, so -90061 gives "-1 days,
    // 01:01:01".
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0)
        rest = -rest;
    return std::to_string(days) + " days, " + Pad(rest / 3600, 2) + ":" + Pad(rest / 60 % 60, 2) + ":" +
           Pad(rest % 60, 2);
}

std::string FormatHoursText(int mode, double hours) {
    // Mode 0 gives whole hours, mode 1 gives h:mm, and modes 2 and 3 give h:mm:ss; any other mode
    // gives an empty string.
    if (mode < 0 || mode > 3)
        return {};
    if (mode == 0)
        hours = static_cast<double>(Round(hours));
    long long h = Trunc(hours);
    const double minutes = Frac(hours) * 60;
    long long m = Trunc(minutes);
    // Seconds are rounded from what is left of the minute. Example 1.5: h is 1, minutes is 30, m
    // is 30 and s is 0, so mode 1 gives 1:30.
    long long s = Round((minutes - static_cast<double>(m)) * 60);
    // A fraction a hair below a whole minute rounds to 60 seconds; that is the next minute.
    if (s >= 60) {
        s -= 60;
        ++m;
    }
    // Example 1.9999999: m is 59 and s rounds to 60, which carries into m, making 60, which then
    // carries into h, giving 2:00:00.
    if (m >= 60) {
        m -= 60;
        ++h;
    }
    if (mode == 0)
        return std::to_string(h);
    std::string text = std::to_string(h) + ":" + Pad(m, 2);
    return mode == 1 ? text : text + ":" + Pad(s, 2);
}

std::string ShortDateText(DateTime dt) {
    return FormatDateTime("m/d/yyyy", dt);
}
std::string ShortTimeText(DateTime dt) {
    return FormatDateTime("h:nn AM/PM", dt);
}
std::string LogStampText(DateTime dt) {
    // mm comes before any h here, so it prints the month.
    return FormatDateTime("mm/dd hh:nn:ss.zzz", dt);
}

// The tick asks for this every second: written directly, as FormatFloat("00000", serial) would.
std::string DaySerialText(int serial) {
    char digits[16];
    // Negating in unsigned keeps INT_MIN in range, and 16 chars hold its 10 digits.
    const unsigned magnitude =
        serial < 0 ? 0u - static_cast<unsigned>(serial) : static_cast<unsigned>(serial);
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, magnitude);
    const size_t length = static_cast<size_t>(end - digits);
    std::string text;
    text.reserve(length + 6);
    if (serial < 0)
        text += '-';
    // Pads to five digits after the sign: -42 gives -00042, and 123456 stays as it is.
    text.append(length < 5 ? 5 - length : 0, '0');
    text.append(digits, length);
    return text;
}

std::string DayFractionText(double fraction) {
    // ".0000" has no integer placeholder, so 0.25 gives .2500; 0.99996 rounds to 1.0000, which is
    // replaced by .9999.
    std::string s = FormatFloat(".0000", fraction);
    return s == "1.0000" ? ".9999" : s;
}

std::optional<DateTime> ParseShortDate(std::string_view s) {
    std::string t = Trim(s);
    size_t pos = 0;
    int month, day, year;
    // ReadNumber stops at the digit limit, so month and day take one or two digits, the year takes
    // one to four, and nothing may follow the year.
    if (!ReadNumber(t, pos, month, 2) || pos >= t.size() || t[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(t, pos, day, 2) || pos >= t.size() || t[pos++] != '/')
        return std::nullopt;
    size_t yearStart = pos;
    if (!ReadNumber(t, pos, year, 4) || pos != t.size())
        return std::nullopt;
    // A year of one or two digits gets a century, with below 50 meaning the 2000s: 3/7/49 is 2049
    // and 3/7/50 is 1950, while a four-digit 0049 stays year 49.
    if (pos - yearStart <= 2)
        year += year < 50 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return EncodeDate(year, month, day);
}

std::optional<DateTime> ParseShortTime(std::string_view s) {
    std::string t = Trim(s);
    size_t pos = 0;
    int hour, minute, second = 0;
    if (!ReadNumber(t, pos, hour, 2) || pos >= t.size() || t[pos++] != ':')
        return std::nullopt;
    if (!ReadNumber(t, pos, minute, 2))
        return std::nullopt;
    if (pos < t.size() && t[pos] == ':') {
        ++pos;
        if (!ReadNumber(t, pos, second, 2))
            return std::nullopt;
    }
    // The suffix is trimmed, so both 9:05 PM and 9:05PM are read.
    std::string rest = Trim(std::string_view(t).substr(pos));
    if (!rest.empty()) {
        bool pm = SameText(rest, "PM");
        if (!pm && !SameText(rest, "AM"))
            return std::nullopt;
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return EncodeTime(hour, minute, second, 0);
}

std::optional<DateTime> ParseShortDateTime(std::string_view s) {
    std::string t = Trim(s);
    // Splits at the first blank only, so the time part may keep its own blank before AM/PM.
    size_t blank = t.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    auto date = ParseShortDate(std::string_view(t).substr(0, blank));
    auto time = ParseShortTime(std::string_view(t).substr(blank + 1));
    if (!date || !time)
        return std::nullopt;
    return *date + *time;
}

std::optional<double> ParseFloat(std::string_view s) {
    std::string t = Trim(s);
    std::string_view v = t;
    // from_chars takes no leading '+', so one is removed here.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return std::nullopt;
    double out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole text must be used. Out-of-range values fail with an error code, and inf or nan,
    // which from_chars reads, are refused.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

} // namespace wd
