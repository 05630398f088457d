#include "timer/records/analytics.h"

#include "platform/files/file_utils.h"
#include "platform/log/journal.h"
#include "shared/analytics_lines.h"
#include "shared/record_file.h"
#include "timer/records/folder_guard.h"
#include "timer/state/timer_state.h"

#include <algorithm>
#include <chrono>

namespace wd {

namespace {

std::string Prefix(const CommonState &common) {
    return common.settings.LinePrefix;
}
const std::string &User(const CommonState &common) {
    return common.CurrentUser;
}
std::string CurrentWeek(const Clock &clock) {
    return AnalyticsWeekKey(clock.Now());
}

RecordTest AnalyticsTest(const CommonState &common) {
    return [prefix = Prefix(common)](std::string_view plain) { return IsAnalyticsLine(prefix, plain); };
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
std::optional<StoredLines> ReadAnalytics(const CommonState &common, const std::string &path) {
    auto content = ReadFileWithin(path);
    if (!content)
        return std::nullopt;
    StoredLines file(common.settings.PrivacyCode, nullptr);
    file.Load(*content, AnalyticsTest(common));
    return file;
}

// Runs change on the file's lines under the lock; true when the file holds the result.
bool UpdateAnalytics(CommonState &common, std::chrono::milliseconds lockWait, const std::string &path,
                     const std::function<bool(StoredLines &)> &change) {
    std::vector<std::string> refused;
    UpdateResult result = UpdateSharedFileWithin(
        path, lockWait, [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            // The viewer reads AppAnalytics.dat through StringList (CR and LF).
            StoredLines file(common.settings.PrivacyCode, &common.Salts, LineBreaks::CrLf);
            if (current)
                file.Load(*current, AnalyticsTest(common));
            bool changed = change(file);
            refused = file.Refused();
            if (!changed && current)
                return std::nullopt;
            return file.Text();
        });
    // The values stay counted in memory and are set again by the next write.
    for (const auto &line : refused)
        ReportPostponed(common.log,
                        "the analytics " +
                            AnalyticsLineText(Prefix(common), line,
                                              path == VarnAnalyticsPath(common.settings.CommonFileLocation)) +
                            " cannot be stored in " + path +
                            " under this privacy code (every salt leaves a line break in it)");
    if (UpdateSucceeded(result))
        return true;
    ReportPostponed(common.log,
                    "Analytics kept for the next write, " + path + " " + UpdateResultText(result));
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

// The counted measures are added as the difference to what the file held when they were loaded or
// last written; the measures the timer never changes stay as the file has them.
TAnalyticsRec AddUsage(const TAnalyticsRec &file, const TAnalyticsRec &values, const TAnalyticsRec &base) {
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

// This week's values that a write refused wait with the pending weeks (and go where those go at
// the end of a save); the counting goes on from them. A later refusal adds to the same entry.
void KeepCurrentUsage(RecordsState &records, const PendingRecords::Usage &current) {
    if (current.Values == current.Base)
        return; // nothing counted since the last write
    std::vector<PendingRecords::Usage> &weeks = records.Pending.UsageWeeks;
    auto earlier = std::find_if(weeks.begin(), weeks.end(), [&](const PendingRecords::Usage &u) {
        return u.LineKey == current.LineKey && u.Values == current.Base;
    });
    if (earlier != weeks.end())
        earlier->Values = current.Values;
    else
        weeks.push_back(current);
    records.UsageAnalyticsBase = records.UsageAnalytics;
}

bool WriteUsageLines(RecordsState &records, CommonState &common, const Clock &clock, bool withCurrent) {
    std::vector<PendingRecords::Usage> writes = records.Pending.UsageWeeks;
    if (withCurrent) {
        if (records.UsageAnalyticsWeek.empty())
            records.UsageAnalyticsWeek = CurrentWeek(clock);
        writes.push_back({UsageLineKey(Prefix(common), records.UsageAnalyticsWeek, User(common)),
                          records.UsageAnalytics, records.UsageAnalyticsBase});
    }
    if (writes.empty())
        return true;
    std::vector<TAnalyticsRec> sums;
    bool written = UpdateAnalytics(
        common, records.RecordLockWait, VarnAnalyticsPath(common.settings.CommonFileLocation),
        [&](StoredLines &file) {
            bool changed = false;
            sums.clear();
            for (const auto &w : writes) {
                int at = FindKeyedLine(file, w.LineKey);
                TAnalyticsRec sum = w.Values;
                if (at >= 0) {
                    TAnalyticsRec held = w.Base;
                    ParseUsageLineValue(std::string_view(*file.Lines()[static_cast<size_t>(at)].plain)
                                            .substr(w.LineKey.size()),
                                        held);
                    sum = AddUsage(held, w.Values, w.Base);
                }
                sums.push_back(sum);
                SetLine(file, w.LineKey, w.LineKey + UsageLineValue(sum), changed);
            }
            DropEmptyLines(file, common.settings.PrivacyCode, changed);
            return changed;
        });
    if (!written) {
        if (withCurrent)
            KeepCurrentUsage(records, writes.back());
        return false;
    }
    records.Pending.UsageWeeks.clear();
    if (withCurrent) {
        // The values count on from the sum; the base is the sum as the file holds it (two
        // decimals), so what the rounding left out is still added at the next write.
        records.UsageAnalytics = sums.back();
        records.UsageAnalyticsBase = sums.back();
        ParseUsageLineValue(UsageLineValue(sums.back()), records.UsageAnalyticsBase);
    }
    return true;
}

void KeepPending(std::vector<PendingRecords::AppPair> &pending, PendingRecords::AppPair pair) {
    for (auto &p : pending)
        if (p.LineKey == pair.LineKey && p.ExeName == pair.ExeName) {
            p.Pair = pair.Pair;
            return;
        }
    pending.push_back(std::move(pair));
}

// Writes the pending pairs and extra; the counters of this week's written pairs are returned for
// the running applications, which count on from the sums.
std::vector<AppCounter> WriteAppPairs(RecordsState &records, CommonState &common,
                                      const std::vector<PendingRecords::AppPair> &extra) {
    std::vector<PendingRecords::AppPair> writes = records.Pending.AppPairs;
    for (const auto &p : extra)
        KeepPending(writes, p);
    if (writes.empty())
        return {};
    std::vector<CountPair> sums;
    bool written = UpdateAnalytics(
        common, records.RecordLockWait, AppAnalyticsPath(common.settings.CommonFileLocation),
        [&](StoredLines &file) {
            bool changed = false;
            sums.clear();
            for (const auto &w : writes) {
                int at = FindKeyedLine(file, w.LineKey);
                std::string items =
                    at < 0 ? std::string()
                           : file.Lines()[static_cast<size_t>(at)].plain->substr(w.LineKey.size());
                // The pair counted here is added to the file's as the difference to its base.
                CountPair sum = w.Pair;
                if (std::optional<CountPair> held = ParseCountPair(w.ExeName, items))
                    sum = CountPair{held->InputWeight + w.Pair.InputWeight - w.Base.InputWeight,
                                    held->ActiveTicks + w.Pair.ActiveTicks - w.Base.ActiveTicks};
                sums.push_back(sum);
                SetLine(file, w.LineKey, w.LineKey + SetCountPair(items, w.ExeName, sum), changed);
            }
            return changed;
        });
    if (!written) {
        records.Pending.AppPairs = std::move(writes);
        return {};
    }
    records.Pending.AppPairs.clear();
    const std::string current = AppLineKey(Prefix(common), User(common), records.AppAnalyticsWeek);
    std::vector<AppCounter> counters;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].LineKey != current)
            continue;
        // This week's counters count on from the sum, which includes the other timers' counts.
        records.AppAnalyticsBase[writes[i].ExeName] = sums[i];
        counters.push_back({writes[i].ExeName, sums[i]});
    }
    return counters;
}

PendingRecords::AppPair PairOf(const RecordsState &records, const CommonState &common, const TAppData &app) {
    auto base = records.AppAnalyticsBase.find(app.ExeName);
    return {AppLineKey(Prefix(common), User(common), records.AppAnalyticsWeek), app.ExeName,
            CountPair{app.InputWeight, app.ActiveTicks},
            base == records.AppAnalyticsBase.end() ? CountPair{} : base->second};
}

std::vector<PendingRecords::AppPair> AllPairs(const RecordsState &records, const CommonState &common,
                                              const RunningAppsState &apps) {
    std::vector<PendingRecords::AppPair> pairs;
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore}) {
        const auto &entries = apps.RunningApps.Apps(a);
        for (size_t i = entries.size(); i-- > 0;)
            pairs.push_back(PairOf(records, common, entries[i]));
    }
    return pairs;
}

