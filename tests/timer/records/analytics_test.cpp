/*
 * Checks how timer state is loaded from and written to the enciphered usage and program analytics
 * files in the fixture's common folder. A usage line keyed by prefix, week and user holds the Mq
 * measures, and a program line holds one name(a,b) item per program. Tests cover start values when
 * no line exists, keeping lines that the key can't decipher, week changes that store the old week
 * before starting over, and writes that meet a held lock or a FIFO and are queued in Pending. Two
 * timers sharing one folder must add only what each counted since its last load or write.
 */
#include "platform/files/file_utils.h"
#include "shared/analytics_lines.h"
#include "shared/line_cipher.h"
#include "shared/record_file.h"
#include "timer/record_fixture.h"
#include "timer/records/analytics.h"

#include <sys/stat.h>

namespace wd {
namespace {

using test::ForeignLock;
using test::kPrivacyCode;
using test::ReadTextFile;
using test::RecordFixture;
using test::WriteTextFile;

// Same value as the fixture's LinePrefix, so lines built here match the ones the writers produce.
const std::string kPrefix = std::string(kPrivacyCode) + "WD4_";

// The deciphered lines of an analytics file, in file order.
std::vector<std::string> PlainLines(const std::string &path) {
    std::vector<std::string> out;
    StoredLines file(kPrivacyCode, nullptr);
    // The predicate accepts every line; a line the key can't decipher has no plain text and shows
    // as "<foreign>".
    file.Load(ReadTextFile(path), [](std::string_view) { return true; });
    for (const auto &l : file.Lines())
        out.push_back(l.plain.value_or("<foreign>"));
    return out;
}

// Builds file content the way the writer would, one CRLF-ended enciphered line each, with a fixed
// second argument and a key that can be changed to make foreign lines.
std::string Enciphered(const std::vector<std::string> &plain, const std::string &key = kPrivacyCode) {
    std::string content;
    for (const auto &l : plain)
        content += EncipherLine(l, "0000012345", key) + "\r\n";
    return content;
}

TEST(UsageAnalytics, LoadKeepsStartValuesWithoutALine) {
    RecordFixture f;
    LoadUsageAnalytics(f.state.records, f.state.common, *f.state.clock);
    // With no file to read, the start values stay and the week key is set from the clock.
    EXPECT_DOUBLE_EQ(f.state.records.UsageAnalytics.Mq1a, 0.00001);
    EXPECT_EQ(f.state.records.UsageAnalytics.Mq4b, 1);
    EXPECT_EQ(f.state.records.UsageAnalyticsWeek, AnalyticsWeekKey(f.clock.Now()));
}

TEST(UsageAnalytics, WriteThenLoad) {
    RecordFixture f;
    std::string path = f.dir.File("Analytics/VarnAnalytics.dat");
    std::string week = AnalyticsWeekKey(f.clock.Now());
    std::string foreign =
        EncipherLine(kPrefix + "03?" + week + "Ann Smith=Mq1(9.00,9.00)", "0000000001", "Other");
    WriteTextFile(path, foreign + "\r\n\r\n");
    LoadUsageAnalytics(f.state.records, f.state.common, *f.state.clock);
    WriteUsageAnalytics(f.state);
    auto lines = PlainLines(path);
    ASSERT_EQ(lines.size(), 2u); // the blank line is gone, the foreign line kept
    EXPECT_EQ(lines[0], "<foreign>");
    // The start value 0.00001 of Mq1a prints as 0.00 with two decimals.
    EXPECT_EQ(lines[1], UsageLineKey(kPrefix, week, "Ann Smith") +
                            "Mq1(0.00,0.00)Mq2(1.00,1.00)Mq3(1.00,1.00)Mq4(1,1)Mq5(1,1)Mq6(1,1)Mq7()Mq8()");
    // The foreign line is kept byte for byte at the head of the file, not re-enciphered.
    EXPECT_EQ(ReadTextFile(path).substr(0, foreign.size()), foreign);

    f.state.records.UsageAnalytics.Mq4a = 500;
    f.state.records.UsageAnalytics.Mq1a = 2.25;
    WriteUsageAnalytics(f.state);
    // The second write replaces the user's line for the week instead of adding another.
    ASSERT_EQ(PlainLines(path).size(), 2u);

    StringList own = LoadAnalyticsLines(path, kPrivacyCode, kPrefix);
    ASSERT_EQ(own.Count(), 1);
    // Only Mq1a changed, so the second Mq1 value stays 0.00.
    EXPECT_NE(own[0].find("Mq1(2.25,0.00)"), std::string::npos);

    RecordFixture g;
    g.state.common.settings.CommonFileLocation = f.dir.Path();
    // A fresh timer pointed at the same folder reads the written values back.
    LoadUsageAnalytics(g.state.records, g.state.common, *g.state.clock);
    EXPECT_EQ(g.state.records.UsageAnalytics.Mq4a, 500);
    EXPECT_DOUBLE_EQ(g.state.records.UsageAnalytics.Mq1a, 2.25);
}

TEST(UsageAnalytics, MissingAnalyticsFolderIsMadeInTheCommonFolder) {
    RecordFixture f;
    std::filesystem::remove_all(f.dir.File("Analytics"));
    f.state.records.UsageAnalytics.Mq4a = 77;
    // The common folder exists, so the write recreates the missing Analytics folder inside it.
    WriteUsageAnalytics(f.state);
    ASSERT_EQ(PlainLines(f.dir.File("Analytics/VarnAnalytics.dat")).size(), 1u);
}

TEST(UsageAnalytics, MissingCommonFolderSkipsTheWriteAndKeepsTheValues) {
    RecordFixture f;
    std::string common = f.dir.File("share");
    f.state.common.settings.CommonFileLocation = common;
    f.state.records.UsageAnalytics.Mq4a = 77;
    // The common folder itself is missing, so nothing is created and the counted values are kept
    // for a later write.
    WriteUsageAnalytics(f.state);
    EXPECT_FALSE(std::filesystem::exists(common));
    EXPECT_EQ(f.state.records.UsageAnalytics.Mq4a, 77);
    std::filesystem::create_directories(common);
    WriteUsageAnalytics(f.state);
    ASSERT_EQ(PlainLines(common + "/Analytics/VarnAnalytics.dat").size(), 1u);
}

TEST(UsageAnalytics, WeekChangeStoresTheOldWeekAndStartsOver) {
    // Saturday evening; the next tick falls on Sunday, which belongs to the next analytics week.
    RecordFixture f(EncodeDate(2026, 3, 14) + EncodeTime(23, 0, 0, 0));
    std::string path = f.dir.File("Analytics/VarnAnalytics.dat");
    LoadUsageAnalytics(f.state.records, f.state.common, *f.state.clock);
    std::string oldWeek = f.state.records.UsageAnalyticsWeek;
    f.state.records.UsageAnalytics.Mq4a = 1000;
    f.state.records.UsageAnalytics.Mq4b = 2000;

    // One in the morning on 15 March gives a different week key than 23:00 on the 14th.
    f.clock.Set(EncodeDate(2026, 3, 15) + EncodeTime(1, 0, 0, 0));
    std::string newWeek = AnalyticsWeekKey(f.clock.Now());
    ASSERT_NE(oldWeek, newWeek);
    // Writes the old week's line with its counts, resets the counters and adopts the new week key.
    CheckAnalyticsWeek(f.state);

    EXPECT_EQ(f.state.records.UsageAnalyticsWeek, newWeek);
    EXPECT_EQ(f.state.records.UsageAnalytics.Mq4a, 1);
    auto lines = PlainLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, UsageLineKey(kPrefix, oldWeek, "Ann Smith").size()),
              UsageLineKey(kPrefix, oldWeek, "Ann Smith"));
    EXPECT_NE(lines[0].find("Mq4(1000,2000)"), std::string::npos);

