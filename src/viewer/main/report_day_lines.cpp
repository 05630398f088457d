/*
 * Turns session log lines into report lines for a day range, and folds them into one entry per day
 * for the reports page. SessionReportLines narrows what SessionItems returns to days up to
 * lastDay. ReportSessionDaysOf takes those lines with the page's user checks and clears the day of
 * lines whose user is unchecked. It then copies each day's first included line as that day's entry
 * and appends the spans of the day's other lines to it.
 */
#include "viewer/main/report_day_lines.h"

#include "platform/string_list.h"
#include "viewer/main/history_logic.h"

#include <algorithm>
#include <unordered_map>

namespace wd {

std::vector<THistory> SessionReportLines(const StringList &sessionLines, int firstDay, int lastDay) {
    std::vector<THistory> lines = SessionItems(sessionLines, firstDay, lastDay);
    // Drops every line whose day cannot be read or lies after lastDay, whatever SessionItems
    // returned; with lastDay 40, a line of day 41 goes.
    std::erase_if(lines, [lastDay](const THistory &h) {
        const std::optional<int> day = HistoryDay(h);
        return !day || *day > lastDay;
    });
    return lines;
}

std::vector<THistory> ReportSessionDaysOf(std::vector<THistory> lines, bool allUsersChecked,
                                          const std::vector<UserCheck> &users) {
    const auto carries = [&users](const std::string &name, bool checked) {
        return std::any_of(users.begin(), users.end(),
                           [&](const UserCheck &u) { return u.checked == checked && u.name == name; });
    };
    // With all users checked no day is cleared, and every line counts as included.
    if (!allUsersChecked)
        for (THistory &h : lines)
            if (carries(h.User, false))
                h.DayNo.clear();
    // Entry 0 exists from the start, so even a result with no included line has size 1.
    std::vector<THistory> days(1);
    const bool anyIncluded = std::any_of(lines.begin(), lines.end(), [&](const THistory &h) {
        return allUsersChecked || carries(h.User, true);
    });
    if (!anyIncluded)
        return days;
    // One entry per day, in the order the days' first included lines come; the other lines of a
    // day add their spans to it (cleared days to the placeholder).
    std::unordered_map<std::string, size_t> entryOfDay{{std::string(), 0}};
    for (THistory &h : lines) {
        // Skips lines with no day (cleared ones too), lines of users not checked, and days that
        // already have an entry. For example, u1 on day 5, u2 (unchecked) on day 5 and u1 on day 6
        // give entries placeholder, day 5, day 6.
        if (h.DayNo.empty() || !(allUsersChecked || carries(h.User, true)) || entryOfDay.count(h.DayNo))
            continue;
        entryOfDay.emplace(h.DayNo, days.size());
        h.Merged = true;
        days.push_back(h);
    }
    // Second pass: a cleared line maps to the empty key and so feeds entry 0, and any other line
    // whose day has an entry adds its Segments there. In the example above, u2's spans go to the
    // placeholder.
    for (THistory &h : lines) {
        if (h.Merged)
            continue;
        const auto entry = entryOfDay.find(h.DayNo);
        if (entry == entryOfDay.end())
            continue;
        h.Merged = true;
        std::vector<std::string> &segs = days[entry->second].Segments;
        segs.insert(segs.end(), h.Segments.begin(), h.Segments.end());
    }
    return days;
}

} // namespace wd