// This week's counters of exeName (of every entry for kAllApps) from the file, for the running
// applications; the bases are set here.
std::vector<AppCounter> LoadAppCounters(RecordsState &records, const RunningAppsState &apps,
                                        const CommonState &common, const Clock &clock,
                                        std::string_view exeName) {
    if (records.AppAnalyticsWeek.empty())
        records.AppAnalyticsWeek = CurrentWeek(clock);
    auto file = ReadAnalytics(common, AppAnalyticsPath(common.settings.CommonFileLocation));
    if (!file)
        return {};
    std::string key = AppLineKey(Prefix(common), User(common), records.AppAnalyticsWeek);
    int at = FindKeyedLine(*file, key);
    std::string_view items;
    if (at >= 0)
        items = std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size());
    std::vector<AppCounter> counters;
    if (exeName == kAllApps) {
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (const TAppData &app : apps.RunningApps.Apps(a)) {
                CountPair pair =
                    at < 0 ? CountPair{1, 1} : ParseCountPair(app.ExeName, items).value_or(CountPair{1, 1});
                counters.push_back({app.ExeName, pair});
                records.AppAnalyticsBase[app.ExeName] = pair;
            }
        return counters;
    }
    if (at < 0)
        return {};
    auto pair = ParseCountPair(exeName, items);
    if (!pair)
        return {};
    for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
        for (const TAppData &app : apps.RunningApps.Apps(a))
            if (app.ExeName == exeName) {
                records.AppAnalyticsBase[app.ExeName] = *pair;
                return {{app.ExeName, *pair, true}};
            }
    return {};
}

} // namespace

