/*
 * Exercises record-file handling: where each record file lies in the common folder, how task,
 * activity and session lines are built, checked and parsed back, how stored lines are enciphered
 * per key, and how the recent-documents list is pruned. Lines made by the builders are fed
 * straight into the parsers, so both sides must keep the same field order and formats. StoredLines
 * and LoadRecordLines sit on top of the cipher: only lines that decipher with the caller's key and
 * pass the record check count as own records.
 */
#include "platform/files/file_utils.h"
#include "platform/text/format.h"
#include "platform/time/datetime.h"
#include "shared/day_spans.h"
#include "shared/line_cipher.h"
#include "shared/record_file.h"
#include "shared/records.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

using test::TempDir;
using test::WriteTextFile;

TEST(RecordFolder, EachFileIsLookedForAtTheTopFirst) {
    // A file at the top wins whenever it exists; when neither copy exists the Session Log path
    // comes back, as the last case shows.
    struct Case {
        bool atTop, inSessionLog;
        bool expectTop;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, false}, {false, false, false}};
    for (const auto &c : cases) {
        TempDir dir;
        // The Session Log folder exists in every case, so the outcome depends only on where
        // Tasks.dat is.
        std::filesystem::create_directories(dir.File("Session Log"));
        if (c.atTop)
            WriteTextFile(dir.File("Tasks.dat"), "");
        if (c.inSessionLog)
            WriteTextFile(dir.File("Session Log/Tasks.dat"), "");
        std::string expected = c.expectTop ? dir.File("Tasks.dat") : dir.File("Session Log/Tasks.dat");
        EXPECT_EQ(RecordFilePath(dir.Path(), RecordKind::Task), expected) << c.atTop << c.inSessionLog;
    }
}

// The choice is made separately for each kind, so Sessions.dat can sit at the top while the other
// files sit in Session Log.
TEST(RecordFolder, DecidedPerFile) {
    TempDir dir;
    WriteTextFile(dir.File("Sessions.dat"), "");
    WriteTextFile(dir.File("Session Log/Tasks.dat"), "");
    EXPECT_EQ(RecordFilePath(dir.Path(), RecordKind::Session), dir.File("Sessions.dat"));
    EXPECT_EQ(RecordFilePath(dir.Path(), RecordKind::Task), dir.File("Session Log/Tasks.dat"));
    // Activity.dat exists nowhere, and the missing file still resolves to the Session Log path.
    EXPECT_EQ(RecordFilePath(dir.Path(), RecordKind::Activity), dir.File("Session Log/Activity.dat"));
    // RecentDocs.txt is always at the top.
    EXPECT_EQ(RecentDocsPath(dir.Path()), dir.File("RecentDocs.txt"));
}

TEST(RecordLines, TaskFromNineOhFiveToTenThirty) {
    DateTime day = EncodeDate(2026, 3, 9);
    DateTime start = day + EncodeTime(9, 5, 0, 0);
    DateTime end = day + EncodeTime(10, 30, 0, 0);
    // 10:30 minus 9:05 gives 01:25:00; the begin time has no leading zero on the hour, and the
    // empty info field leaves two bars side by side.
    EXPECT_EQ(TaskRecordLine("Ann", "Layout", "", start, end - start),
              "Ann|Layout||" + DaySerialText(DaySerial(day)) + "|9:05 AM|01:25:00");
}

TEST(RecordLines, ElapsedShowsHoursOfTheDay) {
    EXPECT_EQ(ElapsedText(EncodeTime(1, 2, 3, 0)), "01:02:03");
    // Only the time of day is shown: one day plus two hours prints 02:00:00, so whole days are
    // dropped.
    EXPECT_EQ(ElapsedText(1.0 + EncodeTime(2, 0, 0, 0)), "02:00:00");
    // A negative span prints as zero rather than going below it.
    EXPECT_EQ(ElapsedText(-0.01), "00:00:00");
}

TEST(RecordLines, ActivityWithoutDocument) {
    DateTime start = EncodeDate(2026, 3, 9) + EncodeTime(14, 0, 0, 0);
    // The second field itself holds a bar, so this line carries one field more than a task line;
    // that is the seven-field activity form IsRecordLine expects.
    std::string line =
        ActivityRecordLine("Ann", "No Document |Meeting", "room 2", start, EncodeTime(0, 30, 0, 0));
    EXPECT_EQ(line,
              "Ann|No Document |Meeting|room 2|" + DaySerialText(DaySerial(start)) + "|2:00 PM|00:30:00");
}

