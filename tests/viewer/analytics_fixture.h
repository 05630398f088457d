// Lines of the weekly analytics files as the timer's writers form them, for the chart tests.
#pragma once

#include "platform/settings/string_list.h"
#include "shared/analytics_lines.h"
#include "viewer/main/core/users.h"

#include <string>
#include <vector>

namespace wd::test {

// Every line built here starts with this key prefix, passed both to AppLineKey and to
// UsageLineKey.
inline constexpr char kPrefix[] = "PqWD4_";
// Item scales its minutes by this factor before writing them, so 2 minutes become 1080.
inline constexpr int kPerMinute = 540;

// Takes the user before the week, while UsageLine takes the week first; the items are appended as
// given, usually a run of Item results.
inline std::string AppLine(const std::string &user, const std::string &week, const std::string &items) {
    return AppLineKey(kPrefix, user, week) + items;
}

// "name.exe(engaged,elapsed)" in minutes.
inline std::string Item(const std::string &exe, int engagedMinutes, int elapsedMinutes) {
    // For example, Item("a.exe", 2, 3) gives "a.exe(1080,1620)".
    return exe + "(" + std::to_string(engagedMinutes * kPerMinute) + "," +
           std::to_string(elapsedMinutes * kPerMinute) + ")";
}

inline std::string UsageLine(const std::string &week, const std::string &user, double session, double mq3a,
                             double mq3b, int mq4a, int mq4b, int mq5a, int mq5b) {
    // Fields not set here keep TAnalyticsRec's defaults; the session value goes into Mq1a.
    TAnalyticsRec rec;
    rec.Mq1a = session;
    rec.Mq3a = mq3a;
    rec.Mq3b = mq3b;
    rec.Mq4a = mq4a;
    rec.Mq4b = mq4b;
    rec.Mq5a = mq5a;
    rec.Mq5b = mq5b;
    return UsageLineKey(kPrefix, week, user) + UsageLineValue(rec);
}

inline StringList Lines(const std::vector<std::string> &lines) {
    StringList list;
    for (const std::string &line : lines)
        list.Add(line);
    return list;
}

// Keeps the given order; each pair becomes a name and a status.
inline std::vector<TUsers> Users(const std::vector<std::pair<std::string, std::string>> &nameStatus) {
    std::vector<TUsers> table;
    for (const auto &[name, status] : nameStatus)
        table.push_back(TUsers{name, status});
    return table;
}

} // namespace wd::test