void SetAppCounters(RunningAppsState &apps, const std::vector<AppCounter> &counters) {
    for (const AppCounter &c : counters) {
        bool set = false;
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : apps.RunningApps.Apps(a))
                if (app.ExeName == c.ExeName && !(set && c.FirstOnly)) {
                    app.InputWeight = c.Pair.InputWeight;
                    app.ActiveTicks = c.Pair.ActiveTicks;
                    set = true;
                }
    }
}

void LoadUsageAnalytics(RecordsState &records, const CommonState &common, const Clock &clock) {
    records.UsageAnalyticsWeek = CurrentWeek(clock);
    auto file = ReadAnalytics(common, VarnAnalyticsPath(common.settings.CommonFileLocation));
    if (!file)
        return;
    std::string key = UsageLineKey(Prefix(common), records.UsageAnalyticsWeek, User(common));
    int at = FindKeyedLine(*file, key);
    if (at >= 0)
        ParseUsageLineValue(
            std::string_view(*file->Lines()[static_cast<size_t>(at)].plain).substr(key.size()),
            records.UsageAnalytics);
    records.UsageAnalyticsBase = records.UsageAnalytics;
}

void WriteUsageAnalytics(TimerState &state) {
    CheckAnalyticsWeek(state);
    WriteUsageLines(state.records, state.common, *state.clock, true);
}