TEST(RecordLines, SessionRecordUsesTodayAndTheTimesOfDay) {
    DateTime today = EncodeDate(2026, 3, 9);
    // The start lies on the day before: only its time of day counts.
    std::string r =
        SessionRecordText("Ann", today + 0.5, today - 1 + 0.375, today + EncodeTime(23, 59, 59, 900));
    EXPECT_EQ(r, "Ann" + DaySerialText(DaySerial(today)) + "=(.3750-.9999)|");
}

// Task lines need six bar-separated fields and no control characters; activity lines need seven,
// so a task-shaped line fails as an activity. A session line needs digits right before "=":
// "46000=" with no user and no spans passes, a letter among the digits fails.
TEST(RecordLines, RecordChecks) {
    struct Case {
        RecordKind kind;
        const char *plain;
        bool valid;
    } cases[] = {
        {RecordKind::Task, "Ann|T|I|46000|9:05 AM|01:00:00", true},
        {RecordKind::Task, "Ann|T|46000|9:05 AM|01:00:00", false},
        {RecordKind::Task, "", false},
        {RecordKind::Task, "Ann|T|I|46000|9:05 AM|01:00\x01", false},
        {RecordKind::Activity, "Ann|No Document |Away||46000|9:05 AM|00:20:00", true},
        {RecordKind::Activity, "Ann|T|I|46000|9:05 AM|01:00:00", false},
        {RecordKind::Session, "Ann46000=(.3750-.4167)|", true},
        {RecordKind::Session, "46000=", true},
        {RecordKind::Session, "Ann4600x=(.3750-.4167)|", false},
        {RecordKind::Session, "no equals sign", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsRecordLine(c.kind, c.plain), c.valid) << c.plain;
}

TEST(SessionLines, ParseAndMerge) {
    // The user is whatever precedes the digits before "=", spaces included; each span keeps its
    // closing bar.
    auto day = ParseSessionDayLine("Ann Smith46000=(.3750-.4167)|(.5000-.5417)|");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->User, "Ann Smith");
    EXPECT_EQ(day->DayNo, 46000);
    ASSERT_EQ(day->Spans.size(), 2u);
    EXPECT_EQ(day->Spans[1], "(.5000-.5417)|");
    // Without a day number before "=" the line is refused.
    EXPECT_FALSE(ParseSessionDayLine("Ann=(.3750-.4167)|"));

    // Merging a new span into a line for the same user and day appends it after the spans already
    // there.
    auto merged = MergeSessionSpan("Ann46000=(.3750-.4167)|", "Ann46000=(.5000-.5417)|");
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, "Ann46000=(.3750-.4167)|(.5000-.5417)|");
    // The same period written twice (suspend request, then suspend) stays one span.
    EXPECT_FALSE(MergeSessionSpan(*merged, "Ann46000=(.3750-.4167)|"));
}

TEST(LogParsers, TaskLineRoundTrip) {
    DateTime start = EncodeDate(2026, 3, 9) + EncodeTime(9, 5, 0, 0);
    auto t = ParseTaskLine(TaskRecordLine("Ann", "Layout", "", start, EncodeTime(1, 25, 0, 0)), 0);
    EXPECT_EQ(t.User, "Ann");
    EXPECT_EQ(t.Task, "Layout");
    EXPECT_EQ(t.Info, "");
    // The parsed date is month/day/year without leading zeros.
    EXPECT_EQ(t.Date, "3/9/2026");
    EXPECT_EQ(t.BeginTime, "9:05 AM");
    EXPECT_EQ(t.Elapsed, "01:25:00");
    EXPECT_NEAR(t.BeginDateTime, start, 1e-6);
    // 1 h 25 min is 85/60 hours when no rounding step is given.
    EXPECT_NEAR(t.Hours, 85.0 / 60.0, 1e-9);
}

TEST(LogParsers, HoursRoundUp) {
    struct Case {
        const char *elapsed;
        int minutes;
        // The second argument is a step in minutes that hours round up to: 1:07 with 15 becomes
        // 1.25, exact multiples stay, any remainder goes up a whole step (one minute at 30 gives
        // 0.5), and 0 turns rounding off.
        double hours;
    } cases[] = {{"01:07:00", 15, 1.25},
                 {"02:00:00", 15, 2.0},
                 {"01:15:00", 15, 1.25},
                 {"01:07:00", 0, 67.0 / 60},
                 {"00:01:00", 30, 0.5}};
    for (const auto &c : cases) {
        auto t = ParseTaskLine(std::string("Ann|T|x|46000|9:00 AM|") + c.elapsed, c.minutes);
        EXPECT_NEAR(t.Hours, c.hours, 1e-9) << c.elapsed << " " << c.minutes;
    }
}

