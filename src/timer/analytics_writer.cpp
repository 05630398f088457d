/*
 * Keeps the timer's weekly usage measures and per-application count pairs in memory and merges
 * them into two shared analytics files. Only what was counted since the last load or write is
 * added, so counts that other timers wrote to the same line are kept. Loads read a file without
 * the lock and set both the values and a base. Writes re-read the file under the lock in
 * UpdateAnalytics, add value minus base to what the file holds, and make the written sum the new
 * base. CheckAnalyticsWeek runs before each public load and write; pending records from a failed
 * or week-closing write are retried by later writes or by FlushPendingAnalytics.
 */
#include "timer/analytics_writer.h"

#include "platform/file_utils.h"
#include "platform/journal.h"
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

// The prefix is copied into the returned test, so the test does not refer to state after this call
// returns.
RecordTest AnalyticsTest(const TimerState &state) {
    return [prefix = Prefix(state)](std::string_view plain) { return IsAnalyticsLine(prefix, plain); };
}

// Index of the last record that starts with key, or -1.
int FindKeyedLine(const StoredLines &file, std::string_view key) {
    // Searching from the end means that when a key occurs more than once, the last record is
    // found, and SetLine replaces that one; records without plain text are skipped.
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
    // No salt source is given, because the returned lines are only read by the callers here.
    StoredLines file(state.common.settings.PrivacyCode, nullptr);
    file.Load(*content, AnalyticsTest(state));
    return file;
}

// Runs change on the file's lines under the lock; true when the file holds the result.
bool UpdateAnalytics(TimerState &state, const std::string &path,
                     const std::function<bool(StoredLines &)> &change) {
    // Refused lines are collected inside the callback and reported only after UpdateSharedFile
    // returns.
    std::vector<std::string> refused;
    UpdateResult result = UpdateSharedFile(
        path, state.records.RecordLockWait,
        [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            // The viewer reads AppAnalytics.dat through StringList (CR and LF).
            StoredLines file(state.common.settings.PrivacyCode, &state.common.Salts, LineBreaks::CrLf);
            // A missing file starts with no lines, so change only appends.
            if (current)
                file.Load(*current, AnalyticsTest(state));
            bool changed = change(file);
            refused = file.Refused();
            // When nothing changed and the file exists, the callback returns nullopt instead of
            // text; a missing file is always given the text, even unchanged.
            if (!changed && current)
                return std::nullopt;
            return file.Text();
        });
    // The values stay counted in memory and are set again by the next write.
    for (const auto &line : refused)
        std::cerr << "Wendrake: an analytics line cannot be stored in " << path
                  << " under this privacy code (every salt leaves a line break in it): " << line << std::endl;
    // On failure the callers keep their pending records and in-memory values, so the same
    // differences are added at the next write.
    if (UpdateSucceeded(result))
        return true;
    ReportPostponed(state.common.log,
                    "Analytics kept for the next write, " + path + " " + UpdateResultText(result));
    return false;
}

// Appends the line when no record has the key; otherwise replaces it only when the text differs,
// so changed stays false when the file already holds this exact line.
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
    // Walking backward keeps the indexes still to visit valid after Erase; records with plain text
    // were accepted by the analytics test and are never dropped here.
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].plain)
            continue;
        // An empty stored line counts as empty text; any other line is deciphered with this
        // installation's privacy code, and a line that code cannot decipher (nullopt) is kept.
        auto plain = lines[i].stored.empty() ? std::optional<std::string>("")
                                             : DecipherOwnLine(lines[i].stored, privacyCode);
        if (plain && plain->empty()) {
            file.Erase(i);
            changed = true;
        }
    }
}

// The counted measures are added as the difference to what the file held when they were loaded or
// last written; the measures the timer never changes stay as the file has them.
TAnalyticsRec AddUsage(const TAnalyticsRec &file, const TAnalyticsRec &values, const TAnalyticsRec &base) {
    // Example: the file holds Mq1a 10, the base is 4 and the value is 7, so the sum is 10 + (7 -
    // 4) = 13; fields other than the nine Mq measures keep the file's values.
    TAnalyticsRec sum = file;
    sum.Mq1a += values.Mq1a - base.Mq1a;
    sum.Mq2a += values.Mq2a - base.Mq2a;
    sum.Mq2b += values.Mq2b - base.Mq2b;
    sum.Mq3a += values.Mq3a - base.Mq3a;
    sum.Mq3b += values.Mq3b - base.Mq3b;
    sum.Mq4a += values.Mq4a - base.Mq4a;
    sum.Mq4b += values.Mq4b - base.Mq4b;
    sum.Mq5a += values.Mq5a - base.Mq5a;
    sum.Mq5b += values.Mq5b - base.Mq5b;
    return sum;
}

