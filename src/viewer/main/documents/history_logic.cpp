/*
 * Pure computations behind the history view: five-digit day numbers, "(start-end)" span text, the
 * hour grid and its bars, merged spans, user tabs, access columns, and session items read from or
 * generated as lines. HourGridColumns produces the HourColumns that HourHeaderText, BarGeometry
 * and HistoryBars all read, so the header, the bar positions and the midnight carry follow the
 * same first hour and midnight flag. Times are fractions of a day and days are day numbers. Only
 * IsUserActive and BuildUserTabs read the context.
 */
#include "viewer/main/documents/history_logic.h"

#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"

#include <algorithm>
#include <cmath>

namespace wd {

namespace {
std::optional<int> DayNumber(const std::string &dayNo) {
    // Exactly five ASCII digits, so stoi cannot fail or overflow: "45000" gives 45000, "4500" or
    // "4500a" nothing.
    if (dayNo.size() != 5 ||
        !std::all_of(dayNo.begin(), dayNo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(dayNo);
}

std::optional<double> Fraction(std::string_view text) {
    std::optional<double> v = ParseFloat(text);
    // Both ends of [0, 1] are allowed.
    if (!v || *v < 0 || *v > 1)
        return std::nullopt;
    return v;
}
} // namespace

HourColumns HourGridColumns(double dayStart, double dayEnd) {
    HourColumns h;
    const double start = Frac(dayStart), end = Frac(dayEnd);
    // An end at or before the start means the day runs past midnight; equal ends give a full
    // 24-hour span.
    h.passesMidnight = end <= start;
    // Example: 22:00 to 06:00 (0.9167 and 0.25) gives span 0.3333, so 8 hours and 9 columns, the
    // first being the day column.
    const double span = h.passesMidnight ? end + 1 - start : end - start;
    h.hours = std::max(1, static_cast<int>(Round(span * 24)));
    h.columns = (h.hours < 25 ? h.hours : h.hours - 24) + 1;
    // The small epsilon keeps a start stored just under a whole hour, such as 9/24, from flooring
    // to the hour before.
    h.firstHour = std::floor(start * 24 + 1e-9) / 24;
    return h;
}

std::string HourHeaderText(const HourColumns &h, int column) {
    // Column 1 shows firstHour and each further column one hour later, wrapped by Frac: firstHour
    // 22/24, column 3 gives "12:00 AM".
    return FormatDateTime("h:00 AM/PM", Frac(h.firstHour + (column - 1) / 24.0));
}

int HourColumnWidth(int clientWidth, int columns) {
    // The day column keeps kDayColumnWidth and the rest is shared by the columns - 1 hour columns,
    // at least 1 pixel each.
    return columns > 1 ? std::max(1, (clientWidth - kDayColumnWidth) / (columns - 1)) : 1;
}

std::vector<int> CalendarDays(int firstDay, int lastDay) {
    std::vector<int> days;
    // Empty when firstDay is past lastDay; never longer than kMaxCalendarDays.
    for (int d = firstDay; d <= lastDay && static_cast<int>(days.size()) < kMaxCalendarDays; ++d)
        days.push_back(d);
    return days;
}

BarPixels BarGeometry(const HourColumns &h, int columnWidth, double start, double end, int shiftLeft) {
    BarPixels b;
    if (end - start <= 0)
        return b;
    // The last column's edge and hour, as the grid measures every bar from there.
    const int last = h.columns - 1;
    const int edge = kDayColumnWidth + (last - 1) * columnWidth;
    const double tLast = h.firstHour + (last - 1) / 24.0;
    // Offsets are taken from the last hour column, so earlier times are negative: with columnWidth
    // 40, a start one hour before tLast gives x0 = -40. The left edge is truncated and the right
    // rounded, and a bar is never narrower than 1 pixel.
    int x0 = static_cast<int>(Trunc((start - tLast) * 24 * columnWidth)) - shiftLeft;
    int x1 = static_cast<int>(Round((end - tLast) * 24 * columnWidth)) - shiftLeft;
    if (x1 - x0 < 1)
        x1 = x0 + 1;
    // The left edge is clamped to the day column; a bar ending at or before it is not shown.
    b.left = std::max(kDayColumnWidth, edge + x0);
    b.right = edge + x1;
    b.shown = b.right > kDayColumnWidth;
    return b;
}

std::optional<int> HistoryDay(const THistory &item) {
    return DayNumber(item.DayNo);
}

std::optional<std::pair<double, double>> SpanTimes(const std::string &span) {
    // The text must hold "(" at 0 and "-" at 6 with five-character fractions at 1 and 7, as in
    // "(.3330-.5000)"; the closing bracket is not checked.
    if (span.size() < 12 || span[0] != '(' || span[6] != '-')
        return std::nullopt;
    const std::optional<double> s = Fraction(std::string_view(span).substr(1, 5));
    const std::optional<double> e = Fraction(std::string_view(span).substr(7, 5));
    if (!s || !e)
        return std::nullopt;
    return std::make_pair(*s, *e);
}

std::vector<std::pair<double, double>> UnitedSpans(const std::vector<std::string> &segments) {
    std::vector<std::pair<double, double>> spans;
    for (const std::string &seg : segments)
        if (const std::optional<std::pair<double, double>> t = SpanTimes(seg); t && t->second > t->first)
            spans.push_back(*t);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> united;
    for (const auto &span : spans) {
        // Spans sorted by start merge only when the next starts strictly before the current end:
        // (.3,.5), (.4,.6), (.6,.7) give (.3,.6) and (.6,.7).
        if (!united.empty() && span.first < united.back().second)
            united.back().second = std::max(united.back().second, span.second);
        else
            united.push_back(span);
    }
    return united;
}

double CoveredDayPart(const std::vector<std::string> &segments) {
    double covered = 0;
    // Summing the merged spans counts overlaps once; the example above covers 0.4.
    for (const auto &[start, end] : UnitedSpans(segments))
        covered += end - start;
    return covered;
}

std::vector<BarSpan> HistoryBars(const std::vector<THistory> &items, const HourColumns &h,
                                 const std::vector<int> &days, const UserFilter &filter) {
    std::vector<BarSpan> bars;
    if (days.empty())
        return bars;
    for (const THistory &item : items) {
        const std::optional<int> day = DayNumber(item.DayNo);
        if (!day || item.Segments.empty())
            continue;
        const std::optional<uint32_t> color = filter(item.User);
        if (!color)
            continue;
        for (const std::string &seg : item.Segments) {
            const std::optional<std::pair<double, double>> t = SpanTimes(seg);
            if (!t)
                continue;
            if (*day >= days.front() && *day <= days.back())
                bars.push_back({*day - days.front(), t->first, t->second, *color});
            // After midnight the grid goes on in the previous day's row, up to its last hour.
            const int prev = *day - 1;
            // Example: grid 22:00 to 06:00, firstHour 0.9167, 8 hours, so it ends at 1.25; a
            // segment at 02:00 on day d becomes 1.0833, below 1.25, and is also drawn in row d -
            // 1.
            if (h.passesMidnight && t->first + 1 < h.firstHour + h.hours / 24.0 && prev >= days.front() &&
                prev <= days.back())
                bars.push_back({prev - days.front(), t->first + 1, t->second + 1, *color});
        }
    }
    return bars;
}

bool IsUserActive(const ViewerContext &ctx, const std::string &name) {
    // The first exact, case-sensitive name match decides; an unknown name is not active.
    for (const TUsers &u : ctx.UserTable)
        if (u.Name == name)
            return u.Status == "Active";
    return false;
}

UserTabs BuildUserTabs(const ViewerContext &ctx, const std::vector<std::string> &names) {
    UserTabs t;
    // One name gets its own single tab and no "All Users"; otherwise active users follow "All
    // Users", inactive ones only raise someInactive, and any other status is left out.
    if (names.size() == 1) {
        t.tabs = {names[0]};
        return t;
    }
    t.tabs = {"All Users"};
    for (const std::string &n : names) {
        const std::string status = FindUserStatusInArray(ctx, n);
        if (status == "Active")
            t.tabs.push_back(n);
        else if (status == "Inactive")
            t.someInactive = true;
    }
    return t;
}

int SelectedTab(int saved, int tabCount) {
    // An out-of-range saved tab falls back to the first one.
    return saved >= 0 && saved < tabCount ? saved : 0;
}

bool TabShowsUser(int tabIndex, const std::string &tabText, const std::string &user) {
    return tabIndex == 0 || tabText == user;
}

AccessColumns UserAccess(const std::vector<THistory> &items, const std::string &user) {
    AccessColumns a;
    int first = 0, last = 0;
    const THistory *lastItem = nullptr;
    for (const THistory &item : items) {
        const std::optional<int> day = DayNumber(item.DayNo);
        if (item.User != user || item.Segments.empty() || !day)
            continue;
        if (!lastItem || *day < first)
            first = *day;
        // The >= lets a later item on the same latest day win, and the time shown is the end of
        // that item's last segment.
        if (!lastItem || *day >= last) {
            last = *day;
            lastItem = &item;
        }
    }
    if (!lastItem)
        return a;
    a.first = ShortDateText(first);
    a.last = ShortDateText(last);
    a.lastDay = last;
    if (const std::optional<std::pair<double, double>> t = SpanTimes(lastItem->Segments.back()))
        a.time = FormatDateTime("hh:nn AM/PM", t->second);
    return a;
}

std::string LastAccessSuffix(const std::vector<AccessColumns> &rows) {
    // Rows without any access keep lastDay 0, and no access at all gives an empty suffix.
    int latest = 0;
    for (const AccessColumns &r : rows)
        latest = std::max(latest, r.lastDay);
    return latest > 0 ? " on " + ShortDateText(latest) : std::string();
}

std::vector<THistory> DocumentHistory(const StringList &docLines, const std::string &docPath,
                                      const std::string &linePrefix, int latency) {
    std::vector<THistory> items;
    const std::string marker = linePrefix + "03?";
    for (const std::string &line : docLines.Lines()) {
        // The marker may appear anywhere in the line, not only at its start.
        if (line.find(marker) == std::string::npos)
            continue;
        THistory h;
        DeConstructHistoryCDS(docPath, line, h, latency);
        items.push_back(std::move(h));
    }
    return items;
}

std::vector<std::string> HistoryUsers(const std::vector<THistory> &items) {
    StringList names(true);
    for (const THistory &h : items)
        names.Add(h.User);
    return names.Lines();
}

std::vector<THistory> SessionItems(const StringList &lines, int firstDay, int lastDay) {
    std::vector<THistory> items;
    for (const std::string &line : lines.Lines()) {
        const size_t eq = line.find('=');
        // The five characters before '=' are the day number, as in "Sample User145000=(...)".
        if (eq == std::string::npos || eq < 5)
            continue;
        const std::optional<int> day = DayNumber(line.substr(eq - 5, 5));
        // One day past lastDay is kept because, past midnight, HistoryBars draws a day's segments
        // also in the previous day's row.
        if (!day || *day < firstDay || *day > lastDay + 1)
            continue;
        THistory h;
        DeConstructHistoryCDS("", line, h, 0);
        items.push_back(std::move(h));
    }
    return items;
}

std::vector<std::string> SampleSessionLines(int firstDay, int lastDay, const std::string &currentUser,
                                            const std::function<double()> &random) {
    std::vector<std::string> lines;
    const auto time = [&random](double base, double sign) {
        // Each time moves inward from its base by up to 0.9999/100 and is written with five
        // characters, as SpanTimes reads it: random 0.5 gives ".3380" from 0.333 and ".4950" from
        // 0.5.
        return FormatFloat(".0000", base + sign * std::clamp(random(), 0.0, 0.9999) / 100);
    };
    // Only the days strictly inside the range get samples, each for three users with a morning and
    // an afternoon span.
    for (int d = firstDay + 1; d <= lastDay - 1; ++d) {
        for (const std::string &user :
             {currentUser, std::string("Sample User1"), std::string("Sample User2")}) {
            const std::string s1 = time(0.333, 1), e1 = time(0.5, -1);
            const std::string s2 = time(0.5416, 1), e2 = time(0.7083, -1);
            // The day number is appended straight to the name, where SessionItems reads it back
            // before '='.
            lines.push_back(user + std::to_string(d) + "=(" + s1 + "-" + e1 + ")|(" + s2 + "-" + e2 + ")|");
        }
    }
    return lines;
}

bool HistoryOlderThanFile(const std::vector<THistory> &items, DateTime fileCreated) {
    // No items or no creation date gives false.
    if (items.empty() || fileCreated <= 0)
        return false;
    const std::optional<int> day = DayNumber(items.front().DayNo);
    // Only the first item's day is compared, against the whole-day part of the creation date.
    return day && *day < Trunc(fileCreated);
}

} // namespace wd