TEST(LogParsers, ActivityLineAndBadLines) {
    auto a = ParseActivityLine("Ann|No Document |Away||46000|2:00 PM|00:30:00", 0);
    // The file name keeps its trailing space as written.
    EXPECT_EQ(a.FileName, "No Document ");
    EXPECT_EQ(a.Activity, "Away");
    EXPECT_EQ(a.Info, "");
    EXPECT_NEAR(a.Hours, 0.5, 1e-9);
    EXPECT_GT(a.BeginDateTime, 0);

    // Only the elapsed field is unreadable, yet both hours and begin time come back as zero, not
    // just the hours.
    auto bad = ParseActivityLine("Ann|x|y|z|46000|2:00 PM|soon", 0);
    EXPECT_EQ(bad.Hours, 0);
    EXPECT_EQ(bad.BeginDateTime, 0);
    // A legacy date written as text.
    EXPECT_EQ(ParseTaskLine("Ann|T|I|99999999999|9:00 AM|01:00:00", 0).Date, "");
    EXPECT_EQ(ParseTaskLine("Ann|T|I|2958465|9:00 AM|01:00:00", 0).Date, "12/31/9999");
    auto legacy = ParseTaskLine("Ann|T|I|2012-06-13|9:00 AM|01:00:00", 0);
    EXPECT_EQ(legacy.Date, "6/13/2012");
    // 9:00 AM adds 0.375 of a day to the date.
    EXPECT_NEAR(legacy.BeginDateTime, EncodeDate(2012, 6, 13) + 0.375, 1e-6);
}

