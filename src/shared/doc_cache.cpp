#include "shared/doc_cache.h"

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <optional>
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

std::string NewIntervalText(DateTime now) {
    std::string fraction = DayFractionText(Frac(now));
    return NoFullDay(DaySerialText(DaySerial(now)) + "(" + fraction + "-" + fraction + ")|");
}

void SetDocPathFields(std::string_view path, TDocData &doc) {
    doc.Folder = ExtractFilePath(path);
    doc.FileName = ExtractFileName(path);
    doc.FullPath = std::string(path);
}

bool ReadUserTotals(std::string_view line, TUserData &user) {
    size_t key = line.find("02?");
    size_t eq = key == std::string_view::npos ? key : line.find('=', key);
    size_t bar = eq == std::string_view::npos ? eq : line.find('|', eq);
    size_t stars = bar == std::string_view::npos ? bar : line.find("***", bar);
    if (eq != std::string_view::npos)
        user.Name = std::string(line.substr(key + 3, eq - key - 3));
    bool ok = stars != std::string_view::npos &&
              TryStrToInt32(line.substr(eq + 1, bar - eq - 1), user.EditSeconds) &&
              TryStrToInt32(line.substr(bar + 1, stars - bar - 1), user.ElapsedSeconds);
    if (!ok) {
        user.EditSeconds = 0;
        user.ElapsedSeconds = 0;
    }
    return ok;
}

bool ParseUserTotalsLine(std::string_view line, TUserData &user, DocCache &cache,
                         std::string_view currentUser) {
    bool ok = ReadUserTotals(line, user);
    if (user.Name == currentUser) {
        cache.CurrentUserEditSeconds = user.EditSeconds;
        cache.CurrentUserElapsedSeconds = user.ElapsedSeconds;
    }
    return ok;
}

int FindDocNameInArray(DocCache &cache, std::string_view path) {
    cache.CurrentDocIndex = -1;
    if (path.empty())
        return -1;
    int i = cache.PathIndex.Find(cache.AllDocsArray, path);
    if (i >= 0) {
        cache.CurrentDoc = cache.AllDocsArray[static_cast<size_t>(i)].Doc;
        cache.DocXData.Doc = cache.CurrentDoc;
        cache.CurrentDocIndex = i;
    }
    return i;
}

int FindDocIndex(const DocCache &cache, std::string_view path) {
    return path.empty() ? -1 : cache.PathIndex.Find(cache.AllDocsArray, path);
}

bool SetEntryDoc(DocCache &cache, int index, const TDocData &doc) {
    if (index < 0 || static_cast<size_t>(index) >= cache.AllDocsArray.size())
        return false;
    cache.AllDocsArray[static_cast<size_t>(index)].Doc = doc;
    cache.PathIndex.Changed(cache.AllDocsArray, static_cast<size_t>(index));
    return true;
}

void ClearDocCache(DocCache &cache) {
    cache.AllDocsArray.clear();
    cache.PathIndex = DocPathIndex();
    cache.CurrentDocIndex = -1;
    cache.CurrentUserIndex = -1;
    cache.DocXData.Users.clear();
}

int StoreDocEntry(DocCache &cache, const TDocData &doc, const std::vector<TUserData> &users,
                  const std::vector<std::string> &dayLines) {
    if (doc.Folder.empty() || doc.FileName.empty()) {
        cache.CurrentDocIndex = -1;
        return -1;
    }
    auto sameTitles = [&doc](const TDocAndUsers &e) {
        return e.Doc.ChildTitle == doc.ChildTitle && e.Doc.ParentTitle == doc.ParentTitle;
    };
    int index = FindDocNameInArray(cache, doc.FullPath);
    if (index >= 0 && !sameTitles(cache.AllDocsArray[static_cast<size_t>(index)])) {
        // The first entry of the path shows it in other windows; a later one may be this one.
        index = -1;
        for (int i : cache.PathIndex.FindAll(cache.AllDocsArray, doc.FullPath))
            if (index < 0 && sameTitles(cache.AllDocsArray[static_cast<size_t>(i)]))
                index = cache.CurrentDocIndex = i;
    }
    if (index < 0) {
        cache.AllDocsArray.emplace_back();
        cache.AllDocsArray.back().Doc = doc;
        cache.PathIndex.Appended(cache.AllDocsArray);
        index = static_cast<int>(cache.AllDocsArray.size()) - 1;
        cache.CurrentDocIndex = index;
    }
    TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    entry.Doc = doc; // same path ignoring case: the index stays as it is
    entry.Users = users;
    if (entry.EditSeconds == 0 && entry.ElapsedSeconds == 0) {
        for (const TUserData &u : users) {
            entry.EditSeconds += u.EditSeconds;
            entry.ElapsedSeconds += u.ElapsedSeconds;
        }
    }
    entry.DayLines = dayLines;
    return index;
}

int FindOrAddUser(DocCache &cache, const TUserData &user, std::string_view currentUser) {
    std::vector<TUserData> &users = cache.DocXData.Users;
    for (size_t i = 0; i < users.size(); ++i) {
        if (SameText(users[i].Name, user.Name)) {
            cache.CurrentUserIndex = static_cast<int>(i);
            return cache.CurrentUserIndex;
        }
    }
    users.push_back(user);
    int index = static_cast<int>(users.size()) - 1;
    if (user.Name == currentUser)
        cache.CurrentUserIndex = index;
    return index;
}

void RemoveDocEntry(DocCache &cache, int index) {
    cache.DocXData.Users.clear();
    cache.CurrentDocIndex = -1;
    cache.CurrentUserIndex = -1;
    auto &docs = cache.AllDocsArray;
    if (!docs.empty() && index >= 0 && static_cast<size_t>(index) < docs.size()) {
        cache.PathIndex.RemovingMovesLast(docs, static_cast<size_t>(index));
        if (static_cast<size_t>(index) != docs.size() - 1)
            docs[static_cast<size_t>(index)] = std::move(docs.back());
        docs.pop_back();
    }
    cache.CurrentTodaySpans.clear();
    cache.CurrentUserData.TodaySpans.clear();
}

int FindUserInDoc(DocCache &cache, int entryIndex, std::string_view name) {
    cache.CurrentUserIndex = -1;
    if (entryIndex < 0 || static_cast<size_t>(entryIndex) >= cache.AllDocsArray.size())
        return -1;
    const auto &users = cache.AllDocsArray[static_cast<size_t>(entryIndex)].Users;
    for (size_t i = 0; i < users.size(); ++i) {
        if (SameText(users[i].Name, name)) {
            cache.CurrentUserData = users[i];
            cache.CurrentUserIndex = static_cast<int>(i);
            return cache.CurrentUserIndex;
        }
    }
    return -1;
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
    // Gaps within latency (an overlap always is).
    JoinPass(spans, [latency](const SpanTimes &prev, const SpanTimes &cur) {
        return cur.start > 0 && WithinLatency(cur.start - prev.end, latency);
    });
    // Overlaps.
    JoinPass(spans, [](const SpanTimes &prev, const SpanTimes &cur) {
        return cur.start > 0 && cur.start < prev.end;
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

} // namespace wd
