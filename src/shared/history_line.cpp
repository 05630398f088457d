#include "shared/history_line.h"

#include "shared/day_spans.h"
#include "shared/doc_cache.h"

namespace wd {

namespace {

// count characters from 0-based pos, cut to what the text holds.
std::string_view Mid(std::string_view s, size_t pos, size_t count) {
    return pos >= s.size() ? std::string_view() : s.substr(pos, count);
}

bool EndsAtMidnight(std::string_view span) {
    return Mid(span, 7, 5) == ".0000";
}

} // namespace

void DeConstructHistoryCDS(const std::string &document, std::string_view line, THistory &history,
                           int latency) {
    history.Segments.clear();
    history.Document = document;
    history.User.clear();
    history.DayNo.clear();
    const size_t e = line.find('=');
    if (e == std::string_view::npos)
        return;
    const size_t q = line.find('?');
    // The user lies between "?" (or the line start) and the five-digit day before "=".
    const size_t userStart = q == std::string_view::npos || q > e ? 0 : q + 1;
    if (q == std::string_view::npos || q < e)
        history.User = std::string(Mid(line, userStart, e >= userStart + 5 ? e - userStart - 5 : 0));
    history.DayNo = std::string(line.substr(e >= 5 ? e - 5 : 0, e >= 5 ? 5 : e));

    std::string normalized;
    std::string_view s = line.substr(e + 1);
    if (!document.empty()) {
        normalized = NormalizeDayLine(line, latency);
        s = Mid(normalized, 5, std::string::npos);
    }
    while (s.find('|') != std::string_view::npos) {
        std::string_view span = CutNextField(s);
        // A span that ends at midnight is empty or runs backwards. One that starts there is the
        // time after midnight of work that went on from the day before: the timer's first tick of
        // the day opens it at ".0000".
        if (span.empty() || EndsAtMidnight(span))
            continue;
        auto &segs = history.Segments;
        if (segs.empty() || Mid(span, 1, 5) != Mid(segs.back(), 1, 5)) {
            segs.emplace_back(span);
        } else if (span != segs.back()) {
            // Same start: the later end replaces the earlier one.
            segs.back() = std::string(Mid(segs.back(), 0, 6)) + std::string(Mid(span, 6, 7));
        }
    }
}

} // namespace wd