TEST(LogParsers, NormalizeLogDate) {
    struct Case {
        // Year-first with dashes, month/day with two-digit years and month-day-year with dashes
        // all normalize; 12 becomes 2012 and 99 becomes 1999. A month of 13, text, oversized
        // numbers and empty input all give an empty string.
        const char *in, *out;
    } cases[] = {{"2012-06-13", "6/13/2012"}, {"06/13/12", "6/13/2012"}, {"6-13-2012", "6/13/2012"},
                 {"12/31/99", "12/31/1999"},  {"2012-13-01", ""},        {"abc", ""},
                 {"99999999999-1-1", ""},     {"1/1/99999999999", ""},   {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeLogDate(c.in), c.out) << c.in;
}

TEST(StoredLines, OwnLinesAreKnownByTheirSalt) {
    // The cipher takes the plain line, a ten-character salt and the key.
    std::string own = EncipherLine("Ann46000=(.3750-.4167)|", "0123456789", "Secret42");
    EXPECT_EQ(DecipherOwnLine(own, "Secret42"), "Ann46000=(.3750-.4167)|");
    // A different key yields no line at all, which is how lines written under another code are
    // told apart from own ones.
    EXPECT_FALSE(DecipherOwnLine(own, "Public99"));
    EXPECT_FALSE(DecipherOwnLine("short", "Secret42"));
    // An empty line still round-trips to an empty string, distinct from a failed decipher.
    EXPECT_EQ(DecipherOwnLine(EncipherLine("", "0000000000", "Secret42"), "Secret42"), "");
    // EncipherNewLine draws its salt from the source instead of taking it as text.
    FixedSaltSource salts({5u});
    std::string fresh = EncipherNewLine("x|y", "Secret42", salts);
    EXPECT_EQ(DecipherOwnLine(fresh, "Secret42"), "x|y");
}

TEST(StoredLines, OnlyChangedLinesAreEncipheredAnew) {
    FixedSaltSource salts({1234567890u, 42u, 7u});
    const std::string key = "Secret42";
    std::string own1 = EncipherLine("Bob|T|I|46000|9:00 AM|01:00:00", "0000000001", key);
    std::string own2 = EncipherLine("Zed|T|I|46000|9:00 AM|01:00:00", "0000000002", key);
    std::string foreign = EncipherLine("Ann|T|I|46000|9:00 AM|01:00:00", "0000000003", "OtherCode");
    std::string damaged = own1.substr(0, own1.size() - 3);
    std::string withCr = "abc\rdef";
    // Separators are mixed on purpose: CRLF, a bare LF after the damaged line, a lone CR inside
    // one line, an empty line and no line end after the last.
    std::string content = own1 + "\r\n" + foreign + "\r\n" + damaged + "\n" + withCr + "\r\n\r\n" + own2;

    StoredLines file(key, &salts);
    // The predicate decides which deciphered lines count as own records; lines that fail it or do
    // not decipher keep only their stored text.
    file.Load(content, [](std::string_view p) { return IsRecordLine(RecordKind::Task, p); });
    // Six entries: the empty line counts, the lone CR does not split a line, and the last line
    // needs no terminator.
    ASSERT_EQ(file.Lines().size(), 6u);
    EXPECT_TRUE(file.Lines()[0].plain);
    EXPECT_FALSE(file.Lines()[1].plain);
    EXPECT_FALSE(file.Lines()[2].plain);
    EXPECT_EQ(file.Lines()[3].stored, withCr);
    EXPECT_TRUE(file.Lines()[5].plain);

    EXPECT_TRUE(file.InsertSorted("Cat|T|I|46000|9:00 AM|01:00:00"));
    // A line differing from Bob's only in letter case counts as already present and is not added.
    EXPECT_FALSE(file.InsertSorted("BOB|t|i|46000|9:00 am|01:00:00"));
    std::string text = file.Text();
    // The new line goes before the first own record that sorts after it; every other line is as it was.
    ASSERT_EQ(file.Lines().size(), 7u);
    EXPECT_EQ(*file.Lines()[5].plain, "Cat|T|I|46000|9:00 AM|01:00:00");
    // On output every line ends in CRLF, including the one that had a bare LF and the last one,
    // and the new line appears in its enciphered form.
    std::string expected = own1 + "\r\n" + foreign + "\r\n" + damaged + "\r\n" + withCr + "\r\n\r\n" +
                           file.Lines()[5].stored + "\r\n" + own2 + "\r\n";
    EXPECT_EQ(text, expected);
}

TEST(RecordFiles, LoadRecordLinesKeepsOwnRecordsSorted) {
    TempDir dir;
    const std::string key = "Secret42";
    std::string content = EncipherLine("Zed46000=(.5000-.5417)|", "0000000005", key) + "\r\n" +
                          EncipherLine("Ann46000=(.3750-.4167)|", "0000000006", key) + "\r\n" +
                          EncipherLine("Ann46000=(.3750-.4167)|", "0000000007", "Other") + "\r\n";
    WriteTextFile(dir.File("Sessions.dat"), content);
    // Only lines that decipher with the key come back, sorted by text, so Ann precedes Zed
    // whatever the file order; the line under another key is dropped.
    StringList lines = LoadRecordLines(dir.File("Sessions.dat"), key, RecordKind::Session);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "Ann46000=(.3750-.4167)|");
    EXPECT_EQ(lines[1], "Zed46000=(.5000-.5417)|");
    // A missing file gives an empty list.
    EXPECT_EQ(LoadRecordLines(dir.File("missing.dat"), key, RecordKind::Session).Count(), 0);
}

TEST(RecentDocs, PrunedByAgeAndExistence) {
    TempDir dir;
    DateTime now = EncodeDate(2026, 3, 20) + 0.5;
    for (const char *name : {"fresh.dwg", "old.dwg", "listed.dwg"})
        WriteTextFile(dir.File(name), "x");
    ASSERT_TRUE(SetFileModifiedDate(dir.File("fresh.dwg"), now - 2));
    ASSERT_TRUE(SetFileModifiedDate(dir.File("old.dwg"), now - 15));
    ASSERT_TRUE(SetFileModifiedDate(dir.File("listed.dwg"), now - 1));
    StringList fromFile(true), recent(true);
    fromFile.Add(dir.File("fresh.dwg"));
    fromFile.Add(dir.File("old.dwg"));
    fromFile.Add(dir.File("gone.dwg"));
    recent.Add(dir.File("listed.dwg"));
    recent.Add(dir.File("fresh.dwg"));
    // The cutoff is 14 days back: old.dwg at 15 days and gone.dwg, which does not exist, are
    // dropped, while fresh.dwg appears once although both lists hold it.
    StringList kept = PruneRecentDocs(fromFile, recent, now - 14);
    ASSERT_EQ(kept.Count(), 2);
    EXPECT_EQ(kept[0], dir.File("fresh.dwg"));
    EXPECT_EQ(kept[1], dir.File("listed.dwg"));
}

} // namespace
} // namespace wd
