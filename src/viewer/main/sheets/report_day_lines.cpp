#include "viewer/main/sheets/report_day_lines.h"

#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "viewer/main/documents/history_logic.h"

#include <unordered_map>

namespace wd {

std::vector<THistory> SessionReportLines(const StringList &sessionLines, int firstDay, int lastDay) {
    std::vector<THistory> lines = SessionItems(sessionLines, firstDay, lastDay);
    std::erase_if(lines, [lastDay](const THistory &h) {
        const std::optional<int> day = HistoryDay(h);
        return !day || *day > lastDay;
    });
    return lines;
}

std::vector<THistory> ReportSessionDaysOf(std::vector<THistory> lines, const std::vector<TUsers> &table,
                                          const UserSelection &selection) {
    std::vector<bool> included(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        included[i] = UserSelected(table, selection, lines[i].User);
        // A user the selection does not take adds to no day, whether listed or not.
        if (!included[i])
            lines[i].DayNo.clear();
        // Each user's second once: spans of one user's sessions on two displays overlap.
        std::vector<std::string> united;
        for (const auto &[start, end] : UnitedSpans(lines[i].Segments))
            united.push_back("(" + DayFractionText(start) + "-" + DayFractionText(end) + ")");
        lines[i].Segments = std::move(united);
    }
    std::vector<THistory> days(1);
    // One entry per day, in the order the days' first selected lines come; the other lines of a
    // day add their spans to it (cleared days to the placeholder).
    std::unordered_map<std::string, size_t> entryOfDay;
    for (size_t i = 0; i < lines.size(); ++i) {
        THistory &h = lines[i];
        if (!included[i] || h.DayNo.empty() || entryOfDay.count(h.DayNo))
            continue;
        entryOfDay.emplace(h.DayNo, days.size());
        h.Merged = true;
        days.push_back(h);
    }
    if (days.size() == 1)
        return days;
    entryOfDay.emplace(std::string(), 0);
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