bool WriteUsageLines(TimerState &state, bool withCurrent) {
    // The current week is appended after the pending weeks, so when withCurrent is set,
    // sums.back() is the current week's sum.
    std::vector<PendingRecords::Usage> writes = state.records.Pending.UsageWeeks;
    if (withCurrent) {
        if (state.records.UsageAnalyticsWeek.empty())
            state.records.UsageAnalyticsWeek = CurrentWeek(state);
        writes.push_back({UsageLineKey(Prefix(state), state.records.UsageAnalyticsWeek, User(state)),
                          state.records.UsageAnalytics, state.records.UsageAnalyticsBase});
    }
    if (writes.empty())
        return true;
    std::vector<TAnalyticsRec> sums;
    bool written = UpdateAnalytics(
        state, VarnAnalyticsPath(state.common.settings.CommonFileLocation), [&](StoredLines &file) {
            bool changed = false;
            // Cleared on each run of the callback, so sums lines up with writes for the run whose
            // result was stored.
            sums.clear();
            for (const auto &w : writes) {
                int at = FindKeyedLine(file, w.LineKey);
                TAnalyticsRec sum = w.Values;
                if (at >= 0) {
                    // held starts as a copy of the base before the stored value is parsed into it;
                    // with no stored line, the counted values are written as they are.
                    TAnalyticsRec held = w.Base;
                    ParseUsageLineValue(std::string_view(*file.Lines()[static_cast<size_t>(at)].plain)
                                            .substr(w.LineKey.size()),
                                        held);
                    sum = AddUsage(held, w.Values, w.Base);
                }
                sums.push_back(sum);
                SetLine(file, w.LineKey, w.LineKey + UsageLineValue(sum), changed);
            }
            DropEmptyLines(file, state.common.settings.PrivacyCode, changed);
            return changed;
        });
    if (!written)
        return false;
    // Pending weeks are dropped only after a successful write; on failure they and the current
    // values stay for the next attempt.
    state.records.Pending.UsageWeeks.clear();
    if (withCurrent) {
        // The values count on from the sum; the base is the sum as the file holds it (two
        // decimals), so what the rounding left out is still added at the next write.
        state.records.UsageAnalytics = sums.back();
        state.records.UsageAnalyticsBase = sums.back();
        ParseUsageLineValue(UsageLineValue(sums.back()), state.records.UsageAnalyticsBase);
    }
    return true;
}

// Keeps one entry per line key and exe name: a later pair replaces only the counted pair and keeps
// the earlier base. Example: pending 5 with base 2, then 8 counted, gives 8 - 2 = 6 added at the
// write.
void KeepPending(std::vector<PendingRecords::AppPair> &pending, PendingRecords::AppPair pair) {
    for (auto &p : pending)
        if (p.LineKey == pair.LineKey && p.ExeName == pair.ExeName) {
            p.Pair = pair.Pair;
            return;
        }
    pending.push_back(std::move(pair));
}

