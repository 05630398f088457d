#include "timer/analytics_writer.h"

#include "platform/file_utils.h"
#include "shared/analytics_lines.h"
#include "shared/record_file.h"
#include "timer/timer_state.h"

#include <iostream>

namespace wd {

namespace {

std::string Prefix(const TimerState &state) {
    return state.common.settings.LinePrefix;
}
const std::string &User(const TimerState &state) {
    return state.common.CurrentUser;
}
std::string CurrentWeek(const TimerState &state) {
    return AnalyticsWeekKey(state.clock->Now());
}

RecordTest AnalyticsTest(const TimerState &state) {
    return [prefix = Prefix(state)](std::string_view plain) { return IsAnalyticsLine(prefix, plain); };
}

// Index of the last record that starts with key, or -1.
int FindKeyedLine(const StoredLines &file, std::string_view key) {
    const auto &lines = file.Lines();
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].plain && std::string_view(*lines[i].plain).substr(0, key.size()) == key)
            return static_cast<int>(i);
    return -1;
}

// The file as it is now, read without the lock (writers replace it whole); nullopt when missing.
std::optional<StoredLines> ReadAnalytics(const TimerState &state, const std::string &path) {
    auto content = ReadFileBytes(path);
    if (!content)
        return std::nullopt;
    StoredLines file(state.common.settings.PrivacyCode, nullptr);
    file.Load(*content, AnalyticsTest(state));
    return file;
}

// Runs change on the file's lines under the lock; true when the file holds the result.
bool UpdateAnalytics(TimerState &state, const std::string &path,
                     const std::function<bool(StoredLines &)> &change) {
    std::vector<std::string> refused;
    UpdateResult result = UpdateSharedFile(
        path, state.RecordLockWait,
        [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            // The viewer reads AppAnalytics.dat through StringList (CR and LF).
            StoredLines file(state.common.settings.PrivacyCode, &state.common.Salts, LineBreaks::CrLf);
            if (current)
                file.Load(*current, AnalyticsTest(state));
            bool changed = change(file);
            refused = file.Refused();
            if (!changed && current)
                return std::nullopt;
            return file.Text();
        });
    // The values stay counted in memory and are set again by the next write.
    for (const auto &line : refused)
        std::cerr << "Wendrake: an analytics line cannot be stored in " << path
                  << " under this privacy code (every salt leaves a line break in it): " << line << std::endl;
    if (UpdateSucceeded(result))
        return true;
    state.common.log.AppendLogLine("Analytics kept for the next write, " + path + " " +
                                   UpdateResultText(result));
    return false;
}

void SetLine(StoredLines &file, const std::string &key, std::string line, bool &changed) {
    int at = FindKeyedLine(file, key);
    if (at < 0) {
        file.InsertPlain(file.Lines().size(), std::move(line));
        changed = true;
    } else if (*file.Lines()[static_cast<size_t>(at)].plain != line) {
        file.SetPlain(static_cast<size_t>(at), std::move(line));
        changed = true;
    }
}

// Blank lines and this installation's empty lines carry nothing.
void DropEmptyLines(StoredLines &file, std::string_view privacyCode, bool &changed) {
    auto &lines = file.Lines();
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].plain)
            continue;
        auto plain = lines[i].stored.empty() ? std::optional<std::string>("")
                                             : DecipherOwnLine(lines[i].stored, privacyCode);
        if (plain && plain->empty()) {
            file.Erase(i);
            changed = true;
        }
    }
}

bool WriteUsageLines(TimerState &state, bool withCurrent) {
    std::vector<PendingRecords::Usage> writes = state.Pending.UsageWeeks;
    if (withCurrent) {
        if (state.UsageAnalyticsWeek.empty())
            state.UsageAnalyticsWeek = CurrentWeek(state);
        writes.push_back(
            {UsageLineKey(Prefix(state), state.UsageAnalyticsWeek, User(state)), state.UsageAnalytics});
    }
    if (writes.empty())
        return true;
    bool written = UpdateAnalytics(
        state, VarnAnalyticsPath(state.common.settings.CommonFileLocation), [&](StoredLines &file) {
            bool changed = false;
            for (const auto &w : writes)
                SetLine(file, w.LineKey, w.LineKey + UsageLineValue(w.Values), changed);
            DropEmptyLines(file, state.common.settings.PrivacyCode, changed);
            return changed;
        });
    if (written)
        state.Pending.UsageWeeks.clear();
    return written;
}

void KeepPending(std::vector<PendingRecords::AppPair> &pending, PendingRecords::AppPair pair) {
    for (auto &p : pending)
        if (p.LineKey == pair.LineKey && p.ExeName == pair.ExeName) {
            p.Pair = pair.Pair;
            return;
        }
    pending.push_back(std::move(pair));
}

bool WriteAppPairs(TimerState &state, const std::vector<PendingRecords::AppPair> &extra) {
    std::vector<PendingRecords::AppPair> writes = state.Pending.AppPairs;
    for (const auto &p : extra)
        KeepPending(writes, p);
    if (writes.empty())
        return true;
    bool written = UpdateAnalytics(
        state, AppAnalyticsPath(state.common.settings.CommonFileLocation), [&](StoredLines &file) {
            bool changed = false;
            for (const auto &w : writes) {
                int at = FindKeyedLine(file, w.LineKey);
                std::string items =
                    at < 0 ? std::string()
                           : file.Lines()[static_cast<size_t>(at)].plain->substr(w.LineKey.size());
                SetLine(file, w.LineKey, w.LineKey + SetCountPair(items, w.ExeName, w.Pair), changed);
            }
            return changed;
        });
    state.Pending.AppPairs = written ? std::vector<PendingRecords::AppPair>() : std::move(writes);
    return written;
}