void LoadAppAnalytics(TimerState &state, std::string_view exeName) {
    CheckAnalyticsWeek(state);
    SetAppCounters(state.apps,
                   LoadAppCounters(state.records, state.apps, state.common, *state.clock, exeName));
}

void WriteAppAnalytics(TimerState &state, std::string_view exeName, AppArray selector, int index) {
    CheckAnalyticsWeek(state);
    const auto &apps = state.apps.RunningApps.Apps(selector);
    if (index < 0 || static_cast<size_t>(index) >= apps.size() ||
        apps[static_cast<size_t>(index)].ExeName != exeName)
        return;
    SetAppCounters(state.apps,
                   WriteAppPairs(state.records, state.common,
                                 {PairOf(state.records, state.common, apps[static_cast<size_t>(index)])}));
}

void WriteAllAppAnalytics(TimerState &state) {
    CheckAnalyticsWeek(state);
    SetAppCounters(state.apps, WriteAppPairs(state.records, state.common,
                                             AllPairs(state.records, state.common, state.apps)));
}

void CheckAnalyticsWeek(TimerState &state) {
    RecordsState &records = state.records;
    std::string week = CurrentWeek(*state.clock);
    // Values counted before any load belong to the week they are counted in.
    if (records.UsageAnalyticsWeek.empty())
        records.UsageAnalyticsWeek = week;
    if (records.AppAnalyticsWeek.empty())
        records.AppAnalyticsWeek = week;
    if (!records.UsageAnalyticsWeek.empty() && records.UsageAnalyticsWeek != week) {
        std::string key = UsageLineKey(Prefix(state.common), records.UsageAnalyticsWeek, User(state.common));
        // Values of the week kept from refused writes stay beside these: each adds its own part.
        records.Pending.UsageWeeks.push_back({key, records.UsageAnalytics, records.UsageAnalyticsBase});
        records.UsageAnalytics = TAnalyticsRec{};
        records.UsageAnalyticsBase = TAnalyticsRec{};
        LoadUsageAnalytics(records, state.common, *state.clock);
        WriteUsageLines(records, state.common, *state.clock, false);
    }
    if (!records.AppAnalyticsWeek.empty() && records.AppAnalyticsWeek != week) {
        for (auto &p : AllPairs(records, state.common, state.apps))
            KeepPending(records.Pending.AppPairs, std::move(p));
        records.AppAnalyticsWeek = week;
        records.AppAnalyticsBase.clear();
        for (AppArray a : {AppArray::Monitor, AppArray::Ignore})
            for (TAppData &app : state.apps.RunningApps.Apps(a)) {
                app.InputWeight = app.ActiveTicks = 1;
                records.AppAnalyticsBase[app.ExeName] = CountPair{1, 1};
            }
        SetAppCounters(state.apps,
                       LoadAppCounters(records, state.apps, state.common, *state.clock, kAllApps));
        SetAppCounters(state.apps, WriteAppPairs(records, state.common, {}));
    }
}

AnalyticsFlush FlushPendingAnalytics(RecordsState &records, CommonState &common) {
    AnalyticsFlush flush;
    if (!records.Pending.UsageWeeks.empty())
        WriteUsageLines(records, common, *common.clock, false);
    if (!records.Pending.AppPairs.empty())
        flush.Counters = WriteAppPairs(records, common, {});
    flush.Done = records.Pending.UsageWeeks.empty() && records.Pending.AppPairs.empty();
    return flush;
}

void FileAppAnalytics::LoadAppAnalytics(RunningAppsState &apps, const std::string &exeName) {
    if (&apps == &state_->apps) // another timer's counters are not this store's
        wd::LoadAppAnalytics(*state_, exeName);
}

void FileAppAnalytics::WriteAppAnalytics(const RunningAppsState &apps, const std::string &exeName,
                                         AppArray selector, int index) {
    if (&apps == &state_->apps)
        wd::WriteAppAnalytics(*state_, exeName, selector, index);
}

} // namespace wd