bool WriteAppPairs(TimerState &state, const std::vector<PendingRecords::AppPair> &extra) {
    // The extra pairs are merged into a copy of the pending pairs; on a failed write the merged
    // list becomes the new pending list.
    std::vector<PendingRecords::AppPair> writes = state.records.Pending.AppPairs;
    for (const auto &p : extra)
        KeepPending(writes, p);
    if (writes.empty())
        return true;
    std::vector<CountPair> sums;
    bool written = UpdateAnalytics(
        state, AppAnalyticsPath(state.common.settings.CommonFileLocation), [&](StoredLines &file) {
            bool changed = false;
            sums.clear();
            for (const auto &w : writes) {
                int at = FindKeyedLine(file, w.LineKey);
                std::string items =
                    at < 0 ? std::string()
                           : file.Lines()[static_cast<size_t>(at)].plain->substr(w.LineKey.size());
                // The pair counted here is added to the file's as the difference to its base.
                CountPair sum = w.Pair;
                // Example: the file holds 10 ticks, 7 are counted and the base is 4, so 13 are
                // stored; an exe without stored items is written with its counted pair unchanged.
                if (std::optional<CountPair> held = ParseCountPair(w.ExeName, items))
                    sum = CountPair{held->InputWeight + w.Pair.InputWeight - w.Base.InputWeight,
                                    held->ActiveTicks + w.Pair.ActiveTicks - w.Base.ActiveTicks};
                sums.push_back(sum);
                SetLine(file, w.LineKey, w.LineKey + SetCountPair(items, w.ExeName, sum), changed);
            }
            return changed;
        });
    if (!written) {
        state.records.Pending.AppPairs = std::move(writes);
        return false;
    }
    state.records.Pending.AppPairs.clear();
    // Only the current user's current-week line moves bases and running apps onto the sums; pairs
    // of closed weeks are only written.
    const std::string current = AppLineKey(Prefix(state), User(state), state.records.AppAnalyticsWeek);
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].LineKey != current)
            continue;
        // This week's counters count on from the sum, which includes the other timers' counts.
        state.records.AppAnalyticsBase[writes[i].ExeName] = sums[i];
        // Every running app with this exe name, in both arrays, takes the sum.
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.apps.RunningApps.Apps(a))
                if (app.ExeName == writes[i].ExeName) {
                    app.InputWeight = sums[i].InputWeight;
                    app.ActiveTicks = sums[i].ActiveTicks;
                }
    }
    return true;
}

// An exe with no recorded base gets a zero base, so its whole count is added at the next write.
PendingRecords::AppPair PairOf(const TimerState &state, const TAppData &app) {
    auto base = state.records.AppAnalyticsBase.find(app.ExeName);
    return {AppLineKey(Prefix(state), User(state), state.records.AppAnalyticsWeek), app.ExeName,
            CountPair{app.InputWeight, app.ActiveTicks},
            base == state.records.AppAnalyticsBase.end() ? CountPair{} : base->second};
}

std::vector<PendingRecords::AppPair> AllPairs(const TimerState &state) {
    std::vector<PendingRecords::AppPair> pairs;
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore}) {
        const auto &apps = state.apps.RunningApps.Apps(a);
        for (size_t i = apps.size(); i-- > 0;)
            pairs.push_back(PairOf(state, apps[i]));
    }
    return pairs;
}

// The week is fixed before the key is built, so a load before any week check uses the current
// week.
void LoadAppCounters(TimerState &state, std::string_view exeName) {
    if (state.records.AppAnalyticsWeek.empty())
        state.records.AppAnalyticsWeek = CurrentWeek(state);
    auto file = ReadAnalytics(state, AppAnalyticsPath(state.common.settings.CommonFileLocation));
    if (!file)
        return;
    std::string key = AppLineKey(Prefix(state), User(state), state.records.AppAnalyticsWeek);
    int at = FindKeyedLine(*file, key);
    std::string_view items;
    if (at >= 0)
        items = std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size());
    // With kAllApps, every running app takes its stored pair, or {1, 1} when the line or the exe
    // is absent, and that pair also becomes its base.
    if (exeName == kAllApps) {
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.apps.RunningApps.Apps(a)) {
                CountPair pair =
                    at < 0 ? CountPair{1, 1} : ParseCountPair(app.ExeName, items).value_or(CountPair{1, 1});
                app.InputWeight = pair.InputWeight;
                app.ActiveTicks = pair.ActiveTicks;
                state.records.AppAnalyticsBase[app.ExeName] = pair;
            }
        return;
    }
    // A single exe is changed only when the file holds a pair for it; otherwise its counters and
    // base stay as they are.
    if (at < 0)
        return;
    auto pair = ParseCountPair(exeName, items);
    if (!pair)
        return;
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
        for (TAppData &app : state.apps.RunningApps.Apps(a))
            if (app.ExeName == exeName) {
                app.InputWeight = pair->InputWeight;
                app.ActiveTicks = pair->ActiveTicks;
                state.records.AppAnalyticsBase[app.ExeName] = *pair;
                // Only the first app with this name is set, searching Monitor before Ignore.
                return;
            }
}

} // namespace