    f.state.records.UsageAnalytics.Mq4a = 5;
    WriteUsageAnalytics(f.state);
    lines = PlainLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Mq4(1000,2000)"), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, UsageLineKey(kPrefix, newWeek, "Ann Smith").size()),
              UsageLineKey(kPrefix, newWeek, "Ann Smith"));
    // Mq4a was set to 5, and Mq4b went back to its start value 1 after the reset.
    EXPECT_NE(lines[1].find("Mq4(5,1)"), std::string::npos);
}

TEST(UsageAnalytics, WeekChangeWhileLockedIsWrittenLater) {
    RecordFixture f(EncodeDate(2026, 3, 14) + EncodeTime(23, 0, 0, 0));
    std::string path = f.dir.File("Analytics/VarnAnalytics.dat");
    LoadUsageAnalytics(f.state.records, f.state.common, *f.state.clock);
    f.state.records.UsageAnalytics.Mq5a = 42;
    f.clock.Set(EncodeDate(2026, 3, 15) + EncodeTime(1, 0, 0, 0));
    {
        ForeignLock lock({path});
        // This write follows the week change while the other process holds the file, so the old
        // week is queued in Pending.UsageWeeks instead of written.
        WriteUsageAnalytics(f.state);
        EXPECT_EQ(f.state.records.Pending.UsageWeeks.size(), 1u);
    }
    // The lock is gone once the block ends, so the flush writes the queued week and returns true.
    EXPECT_TRUE(FlushPendingRecords(f.state));
    auto lines = PlainLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Mq5(42,1)"), std::string::npos);
}

