#include "shared/day_spans.h"

#include "platform/text/format.h"
#include "platform/text/text.h"

#include <algorithm>
#include <utility>

namespace wd {

namespace {

constexpr double kOneSecond = 1.157E-5; // days, as the stored spans count it

std::string NoFullDay(std::string text) {
    return ReplaceAll("1.0000", ".9999", std::move(text));
}

// One span's inner text "s.ssss-e.eeee" (11 characters), read as "0" + start and "0" + end.
struct SpanTimes {
    double start, end;
};
std::optional<SpanTimes> ReadSpan(const std::string &inner) {
    if (inner.size() < 11)
        return std::nullopt;
    auto start = ParseFloat("0" + inner.substr(0, 5));
    auto end = ParseFloat("0" + inner.substr(6, 5));
    if (!start || !end)
        return std::nullopt;
    return SpanTimes{*start, *end};
}

bool WithinLatency(double gap, int latency) {
    return latency >= gap / kOneSecond;
}

// Joins span r into span r - 1. The joined span ends at the later of the two ends, so a span
// lying inside the previous one never shortens it.
void JoinInto(std::vector<std::string> &spans, size_t r, const SpanTimes &prev, const SpanTimes &cur) {
    const std::string &endText = cur.end >= prev.end ? spans[r] : spans[r - 1];
    spans[r - 1] = spans[r - 1].substr(0, 5) + "-" + endText.substr(6, 5);
}

// One pass from the last span down to the second: span r joins span r - 1 when join says so and
// leaves the list. A joined span only changes the one below it, which the pass meets next, so the
// removals are made at the end of the pass (a long damaged line costs no quadratic time).
template <typename Join> void JoinPass(std::vector<std::string> &spans, Join join) {
    std::vector<char> removed(spans.size(), 0);
    for (size_t r = spans.size(); r-- > 1;) {
        auto prev = ReadSpan(spans[r - 1]);
        auto cur = ReadSpan(spans[r]);
        if (prev && cur && join(*prev, *cur)) {
            JoinInto(spans, r, *prev, *cur);
            removed[r] = 1;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (removed[i])
            continue;
        if (kept != i)
            spans[kept] = std::move(spans[i]);
        ++kept;
    }
    spans.resize(kept);
}

} // namespace

std::string_view CutNextField(std::string_view &rest) {
    const size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
    return field;
}

std::string NewIntervalText(DateTime now) {
    std::string fraction = DayFractionText(Frac(now));
    return NoFullDay(DaySerialText(DaySerial(now)) + "(" + fraction + "-" + fraction + ")|");
}

std::string UniteDaySpans(const std::string &a, const std::string &b) {
    if (a.size() < 5 || b.size() < 5 || a.compare(0, 5, b, 0, 5) != 0)
        return b;
    std::vector<std::pair<std::string, std::string>> spans;
    for (const std::string *text : {&a, &b})
        for (size_t p = 5; p + 14 <= text->size(); p += 14)
            if ((*text)[p] == '(' && (*text)[p + 6] == '-' && text->compare(p + 12, 2, ")|") == 0)
                spans.emplace_back(text->substr(p + 1, 5), text->substr(p + 7, 5));
    std::sort(spans.begin(), spans.end());
    std::string out = b.substr(0, 5);
    for (size_t i = 0; i < spans.size();) {
        auto [start, end] = spans[i];
        for (++i; i < spans.size() && spans[i].first <= end; ++i)
            end = std::max(end, spans[i].second);
        out += "(" + start + "-" + end + ")|";
    }
    return out;
}

double SumDaySpans(std::string_view line) {
    std::string text = NoFullDay(std::string(line));
    size_t eq = text.find('=');
    std::string_view rest = std::string_view(text).substr(eq == std::string::npos ? 0 : eq + 1);
    double sum = 0;
    for (const std::string &span : SplitFields(rest, '|')) {
        // characters 2 to 6 are the start, 8 to 12 the end
        if (span.size() < 12)
            continue;
        auto start = ParseFloat(span.substr(1, 5));
        auto end = ParseFloat(span.substr(7, 5));
        if (start && end)
            sum += *end - *start;
    }
    return sum;
}

std::string NormalizeDayLine(std::string_view line, int latency) {
    std::string text = NoFullDay(std::string(line));
    if (text.find("03?") != std::string::npos) {
        size_t eq = text.find('=');
        if (eq != std::string::npos)
            text = text.substr(eq >= 5 ? eq - 5 : 0, std::min<size_t>(eq, 5)) + text.substr(eq + 1);
    }
    if (latency == 0)
        return text;

    std::string day = text.substr(0, 5);
    std::string rest = text.size() > 5 ? text.substr(5) : std::string();
    size_t bar = rest.find('|');
    if (bar != 13)
        rest.erase(0, bar == std::string::npos ? 0 : bar + 1);
    std::vector<std::string> spans;
    for (size_t at = 0; at < rest.size() && rest.size() - at > 2; at += 14)
        spans.push_back(rest.substr(at + 1, 11));
    if (spans.empty())
        return day;

    // Empty spans, second-last down to the second.
    for (size_t i = spans.size() - 1; i-- > 1;) {
        auto t = ReadSpan(spans[i]);
        if (t && t->start == t->end)
            spans[i].clear();
    }
    // Gaps within latency (an overlap always is). A span that starts before the one it follows
    // was counted after the clock was set back: its seconds are others, never joined away.
    JoinPass(spans, [latency](const SpanTimes &prev, const SpanTimes &cur) {
        return cur.start > 0 && cur.start >= prev.start && WithinLatency(cur.start - prev.end, latency);
    });
    // Overlaps.
    JoinPass(spans, [](const SpanTimes &prev, const SpanTimes &cur) {
        return cur.start > 0 && cur.start >= prev.start && cur.start < prev.end;
    });
    // Short spans; the last two always stay.
    for (size_t r = spans.size() >= 2 ? spans.size() - 2 : 0; r >= 1; --r) {
        auto prev = ReadSpan(spans[r - 1]);
        if (prev && prev->start > 0 && WithinLatency(prev->end - prev->start, latency))
            spans[r - 1].clear();
    }

    std::string result = day;
    for (const std::string &span : spans)
        if (span.size() == 11)
            result += "(" + span + ")|";
    return result;
}

std::string SessionRecordText(std::string_view user, DateTime now, DateTime sessionStart,
                              DateTime sessionEnd) {
    std::string record(user);
    record += DaySerialText(DaySerial(now)) + "=(" + DayFractionText(Frac(sessionStart)) + "-" +
              DayFractionText(Frac(sessionEnd)) + ")|";
    return record;
}

std::optional<SessionDayLine> ParseSessionDayLine(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq < 5 || !IsDigits(line.substr(eq - 5, 5)))
        return std::nullopt;
    SessionDayLine day;
    day.User = std::string(line.substr(0, eq - 5));
    day.DayNo = static_cast<int>(StrToIntDef(line.substr(eq - 5, 5), 0));
    std::string_view rest = line.substr(eq + 1);
    while (!rest.empty()) {
        const bool barred = rest.find('|') != std::string_view::npos;
        std::string_view span = CutNextField(rest);
        if (!span.empty())
            day.Spans.push_back(std::string(span) + (barred ? "|" : ""));
    }
    return day;
}

std::optional<std::string> MergeSessionSpan(std::string_view dayLine, std::string_view record) {
    size_t eq = record.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    auto spans = ParseSessionDayLine(std::string("00000=") + std::string(record.substr(eq + 1)));
    std::string merged(dayLine);
    size_t valueStart = merged.find('=');
    if (valueStart == std::string::npos || !spans)
        return std::nullopt;
    bool changed = false;
    for (const auto &span : spans->Spans) {
        if (merged.find(span, valueStart + 1) != std::string::npos)
            continue;
        merged += span;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return merged;
}

} // namespace wd
