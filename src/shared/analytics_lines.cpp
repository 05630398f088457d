#include "shared/analytics_lines.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/record_file.h"

#include <cstdio>

namespace wd {

namespace {

std::optional<int32_t> ParseInt32(std::string_view s) {
    int32_t v = 0;
    return TryStrToInt32(s, v) ? std::optional<int32_t>(v) : std::nullopt;
}

// The "(a,b)" that starts at open: the two numbers and the position after ")".
std::optional<CountPair> PairAt(std::string_view items, size_t open, size_t &end) {
    if (open >= items.size() || items[open] != '(')
        return std::nullopt;
    size_t comma = items.find(',', open + 1);
    if (comma == std::string_view::npos)
        return std::nullopt;
    size_t close = items.find(')', comma + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    auto a = ParseInt32(items.substr(open + 1, comma - open - 1));
    auto b = ParseInt32(items.substr(comma + 1, close - comma - 1));
    if (!a || !b)
        return std::nullopt;
    end = close + 1;
    return CountPair{*a, *b};
}

// Walks the items one by one; a name may hold "(" as long as no "(a,b)" follows it directly.
struct ItemSpan {
    size_t begin, end;
    std::string_view name;
    CountPair pair;
};

template <typename F> void ForEachItem(std::string_view items, F &&visit) {
    size_t start = 0;
    while (start < items.size()) {
        size_t open = items.find('(', start);
        std::optional<CountPair> pair;
        size_t end = 0;
        while (open != std::string_view::npos && !(pair = PairAt(items, open, end)))
            open = items.find('(', open + 1);
        if (!pair)
            return;
        if (visit(ItemSpan{start, end, items.substr(start, open - start), *pair}))
            return;
        start = end;
    }
}

std::string PairText(std::string_view exeName, CountPair pair) {
    return std::string(exeName) + "(" + std::to_string(pair.InputWeight) + "," +
           std::to_string(pair.ActiveTicks) + ")";
}

// The text between "Mq<k>(" ... and the following key, split into the two values.
bool MeasureTexts(std::string_view value, int k, std::string &first, std::string &second) {
    std::string key = "Mq" + std::to_string(k);
    std::string next = "Mq" + std::to_string(k + 1);
    size_t at = value.find(key);
    if (at == std::string_view::npos)
        return false;
    size_t to = value.find(next, at + key.size());
    std::string_view pair = value.substr(
        at + key.size(), to == std::string_view::npos ? std::string_view::npos : to - at - key.size());
    size_t open = pair.find('(');
    size_t comma = pair.find(',');
    size_t close = pair.rfind(')');
    if (open == std::string_view::npos || comma == std::string_view::npos ||
        close == std::string_view::npos || !(open < comma && comma < close))
        return false;
    first = std::string(pair.substr(open + 1, comma - open - 1));
    second = std::string(pair.substr(comma + 1, close - comma - 1));
    return true;
}

// Reads measure k into a and b; a value that does not convert leaves its number as it was.
template <typename T, typename Parse>
void ReadMeasure(std::string_view value, int k, T &a, T &b, Parse parse) {
    std::string first, second;
    if (!MeasureTexts(value, k, first, second))
        return;
    if (auto v = parse(Trim(first)))
        a = *v;
    if (auto v = parse(Trim(second)))
        b = *v;
}

std::optional<double> ParseDouble(std::string_view s) {
    return ParseFloat(s);
}

} // namespace

std::string AppAnalyticsPath(std::string_view commonFileLocation) {
    return JoinPath(JoinPath(commonFileLocation, kAnalyticsFolder), kAppAnalyticsFile);
}

std::string VarnAnalyticsPath(std::string_view commonFileLocation) {
    return JoinPath(JoinPath(commonFileLocation, kAnalyticsFolder), kVarnAnalyticsFile);
}

namespace {

std::string WeekKeyText(AnalyticsWeek week) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%02d", week.Year, week.Week);
    return buf;
}

} // namespace

std::string AnalyticsWeekKey(DateTime now) {
    DateTime day = now + 1;
    int year, month, dayOfMonth;
    DecodeDate(day, year, month, dayOfMonth);
    return WeekKeyText({year, WeekOfYear(day)});
}

std::string UsageLineKey(std::string_view linePrefix, std::string_view weekKey, std::string_view user) {
    std::string key(linePrefix);
    key.append("03?").append(weekKey).append(user).append("=");
    return key;
}

std::string AppLineKey(std::string_view linePrefix, std::string_view user, std::string_view weekKey) {
    std::string key(linePrefix);
    key.append("03?").append(user).append(weekKey).append("=");
    return key;
}

StringList LoadAnalyticsLines(const std::string &path, std::string_view privacyCode,
                              std::string_view linePrefix) {
    return LoadOwnLines(
        path, privacyCode,
        [linePrefix](std::string_view plain) { return IsAnalyticsLine(linePrefix, plain); }, false);
}

bool IsAnalyticsLine(std::string_view linePrefix, std::string_view plain) {
    std::string head = std::string(linePrefix) + "03?";
    if (plain.size() <= head.size() || plain.substr(0, head.size()) != head ||
        plain.find('=') == std::string_view::npos)
        return false;
    return IsPrintableText(plain);
}

std::string UsageLineValue(const TAnalyticsRec &rec, std::string_view pattern) {
    auto two = [pattern](double a, double b) {
        return "(" + FormatFloat(pattern, a) + "," + FormatFloat(pattern, b) + ")";
    };
    auto ints = [](int32_t a, int32_t b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; };
    return "Mq1" + two(rec.Mq1a, rec.Mq1b) + "Mq2" + two(rec.Mq2a, rec.Mq2b) + "Mq3" +
           two(rec.Mq3a, rec.Mq3b) + "Mq4" + ints(rec.Mq4a, rec.Mq4b) + "Mq5" + ints(rec.Mq5a, rec.Mq5b) +
           "Mq6" + ints(rec.Mq6a, rec.Mq6b) + "Mq7(" + rec.Mq7 + ")Mq8(" + rec.Mq8 + ")";
}

void ParseUsageLineValue(std::string_view value, TAnalyticsRec &rec) {
    ReadMeasure(value, 1, rec.Mq1a, rec.Mq1b, ParseDouble);
    ReadMeasure(value, 2, rec.Mq2a, rec.Mq2b, ParseDouble);
    ReadMeasure(value, 3, rec.Mq3a, rec.Mq3b, ParseDouble);
    ReadMeasure(value, 4, rec.Mq4a, rec.Mq4b, ParseInt32);
    ReadMeasure(value, 5, rec.Mq5a, rec.Mq5b, ParseInt32);
    ReadMeasure(value, 6, rec.Mq6a, rec.Mq6b, ParseInt32);
    if (size_t at = value.find("Mq7("); at != std::string_view::npos) {
        size_t close = value.find(')', at + 4);
        if (close != std::string_view::npos)
            rec.Mq7 = std::string(value.substr(at + 4, close - at - 4));
    }
    if (size_t at = value.find("Mq8("); at != std::string_view::npos && value.back() == ')')
        rec.Mq8 = std::string(value.substr(at + 4, value.size() - 1 - at - 4));
}

namespace {

// The item of that program: the first item start (the line's start, or the end of an item the
// walk found) where the program's name stands directly before a pair. Matching at item starts
// rather than by the walk's names finds a name that itself holds "(1,2)", and an item written
// after a malformed one.
std::optional<ItemSpan> FindItem(std::string_view items, std::string_view exeName) {
    std::optional<ItemSpan> found;
    auto tryAt = [&](size_t start) {
        if (items.substr(start, exeName.size()) != exeName)
            return false;
        size_t end = 0;
        std::optional<CountPair> pair = PairAt(items, start + exeName.size(), end);
        if (pair)
            found = ItemSpan{start, end, items.substr(start, exeName.size()), *pair};
        return found.has_value();
    };
    if (tryAt(0))
        return found;
    ForEachItem(items, [&](const ItemSpan &item) { return tryAt(item.end); });
    return found;
}

// Where the walk of the items ends: text after it (a malformed item) is no item.
size_t ItemsEnd(std::string_view items) {
    size_t end = 0;
    ForEachItem(items, [&](const ItemSpan &item) {
        end = item.end;
        return false;
    });
    return end;
}

} // namespace

std::optional<AnalyticsWeek> ParseAnalyticsWeekKey(std::string_view key) {
    if (key.size() != 7 || key[4] != '-' || !IsDigits(key.substr(0, 4)) || !IsDigits(key.substr(5, 2)))
        return std::nullopt;
    AnalyticsWeek week{std::stoi(std::string(key.substr(0, 4))), std::stoi(std::string(key.substr(5, 2)))};
    if (week.Week < 1 || week.Week > 53)
        return std::nullopt;
    return week;
}

namespace {

// The key's text between its head ("...03?") and "=", and the value after "=".
bool SplitKey(std::string_view line, std::string_view &body, std::string_view &value) {
    size_t eq = line.find('=');
    size_t mark = line.find('?');
    if (eq == std::string_view::npos || mark == std::string_view::npos || mark > eq)
        return false;
    body = line.substr(mark + 1, eq - mark - 1);
    value = line.substr(eq + 1);
    return true;
}

} // namespace

std::optional<AppLineParts> ParseAppLine(std::string_view line) {
    std::string_view body, value;
    if (!SplitKey(line, body, value) || body.size() < 8)
        return std::nullopt;
    auto week = ParseAnalyticsWeekKey(body.substr(body.size() - 7));
    if (!week)
        return std::nullopt;
    return AppLineParts{std::string(body.substr(0, body.size() - 7)), *week, value};
}

std::optional<UsageLineParts> ParseUsageLine(std::string_view line) {
    std::string_view body, value;
    if (!SplitKey(line, body, value) || body.size() < 8)
        return std::nullopt;
    auto week = ParseAnalyticsWeekKey(body.substr(0, 7));
    if (!week)
        return std::nullopt;
    return UsageLineParts{*week, std::string(body.substr(7)), value};
}

std::string AnalyticsLineText(std::string_view linePrefix, std::string_view line, bool usageFile) {
    const bool ours = line.substr(0, linePrefix.size()) == linePrefix;
    const std::string_view rest = ours ? line.substr(linePrefix.size()) : std::string_view();
    std::optional<std::pair<std::string, AnalyticsWeek>> named;
    std::string_view value;
    if (auto usage = usageFile ? ParseUsageLine(rest) : std::nullopt)
        named.emplace(usage->User, usage->Week), value = usage->Value;
    else if (auto app = usageFile ? std::nullopt : ParseAppLine(rest))
        named.emplace(app->User, app->Week), value = app->Items;
    if (!named)
        return "of no user and week that can be read";
    return "of " + named->first + ", week " + WeekKeyText(named->second) +
           (value.empty() ? "" : ": " + std::string(value));
}

std::vector<AppItemCounts> ParseAppCounts(std::string_view items) {
    std::vector<AppItemCounts> found;
    ForEachItem(items, [&](const ItemSpan &item) {
        std::string_view name = item.name;
        // A pair that did not read (a count beyond 32 bits, a letter) leaves its text in front of
        // the next name: "a.exe(9999999999,5)b.exe". The name is what follows that damaged pair.
        size_t close = name.rfind(')');
        if (close != std::string_view::npos) {
            size_t open = name.rfind('(', close);
            if (open != std::string_view::npos && name.find(',', open) < close)
                name = name.substr(close + 1);
        }
        if (!name.empty())
            found.push_back(AppItemCounts{name, item.pair});
        return false;
    });
    return found;
}

std::optional<CountPair> ParseCountPair(std::string_view exeName, std::string_view items) {
    std::optional<ItemSpan> item = FindItem(items, exeName);
    return item ? std::optional<CountPair>(item->pair) : std::nullopt;
}

std::string SetCountPair(std::string_view items, std::string_view exeName, CountPair pair) {
    std::string result(items);
    if (std::optional<ItemSpan> at = FindItem(items, exeName)) {
        result.replace(at->begin, at->end - at->begin, PairText(exeName, pair));
        return result;
    }
    // A new item goes where the walk ends, before a malformed rest, so the walk finds it.
    result.insert(ItemsEnd(items), PairText(exeName, pair));
    return result;
}

} // namespace wd