PendingRecords::AppPair PairOf(const TimerState &state, const TAppData &app) {
    return {AppLineKey(Prefix(state), User(state), state.AppAnalyticsWeek), app.ExeName,
            CountPair{app.InputWeight, app.ActiveTicks}};
}

std::vector<PendingRecords::AppPair> AllPairs(const TimerState &state) {
    std::vector<PendingRecords::AppPair> pairs;
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore}) {
        const auto &apps = state.RunningApps.Apps(a);
        for (size_t i = apps.size(); i-- > 0;)
            pairs.push_back(PairOf(state, apps[i]));
    }
    return pairs;
}

void LoadAppCounters(TimerState &state, std::string_view exeName) {
    if (state.AppAnalyticsWeek.empty())
        state.AppAnalyticsWeek = CurrentWeek(state);
    auto file = ReadAnalytics(state, AppAnalyticsPath(state.common.settings.CommonFileLocation));
    if (!file)
        return;
    std::string key = AppLineKey(Prefix(state), User(state), state.AppAnalyticsWeek);
    int at = FindKeyedLine(*file, key);
    std::string_view items;
    if (at >= 0)
        items = std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size());
    if (exeName == kAllApps) {
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.RunningApps.Apps(a)) {
                CountPair pair =
                    at < 0 ? CountPair{1, 1} : ParseCountPair(app.ExeName, items).value_or(CountPair{1, 1});
                app.InputWeight = pair.InputWeight;
                app.ActiveTicks = pair.ActiveTicks;
            }
        return;
    }
    if (at < 0)
        return;
    auto pair = ParseCountPair(exeName, items);
    if (!pair)
        return;
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
        for (TAppData &app : state.RunningApps.Apps(a))
            if (app.ExeName == exeName) {
                app.InputWeight = pair->InputWeight;
                app.ActiveTicks = pair->ActiveTicks;
                return;
            }
}

} // namespace

void LoadUsageAnalytics(TimerState &state) {
    state.UsageAnalyticsWeek = CurrentWeek(state);
    auto file = ReadAnalytics(state, VarnAnalyticsPath(state.common.settings.CommonFileLocation));
    if (!file)
        return;
    std::string key = UsageLineKey(Prefix(state), state.UsageAnalyticsWeek, User(state));
    int at = FindKeyedLine(*file, key);
    if (at >= 0)
        ParseUsageLineValue(
            std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size()),
            state.UsageAnalytics);
}

void WriteUsageAnalytics(TimerState &state) {
    CheckAnalyticsWeek(state);
    WriteUsageLines(state, true);
}

void LoadAppAnalytics(TimerState &state, std::string_view exeName) {
    CheckAnalyticsWeek(state);
    LoadAppCounters(state, exeName);
}

void WriteAppAnalytics(TimerState &state, std::string_view exeName, AppArray selector, int index) {
    CheckAnalyticsWeek(state);
    const auto &apps = state.RunningApps.Apps(selector);
    if (index < 0 || static_cast<size_t>(index) >= apps.size() ||
        apps[static_cast<size_t>(index)].ExeName != exeName)
        return;
    WriteAppPairs(state, {PairOf(state, apps[static_cast<size_t>(index)])});
}

void WriteAllAppAnalytics(TimerState &state) {
    CheckAnalyticsWeek(state);
    WriteAppPairs(state, AllPairs(state));
}

void CheckAnalyticsWeek(TimerState &state) {
    std::string week = CurrentWeek(state);
    // Values counted before any load belong to the week they are counted in.
    if (state.UsageAnalyticsWeek.empty())
        state.UsageAnalyticsWeek = week;
    if (state.AppAnalyticsWeek.empty())
        state.AppAnalyticsWeek = week;
    if (!state.UsageAnalyticsWeek.empty() && state.UsageAnalyticsWeek != week) {
        std::string key = UsageLineKey(Prefix(state), state.UsageAnalyticsWeek, User(state));
        auto &weeks = state.Pending.UsageWeeks;
        std::erase_if(weeks, [&](const PendingRecords::Usage &u) { return u.LineKey == key; });
        weeks.push_back({key, state.UsageAnalytics});
        state.UsageAnalytics = TAnalyticsRec{};
        LoadUsageAnalytics(state);
        WriteUsageLines(state, false);
    }
    if (!state.AppAnalyticsWeek.empty() && state.AppAnalyticsWeek != week) {
        for (auto &p : AllPairs(state))
            KeepPending(state.Pending.AppPairs, std::move(p));
        state.AppAnalyticsWeek = week;
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.RunningApps.Apps(a))
                app.InputWeight = app.ActiveTicks = 1;
        LoadAppCounters(state, kAllApps);
        WriteAppPairs(state, {});
    }
}

bool FlushPendingAnalytics(TimerState &state) {
    if (!state.Pending.UsageWeeks.empty())
        WriteUsageLines(state, false);
    if (!state.Pending.AppPairs.empty())
        WriteAppPairs(state, {});
    return state.Pending.UsageWeeks.empty() && state.Pending.AppPairs.empty();
}

} // namespace wd