// One user on two displays: two timers of the user count into the same usage line and the same
// program item. Each write adds what that timer counted since it loaded or wrote the line; the
// measures the timers never change stay as the file has them.
TEST(UsageAnalytics, TwoTimersOfOneUserAddTheirCounts) {
    RecordFixture one, two;
    two.state.common.settings.CommonFileLocation = one.dir.Path();
    const std::string week = AnalyticsWeekKey(one.clock.Now());
    const std::string usagePath = one.dir.File("Analytics/VarnAnalytics.dat");
    WriteTextFile(usagePath, Enciphered({UsageLineKey(kPrefix, week, "Ann Smith") +
                                         "Mq1(1.00,7.00)Mq2(1.00,1.00)Mq3(1.00,1.00)Mq4(10,10)Mq5(1,1)"
                                         "Mq6(3,4)Mq7(note)Mq8()"}));
    for (RecordFixture *f : {&one, &two}) {
        LoadUsageAnalytics(f->state.records, f->state.common, *f->state.clock);
        // The last two numbers are the counts this program starts with before the file is read.
        f->state.apps.RunningApps.MonitorApps.push_back(TAppData{"acad.exe", 0, 10, 10, 0, 0, {}});
        LoadAppAnalytics(f->state, kAllApps);
    }
    for (int round = 0; round < 10; ++round) {
        for (RecordFixture *f : {&one, &two}) {
            f->state.records.UsageAnalytics.Mq1a += 0.25;
            f->state.records.UsageAnalytics.Mq4a += 5;
            f->state.records.UsageAnalytics.Mq5b += 2;
            f->state.apps.RunningApps.MonitorApps[0].ActiveTicks += 3;
            WriteUsageAnalytics(f->state);
            WriteAllAppAnalytics(f->state);
        }
    }
    StringList own = LoadAnalyticsLines(usagePath, kPrivacyCode, kPrefix);
    ASSERT_EQ(own.Count(), 1);
    // Worked counts: twenty writes across both timers give Mq1 1.00 + 20 × 0.25 = 6.00, Mq4 10 +
    // 20 × 5 = 110 and Mq5b 1 + 20 × 2 = 41, while Mq1b, Mq6 and Mq7 keep the file's 7.00, (3,4)
    // and note.
    EXPECT_EQ(own[0],
              UsageLineKey(kPrefix, week, "Ann Smith") +
                  "Mq1(6.00,7.00)Mq2(1.00,1.00)Mq3(1.00,1.00)Mq4(110,10)Mq5(1,41)Mq6(3,4)Mq7(note)Mq8()");
    // Each write adds its timer's 3 ticks, so the program item reaches 20 × 3 = 60 with the input
    // weight left at 0.
    EXPECT_EQ(PlainLines(one.dir.File("Analytics/AppAnalytics.dat")),
              (std::vector<std::string>{AppLineKey(kPrefix, "Ann Smith", week) + "acad.exe(0,60)"}));
}

TEST(AppAnalytics, ProgramsAreMatchedAsWholeItems) {
    RecordFixture f;
    std::string week = AnalyticsWeekKey(f.clock.Now());
    std::string key = AppLineKey(kPrefix, "Ann Smith", week);
    std::string path = f.dir.File("Analytics/AppAnalytics.dat");
    // "bcd.exe" is the tail of "abcd.exe", so a match on part of an item would pick up the wrong
    // counts.
    WriteTextFile(path, Enciphered({key + "abcd.exe(10,20)"}));
    auto &monitor = f.state.apps.RunningApps.MonitorApps;
    monitor.push_back(TAppData{"bcd.exe", 0, 10, 10, 0, 0, {}});
    monitor.push_back(TAppData{"abcd.exe", 0, 11, 11, 0, 0, {}});

    LoadAppAnalytics(f.state, "bcd.exe");
    // Loading only bcd.exe finds no item of that name and leaves its counts untouched.
    EXPECT_EQ(monitor[0].InputWeight, 0);
    EXPECT_EQ(monitor[0].ActiveTicks, 0);

    LoadAppAnalytics(f.state, kAllApps);
    // Loading all programs gives bcd.exe the start tick count 1 and abcd.exe its stored (10,20).
    EXPECT_EQ(monitor[0].ActiveTicks, 1);
    EXPECT_EQ(monitor[1].InputWeight, 10);
    EXPECT_EQ(monitor[1].ActiveTicks, 20);

    monitor[0].InputWeight = 3;
    monitor[0].ActiveTicks = 9;
    WriteAppAnalytics(f.state, "bcd.exe", AppArray::Monitor, 0);
    // The new item is added after abcd.exe on the same line, and abcd.exe keeps its stored pair.
    EXPECT_EQ(PlainLines(path), (std::vector<std::string>{key + "abcd.exe(10,20)bcd.exe(3,9)"}));
}

