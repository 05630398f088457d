// What only memory holds of the records (the running session, records and analytics values a
// write refused) reaches PendingRecords.dat, and a later start writes it once.
#include "platform/files/process_tag.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"
#include "shared/day_spans.h"
#include "shared/records.h"
#include "timer/counting/events.h"
#include "timer/process/timer.h"
#include "timer/records/writer.h"
#include "timer/tick_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wd::test {
namespace {

class KeptRecordsTest : public TickTest {
protected:
    std::string KeptText() { return ReadTextFile(KeptRecordsPath(state.common)); }
    // The timer that copied its records has ended: the copies now name a process that no longer runs.
    void EndCopiesOwner() {
        const std::string own = PercentEscape(OwnProcessTag());
        std::string ended = OwnProcessTag();
        ended = PercentEscape(ended.substr(0, ended.rfind('/')) + "/1");
        WriteTextFile(KeptRecordsPath(state.common), ReplaceAll(own, ended, KeptText()));
    }
    std::unique_ptr<Timer> StartAgain() {
        std::unique_ptr<Timer> next = Restarted();
        next->session.SessionStart = clock.Now(); // as at start-up
        TickTimer(*next, 1);
        return next;
    }
    void TickTimer(Timer &timer, int n) {
        for (int i = 0; i < n; ++i) {
            clock.AdvanceSeconds(1);
            desk.SetIdleMilliseconds(0);
            DetectActiveDocument(timer);
        }
    }
    // The spans of Ann's session line of today, as (start, end) in seconds of the day.
    std::vector<std::pair<double, double>> SessionSpans() {
        StringList lines = LoadRecordLines(RecordFilePath(dir.Path(), RecordKind::Session),
                                           state.common.settings.PrivacyCode, RecordKind::Session);
        std::vector<std::pair<double, double>> spans;
        for (const std::string &line : lines.Lines()) {
            std::optional<SessionDayLine> day = ParseSessionDayLine(line);
            if (!day || day->User != "Ann")
                continue;
            for (const std::string &span : day->Spans) {
                const size_t dash = span.find('-');
                spans.emplace_back(std::stod("0" + span.substr(1, dash - 1)) * 86400,
                                   std::stod("0" + span.substr(dash + 1, span.find(')') - dash - 1)) * 86400);
            }
        }
        return spans;
    }
    std::optional<std::string> AnalyticsValue(const std::string &file, const std::string &key) {
        StringList lines =
            LoadAnalyticsLines(JoinPath(dir.File("Analytics"), file), state.common.settings.PrivacyCode,
                               state.common.settings.LinePrefix);
        for (const std::string &line : lines.Lines())
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        return std::nullopt;
    }
};

// A killed run's session: its copy, at most a few seconds old, is written by the next start, and
// only once; a run that ended with its save leaves no copy behind.
TEST_F(KeptRecordsTest, AKilledRunsSessionIsWrittenOnceByTheNextStart) {
    state.session.SessionStart = clock.Now(); // as at start-up
    const double dayStart = Frac(clock.Now()) * 86400;
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    Tick(90);
    EXPECT_TRUE(SessionSpans().empty());
    EndCopiesOwner(); // killed here: no save
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    StartAgain();
    std::vector<std::pair<double, double>> spans = SessionSpans();
    ASSERT_EQ(spans.size(), 1u) << KeptText();
    EXPECT_NEAR(spans[0].first, dayStart, 9); // the stored fractions have four decimals (8.64 s)
    EXPECT_GE(spans[0].second - spans[0].first, 90 - kRecordCopySeconds - 9);
    EXPECT_LE(spans[0].second - spans[0].first, 90 + 9);
    EXPECT_EQ(KeptText().find("S\t"), std::string::npos) << KeptText();
    std::unique_ptr<Timer> next = StartAgain();
    EXPECT_EQ(SessionSpans().size(), 1u);

    // A run that saves writes its session itself; nothing waits for a later start.
    OpenCad("AutoCAD - [" + a + "]");
    TickTimer(*next, 60);
    HandleStateChange(*next, "Shutdown");
    EXPECT_EQ(SessionSpans().size(), 2u);
    EXPECT_EQ(KeptText(), "");
    StartAgain();
    EXPECT_EQ(SessionSpans().size(), 2u);
}

// Analytics values a write refused at the end of a run wait in the kept-records file and are
// added at the next start, once.
TEST_F(KeptRecordsTest, AnalyticsARefusedWriteLeftAreAddedOnceByTheNextStart) {
    std::string a = Drawing("a.dwg");
    OpenCad("AutoCAD - [" + a + "]");
    Tick(30);
    HandleStateChange(state, "Shutdown"); // the lines exist, as after earlier runs
    const std::string usageKey = UsageLineKey(state.common.settings.LinePrefix, AnalyticsWeekKey(clock.Now()),
                                              state.common.CurrentUser);
    const std::string appKey =
        AppLineKey(state.common.settings.LinePrefix, state.common.CurrentUser, AnalyticsWeekKey(clock.Now()));
    TAnalyticsRec before;
    ParseUsageLineValue(AnalyticsValue("VarnAnalytics.dat", usageKey).value_or(""), before);
    const std::optional<CountPair> pairBefore =
        ParseCountPair("acad.exe", AnalyticsValue("AppAnalytics.dat", appKey).value_or(""));
    ASSERT_TRUE(pairBefore);

    std::unique_ptr<Timer> second = StartAgain();
    Timer &run = *second;
    TickTimer(run, 720);
    CountPair counted;
    for (TAppData &app : run.apps.RunningApps.MonitorApps)
        if (app.ExeName == "acad.exe") {
            app.InputWeight += 7; // the input samples this run took
            app.ActiveTicks += 11;
            counted = {app.InputWeight, app.ActiveTicks};
        }
    const CountPair base = run.records.AppAnalyticsBase["acad.exe"];
    ASSERT_NE(counted, base);
    const CountPair expected{pairBefore->InputWeight + counted.InputWeight - base.InputWeight,
                             pairBefore->ActiveTicks + counted.ActiveTicks - base.ActiveTicks};
    // The analytics folder cannot be written at the end (a file stands in its place).
    std::filesystem::rename(dir.File("Analytics"), dir.File("Analytics.away"));
    WriteTextFile(dir.File("Analytics"), "");
    HandleStateChange(run, "Shutdown");
    EXPECT_NE(KeptText().find("U\t"), std::string::npos) << KeptText();
    EXPECT_NE(KeptText().find("P\t"), std::string::npos) << KeptText();
    EXPECT_EQ(FindText(KeptText(), state.common.settings.PrivacyCode), std::string::npos) << KeptText();
    second.reset();

    std::filesystem::remove(dir.File("Analytics"));
    std::filesystem::rename(dir.File("Analytics.away"), dir.File("Analytics"));
    for (int start = 0; start < 2; ++start) {
        StartAgain();
        TAnalyticsRec after;
        ParseUsageLineValue(AnalyticsValue("VarnAnalytics.dat", usageKey).value_or(""), after);
        EXPECT_NEAR(after.Mq1a - before.Mq1a, 0.2, 0.011) << "12 minutes of session, in hours";
        const std::optional<CountPair> pair =
            ParseCountPair("acad.exe", AnalyticsValue("AppAnalytics.dat", appKey).value_or(""));
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->InputWeight, expected.InputWeight);
        EXPECT_EQ(pair->ActiveTicks, expected.ActiveTicks);
        EXPECT_EQ(KeptText(), "");
    }
}

} // namespace
} // namespace wd::test