void LoadUsageAnalytics(TimerState &state) {
    // The week is set even when the file is missing; the values then stay as they were, which
    // after a week change are zero.
    state.records.UsageAnalyticsWeek = CurrentWeek(state);
    auto file = ReadAnalytics(state, VarnAnalyticsPath(state.common.settings.CommonFileLocation));
    if (!file)
        return;
    std::string key = UsageLineKey(Prefix(state), state.records.UsageAnalyticsWeek, User(state));
    int at = FindKeyedLine(*file, key);
    if (at >= 0)
        ParseUsageLineValue(
            std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size()),
            state.records.UsageAnalytics);
    // The base equals the loaded values, so only what is counted after this load is added at the
    // next write.
    state.records.UsageAnalyticsBase = state.records.UsageAnalytics;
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
    const auto &apps = state.apps.RunningApps.Apps(selector);
    // A stale index, or one that now holds another exe, writes nothing.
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
    if (state.records.UsageAnalyticsWeek.empty())
        state.records.UsageAnalyticsWeek = week;
    if (state.records.AppAnalyticsWeek.empty())
        state.records.AppAnalyticsWeek = week;
    // On a week change the old week's values and base move to the pending list under the old
    // week's key, counting restarts from the new week's line, and the old week is written without
    // the current values.
    if (!state.records.UsageAnalyticsWeek.empty() && state.records.UsageAnalyticsWeek != week) {
        std::string key = UsageLineKey(Prefix(state), state.records.UsageAnalyticsWeek, User(state));
        auto &weeks = state.records.Pending.UsageWeeks;
        // Only one pending entry is kept per week key; the values now held replace an earlier
        // entry.
        std::erase_if(weeks, [&](const PendingRecords::Usage &u) { return u.LineKey == key; });
        weeks.push_back({key, state.records.UsageAnalytics, state.records.UsageAnalyticsBase});
        state.records.UsageAnalytics = TAnalyticsRec{};
        state.records.UsageAnalyticsBase = TAnalyticsRec{};
        LoadUsageAnalytics(state);
        WriteUsageLines(state, false);
    }
    if (!state.records.AppAnalyticsWeek.empty() && state.records.AppAnalyticsWeek != week) {
        // The pairs are taken before the week changes, because PairOf keys them by the week that
        // is current when it is called.
        for (auto &p : AllPairs(state))
            KeepPending(state.records.Pending.AppPairs, std::move(p));
        state.records.AppAnalyticsWeek = week;
        state.records.AppAnalyticsBase.clear();
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.apps.RunningApps.Apps(a)) {
                // These values stand when the app file is missing, since LoadAppCounters then
                // returns before setting anything.
                app.InputWeight = app.ActiveTicks = 1;
                state.records.AppAnalyticsBase[app.ExeName] = CountPair{1, 1};
            }
        LoadAppCounters(state, kAllApps);
        // Writes the closed week's pairs now held in the pending list; they stay pending if the
        // write fails.
        WriteAppPairs(state, {});
    }
}

bool FlushPendingAnalytics(TimerState &state) {
    if (!state.records.Pending.UsageWeeks.empty())
        WriteUsageLines(state, false);
    if (!state.records.Pending.AppPairs.empty())
        WriteAppPairs(state, {});
    // True only when both pending lists were written and emptied.
    return state.records.Pending.UsageWeeks.empty() && state.records.Pending.AppPairs.empty();
}

void FileAppAnalytics::LoadAppAnalytics(RunningAppsState &apps, const std::string &exeName) {
    if (&apps == &state_->apps) // another timer's counters are not this store's
        wd::LoadAppAnalytics(*state_, exeName);
}

void FileAppAnalytics::WriteAppAnalytics(const RunningAppsState &apps, const std::string &exeName,
                                         AppArray selector, int index) {
    // The write goes to this store only for its own timer's apps, the same check as the load
    // above.
    if (&apps == &state_->apps)
        wd::WriteAppAnalytics(*state_, exeName, selector, index);
}

} // namespace wd