TEST(AppAnalytics, TheRunningApplicationsStoreWritesTheFile) {
    RecordFixture f;
    f.state.apps.RunningApps.MonitorApps.push_back(TAppData{"acad.exe", 0, 10, 10, 12, 34, {}});
    FileAppAnalytics store(f.state);
    // Both calls go through the AppAnalyticsStore base, with the apps state passed in.
    AppAnalyticsStore &analytics = store;
    analytics.WriteAppAnalytics(f.state.apps, "acad.exe", AppArray::Monitor, 0);
    std::string key = AppLineKey(kPrefix, "Ann Smith", AnalyticsWeekKey(f.clock.Now()));
    EXPECT_EQ(PlainLines(f.dir.File("Analytics/AppAnalytics.dat")),
              (std::vector<std::string>{key + "acad.exe(12,34)"}));
    f.state.apps.RunningApps.MonitorApps[0].ActiveTicks = 0;
    analytics.LoadAppAnalytics(f.state.apps, "acad.exe");
    // The count was cleared, so 34 can only come from the file.
    EXPECT_EQ(f.state.apps.RunningApps.MonitorApps[0].ActiveTicks, 34);
}

TEST(AppAnalytics, SamePairLeavesTheFileAlone) {
    RecordFixture f;
    std::string key = AppLineKey(kPrefix, "Ann Smith", AnalyticsWeekKey(f.clock.Now()));
    std::string path = f.dir.File("Analytics/AppAnalytics.dat");
    std::string before = Enciphered({key + "acad.exe(4,8)"});
    WriteTextFile(path, before);
    f.state.apps.RunningApps.IgnoreApps.push_back(TAppData{"acad.exe", 0, 5, 5, 0, 0, {}});
    LoadAppAnalytics(f.state, "acad.exe");
    // The pair loaded was (4,8) and is written back unchanged, so the file keeps the very same
    // bytes.
    WriteAppAnalytics(f.state, "acad.exe", AppArray::Ignore, 0);
    EXPECT_EQ(ReadTextFile(path), before);
}

TEST(AppAnalytics, WeekChangeStoresTheOldWeekAndReloads) {
    RecordFixture f(EncodeDate(2026, 3, 14) + EncodeTime(23, 0, 0, 0));
    std::string path = f.dir.File("Analytics/AppAnalytics.dat");
    auto &monitor = f.state.apps.RunningApps.MonitorApps;
    monitor.push_back(TAppData{"acad.exe", 0, 10, 10, 0, 0, {}});
    LoadAppAnalytics(f.state, kAllApps);
    std::string oldWeek = f.state.records.AppAnalyticsWeek;
    monitor[0].InputWeight = 40;
    monitor[0].ActiveTicks = 90;

    f.clock.Set(EncodeDate(2026, 3, 15) + EncodeTime(1, 0, 0, 0));
    // The old week's line is stored with (40,90), and the reload for the new week finds no item,
    // so both counts start again at 1.
    CheckAnalyticsWeek(f.state);
    EXPECT_EQ(monitor[0].InputWeight, 1);
    EXPECT_EQ(monitor[0].ActiveTicks, 1);
    monitor[0].ActiveTicks = 7;
    WriteAppAnalytics(f.state, "acad.exe", AppArray::Monitor, 0);
    std::string newWeek = AnalyticsWeekKey(f.clock.Now());
    EXPECT_EQ(PlainLines(path),
              (std::vector<std::string>{AppLineKey(kPrefix, "Ann Smith", oldWeek) + "acad.exe(40,90)",
                                        AppLineKey(kPrefix, "Ann Smith", newWeek) + "acad.exe(1,7)"}));
}

TEST(AppAnalytics, AFileInTheWayIsNeverReplaced) {
    RecordFixture f;
    std::string path = f.dir.File("Analytics/AppAnalytics.dat");
    // A FIFO stands where the file would go; the write must neither replace it nor block on it.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    f.state.apps.RunningApps.MonitorApps.push_back(TAppData{"acad.exe", 0, 10, 10, 3, 4, {}});
    WriteAllAppAnalytics(f.state);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(f.state.records.Pending.AppPairs.size(), 1u);
    // The unwritten pair (3,4) is queued instead of lost.
    EXPECT_EQ(f.state.records.Pending.AppPairs[0].Pair, (CountPair{3, 4}));
}

} // namespace
} // namespace wd
