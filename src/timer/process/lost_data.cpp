#include "timer/process/lost_data.h"

#include "platform/log/journal.h"
#include "shared/analytics_lines.h"
#include "shared/records.h"
#include "timer/state/timer_state.h"
#include "timer/store/sync.h"

#include <string>
#include <vector>

namespace wd {

namespace {

void Lost(TimerState &state, const std::string &text) {
    state.common.log.SetSecret(state.common.settings.PrivacyCode);
    ReportPostponed(state.common.log, "Lost: " + text);
}

} // namespace

void ReportLostData(TimerState &state) {
    const std::string &common = state.common.settings.CommonFileLocation;
    std::vector<const TDocAndUsers *> entries;
    for (const TDocAndUsers &entry : state.cache.AllDocsArray)
        entries.push_back(&entry);
    for (const auto &[job, entry] : state.store.WritesInFlight) // a store thread that never finished
        entries.push_back(&entry);
    for (const TDocAndUsers *e : entries) {
        const TDocAndUsers &entry = *e;
        if (entry.Doc.FileName == kUnnamedDocument)
            continue;
        for (const StoreDelta &d : UncopiedDeltas(state.common, entry))
            Lost(state, std::to_string(d.ElapsedSeconds) + " s (" + std::to_string(d.EditSeconds) +
                            " s editing) counted for " + d.User + " on " + entry.Doc.FullPath +
                            ": neither its time store nor the pending file could be written");
    }
    const PendingRecords &pending = state.records.Pending;
    const std::string &prefix = state.common.settings.LinePrefix;
    const std::pair<RecordKind, const std::vector<std::string> *> records[] = {
        {RecordKind::Task, &pending.Tasks},
        {RecordKind::Activity, &pending.Activities},
        {RecordKind::Session, &pending.Sessions}};
    for (const auto &[kind, lines] : records)
        for (const std::string &line : *lines)
            Lost(state, "the record " + line + " of " + RecordFilePath(common, kind) +
                            ": neither that file nor the kept-records file could be written");
    for (const PendingRecords::Usage &week : pending.UsageWeeks)
        Lost(state, "the usage analytics " +
                        AnalyticsLineText(prefix, week.LineKey + UsageLineValue(week.Values), true) +
                        " (the file held " + UsageLineValue(week.Base) + ")");
    const RecordsState &r = state.records;
    if (UsageLineValue(r.UsageAnalytics) != UsageLineValue(r.UsageAnalyticsBase))
        Lost(state,
             "this week's usage analytics counted since the last write: " + UsageLineValue(r.UsageAnalytics) +
                 " (the file held " + UsageLineValue(r.UsageAnalyticsBase) + ")");
    for (const PendingRecords::AppPair &p : pending.AppPairs)
        Lost(state, "the application analytics of " + p.ExeName + " " +
                        AnalyticsLineText(prefix, p.LineKey, false) + ": (" +
                        std::to_string(p.Pair.InputWeight) + "," + std::to_string(p.Pair.ActiveTicks) +
                        ") (the file held (" + std::to_string(p.Base.InputWeight) + "," +
                        std::to_string(p.Base.ActiveTicks) + "))");
}

} // namespace wd
