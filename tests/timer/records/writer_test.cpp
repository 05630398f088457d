/*
 * Tests the record writers, which write task, activity and session lines, the recent-documents
 * list and analytics through a RecordFixture whose folder holds the record files. Each writer
 * reads the state fields, writes an enciphered line to its file and clears the fields it has
 * recorded. When a file is locked elsewhere, cannot be read, or sits in a missing common folder,
 * the line waits in the pending lists in memory. FlushPendingRecords, or the next write of that
 * file, writes the waiting lines. KeepPendingRecords moves them to a file in the user's data
 * folder, and a later run's flush writes that file's lines once.
 */
#include "platform/files/file_utils.h"
#include "platform/text/format.h"
#include "shared/day_spans.h"
#include "shared/line_cipher.h"
#include "shared/records.h"
#include "timer/process/timer.h"
#include "timer/record_fixture.h"
#include "timer/records/analytics.h"

#include <sys/stat.h>

namespace wd {
namespace {

using test::ForeignLock;
using test::kPrivacyCode;
using test::PromptRecorder;
using test::ReadTextFile;
using test::RecordFixture;
using test::WriteTextFile;

// Reads a record file back as plain lines by deciphering it with the fixture's privacy code. Every
// assertion on file contents goes through this reader rather than through raw bytes.
std::vector<std::string> Records(const RecordFixture &f, RecordKind kind) {
    return LoadRecordLines(RecordFilePath(f.dir.Path(), kind), kPrivacyCode, kind).Lines();
}

// The info is always "rev B", so tests that check a parsed or stored task line can expect that
// field without setting it.
void StartTask(RecordFixture &f, const std::string &name, DateTime start) {
    f.state.session.TaskName = name;
    f.state.session.TaskInfo = "rev B";
    f.state.session.TaskStart = start;
}

// Runs one task through the writer. The test checks the stored line, then checks that the task
// fields are emptied, that TaskClosed is set and that the prompt suppression is lifted, because
// TaskRePrompt is on.
TEST(WriteTaskRecord, RecordsTheTaskAndEndsIt) {
    RecordFixture f;
    PromptRecorder prompts;
    f.state.services.prompts = &prompts;
    f.state.common.settings.TaskRePrompt = true;
    DateTime day = EncodeDate(2026, 3, 10);
    StartTask(f, "Layout", day + EncodeTime(9, 5, 0, 0));
    f.state.session.PerformAs = "Bob";
    f.state.session.TaskPromptSuppressed = true;

    WriteTaskRecord(f.state);

    auto lines = Records(f, RecordKind::Task);
    ASSERT_EQ(lines.size(), 1u);
    // PerformAs replaces the user field. The fixture clock's time minus the 9:05 start gives the
    // 01:25:00 duration that the line stores.
    EXPECT_EQ(lines[0], "Bob|Layout|rev B|" + DaySerialText(DaySerial(day)) + "|9:05 AM|01:25:00");
    EXPECT_TRUE(IsRegularFile(f.dir.File("Session Log/Tasks.dat")));
    EXPECT_EQ(f.state.session.TaskName, "");
    EXPECT_EQ(f.state.session.TaskStart, 0);
    EXPECT_EQ(f.state.session.TaskInfo, "");
    EXPECT_TRUE(f.state.session.TaskClosed);
    EXPECT_FALSE(f.state.session.TaskPromptSuppressed);
    // Re-prompting goes through the prompt service in this order: the caption is set first, then
    // the task window is shown.
    EXPECT_EQ(prompts.calls, (std::vector<std::string>{"caption Sleep", "show TaskWin"}));
}

TEST(WriteTaskRecord, EmptyPerformAsIsTheCurrentUser) {
    RecordFixture f;
    // The clock value minus 0.01 is a start 0.01 day (14.4 minutes) earlier, in DateTime day
    // units.
    StartTask(f, "Layout", f.clock.Now() - 0.01);
    WriteTaskRecord(f.state);
    auto lines = Records(f, RecordKind::Task);
    ASSERT_EQ(lines.size(), 1u);
    // The first 17 characters are "Ann Smith|Layout|". The fixture's current user fills the empty
    // PerformAs.
    EXPECT_EQ(lines[0].substr(0, 17), "Ann Smith|Layout|");
}

TEST(WriteTaskRecord, WithoutTaskNothingIsWritten) {
    RecordFixture f;
    // Even with no task name, the writer clears leftover info and creates no Tasks.dat.
    f.state.session.TaskInfo = "left over";
    WriteTaskRecord(f.state);
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("Session Log/Tasks.dat")));
    EXPECT_EQ(f.state.session.TaskInfo, "");
}

TEST(WriteActivityRecord, RecordsAndEmptiesTheActivity) {
    RecordFixture f;
    DateTime start = f.clock.Now() - EncodeTime(0, 30, 0, 0);
    f.state.session.ActivityText = "No Document |Meeting";
    f.state.session.ActivityInfo = "room 2";
    f.state.session.ActivityStart = start;
    f.state.session.ActivityElapsed = EncodeTime(0, 30, 0, 0);
    // The activity starts 30 minutes before now and lasts 30 minutes. After the write, its text
    // and info are empty, ready for the next activity.
    WriteActivityRecord(f.state);
    EXPECT_EQ(f.state.session.ActivityText, "");
    EXPECT_EQ(f.state.session.ActivityInfo, "");

    // A shut-down after it closes the pending period with its word alone: no field of the last record.
    f.state.session.ActivityText += " Wendrake Shutdown";
    // The first write emptied ActivityText, so the += above leaves " Wendrake Shutdown" alone. The
    // file-name field is then added in front of it, and the info stays empty.
    f.state.session.ActivityText = "No Document |" + f.state.session.ActivityText;
    WriteActivityRecord(f.state);

    auto lines = Records(f, RecordKind::Activity);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto &l : lines)
        EXPECT_EQ(std::count(l.begin(), l.end(), '|'), 6) << l;
    // Sorted: " Wendrake Shutdown" comes before "Meeting".
    EXPECT_EQ(ParseActivityLine(lines[0], 0).Activity, " Wendrake Shutdown");
    auto a = ParseActivityLine(lines[1], 0);
    EXPECT_EQ(a.FileName, "No Document ");
    EXPECT_EQ(a.Activity, "Meeting");
    EXPECT_EQ(a.Info, "room 2");
    // The 30 minutes of elapsed time read back as 0.5 hours.
    EXPECT_NEAR(a.Hours, 0.5, 1e-9);
}

TEST(WriteSessionRecord, TwoSessionsOfOneUserAndDayMakeOneLine) {
    RecordFixture f;
    PromptRecorder prompts;
    f.state.services.prompts = &prompts;
    DateTime day = EncodeDate(2026, 3, 10);
    // Day fractions 0.375 and 0.4167 are 9:00 and about 10:00. The line stores them to four
    // decimals as "(.3750-.4167)".
    f.state.session.SessionStart = day + 0.375;
    f.state.session.SessionEnd = day + 0.4167;
    std::string first = BuildSessionRecord(*f.state.clock, f.state.common, f.state.session);
    WriteSessionRecord(f.state, first);
    f.state.session.SessionStart = day + 0.5;
    f.state.session.SessionEnd = day + 0.5417;
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    // Written again before the next tick (suspend request, then suspend): no second copy.
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    // Writing the first session again leaves the existing span as it is. Spans of one user and day
    // are merged without duplicates, not appended blindly.
    WriteSessionRecord(f.state, first);
    f.state.common.CurrentUser = "Bob";
    // A different user on the same day gets a line of their own, sorted after Ann Smith.
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));

    auto lines = Records(f, RecordKind::Session);
    std::string serial = DaySerialText(DaySerial(day));
    ASSERT_EQ(lines.size(), 2u);
    // The user name, the day serial and "=" come first, then each span of that day in time order,
    // each ended by "|".
    EXPECT_EQ(lines[0], "Ann Smith" + serial + "=(.3750-.4167)|(.5000-.5417)|");
    EXPECT_EQ(lines[1], "Bob" + serial + "=(.5000-.5417)|");
    EXPECT_TRUE(prompts.calls.empty()); // no task runs: nothing to ask
}

TEST(WriteSessionRecord, AsksAboutARunningTask) {
    RecordFixture f;
    PromptRecorder prompts;
    f.state.services.prompts = &prompts;
    f.state.session.TaskName = "Layout";
    f.state.session.SessionStart = f.clock.Now() - 0.01;
    f.state.session.SessionEnd = f.clock.Now();
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    // When a task is still running at session end, the writer asks to finish it by showing
    // FinishWin and nothing else.
    EXPECT_EQ(prompts.calls, (std::vector<std::string>{"show FinishWin"}));
}

// The file names found in the last window are forgotten, so the next tick looks anew, also when
// the record could not be written and waits in memory.
TEST(WriteSessionRecord, ForgetsTheFileNamesFoundInTheWindow) {
    // The same checks run with and without a foreign lock. Clearing the tick's file names must not
    // depend on whether the line was written or kept pending.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "Sessions.dat locked" : "written");
        RecordFixture f;
        std::optional<ForeignLock> lock;
        if (locked)
            lock.emplace(std::vector<std::string>{RecordFilePath(f.dir.Path(), RecordKind::Session)});
        f.state.tick.FileNameUnderCur = "/p/plan.dwg";
        f.state.tick.FileNameInChild = "/p/plan.dwg";
        f.state.tick.FileNameInParent = "/p/site.dwg";
        f.state.session.SessionStart = f.clock.Now() - 0.01;
        f.state.session.SessionEnd = f.clock.Now();
        WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
        // Under the lock, the line waits in memory instead of being lost.
        EXPECT_EQ(f.state.records.Pending.Sessions.size(), locked ? 1u : 0u);
        EXPECT_EQ(f.state.tick.FileNameUnderCur, "");
        EXPECT_EQ(f.state.tick.FileNameInChild, "");
        EXPECT_EQ(f.state.tick.FileNameInParent, "");
    }
}

TEST(WriteSessionRecord, ForeignAndDamagedLinesSurviveByteForByte) {
    RecordFixture f;
    DateTime day = EncodeDate(2026, 3, 10);
    std::string serial = DaySerialText(DaySerial(day));
    // This line is enciphered under another code. It cannot be read with the fixture's code, yet
    // it must be kept as it is.
    std::string foreign = EncipherLine("Ann Smith" + serial + "=(.1000-.2000)|", "0123456789", "OtherCode");
    std::string noEquals = EncipherLine("not a session line", "1111111111", kPrivacyCode);
    std::string untouched = EncipherLine("Zoe" + serial + "=(.1000-.2000)|", "2222222222", kPrivacyCode);
    std::string binary("\x01\x02\xff\xfe garbage", 12);
    std::string path = f.dir.File("Sessions.dat");
    // Four lines the writer cannot interpret or does not own: a foreign code, a line without "=",
    // raw bytes and another user's line. Each must come back unchanged with its CRLF.
    WriteTextFile(path, foreign + "\r\n" + noEquals + "\r\n" + binary + "\r\n" + untouched + "\r\n");

    f.state.session.SessionStart = day + 0.375;
    f.state.session.SessionEnd = day + 0.4167;
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));

    std::string content = ReadTextFile(path);
    for (const auto &kept : {foreign, noEquals, binary, untouched})
        EXPECT_NE(content.find(kept + "\r\n"), std::string::npos);
    auto lines = Records(f, RecordKind::Session);
    // The two lines are the new Ann Smith line and Zoe's untouched one. The foreign, malformed and
    // binary lines do not decipher into records.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Ann Smith" + serial + "=(.3750-.4167)|");
}

TEST(WriteSessionRecord, KeepsRecentDocs) {
    RecordFixture f;
    DateTime now = f.clock.Now();
    for (const char *name : {"kept.dwg", "old.dwg", "new.dwg"})
        WriteTextFile(f.dir.File(name), "x");
    // DateTime arithmetic is in days: old.dwg was last changed 15 days ago and kept.dwg 3 days
    // ago.
    ASSERT_TRUE(SetFileModifiedDate(f.dir.File("old.dwg"), now - 15));
    ASSERT_TRUE(SetFileModifiedDate(f.dir.File("kept.dwg"), now - 3));
    WriteTextFile(f.dir.File("RecentDocs.txt"), f.dir.File("kept.dwg") + "\r\n" + f.dir.File("old.dwg") +
                                                    "\r\n" + f.dir.File("gone.dwg") + "\r\n");
    f.state.records.RecentDocsList.Add(f.dir.File("new.dwg"));
    f.state.session.SessionStart = now - 0.01;
    f.state.session.SessionEnd = now;
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    // The 15-day-old entry and the missing gone.dwg are dropped, while kept.dwg stays. The list in
    // memory (new.dwg) is added after the entries already in the file.
    EXPECT_EQ(ReadTextFile(f.dir.File("RecentDocs.txt")),
              f.dir.File("kept.dwg") + "\r\n" + f.dir.File("new.dwg") + "\r\n");
    // After the save, the in-memory list holds one entry.
    EXPECT_EQ(f.state.records.RecentDocsList.Count(), 1);
}

// A drawing whose name holds a line break would come back from the file as two bogus entries.
TEST(WriteSessionRecord, APathHoldingALineBreakIsLeftOutOfRecentDocs) {
    RecordFixture f;
    f.state.common.log.SetPath(f.dir.File("WendrakeError.log"));
    f.state.common.log.SetLoggingEnabled(true);
    // Files named "a" and "a\nb.dwg" both exist. If the broken path were written, reading it back
    // would give entries that look like real files.
    for (const char *name : {"plan.dwg", "a", "a\nb.dwg", "c\rd.dwg"})
        WriteTextFile(f.dir.File(name), "x");
    for (const char *name : {"plan.dwg", "a\nb.dwg", "c\rd.dwg"})
        f.state.records.RecentDocsList.Add(f.dir.File(name));
    f.state.session.SessionStart = f.clock.Now() - 0.01;
    f.state.session.SessionEnd = f.clock.Now();
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    EXPECT_EQ(ReadTextFile(f.dir.File("RecentDocs.txt")), f.dir.File("plan.dwg") + "\r\n");
    const std::string log = ReadTextFile(f.dir.File("WendrakeError.log"));
    // The log shows the break escaped as "\n", so the entry stays on one log line.
    EXPECT_NE(log.find("a path holding a line break is left out: " + f.dir.File("a\\nb.dwg")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("left out: " + f.dir.File("c\\rd.dwg")), std::string::npos) << log;
    // Only the file is filtered. The in-memory list still holds all three paths for the running
    // tick.
    EXPECT_EQ(f.state.records.RecentDocsList.Count(), 3) << "the tick still knows the drawings";
}

TEST(WriteSessionRecord, AMissingCommonFolderIsNeverMade) {
    RecordFixture f;
    const std::string common = f.dir.File("share");
    // The common folder does not exist. The writer must not create it: a missing folder may be a
    // share that is not mounted.
    f.state.common.settings.CommonFileLocation = common;
    WriteTextFile(f.dir.File("recent.dwg"), "x");
    f.state.records.RecentDocsList.Add(f.dir.File("recent.dwg"));
    f.state.session.SessionStart = f.clock.Now() - 0.01;
    f.state.session.SessionEnd = f.clock.Now();
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    EXPECT_FALSE(std::filesystem::exists(common));
    // The session waits in memory until the folder appears.
    EXPECT_EQ(f.state.records.Pending.Sessions.size(), 1u);

    std::filesystem::create_directories(common);
    // A flush after the folder exists writes the waiting session into the common folder's session
    // file.
    EXPECT_TRUE(FlushPendingRecords(f.state));
    EXPECT_EQ(Records(f, RecordKind::Session).size(), 0u); // the fixture's folder is not the common one
    EXPECT_EQ(LoadRecordLines(RecordFilePath(common, RecordKind::Session), kPrivacyCode, RecordKind::Session)
                  .Count(),
              1);
}

TEST(RecordWriters, ALockHeldElsewhereKeepsTheRecordForLater) {
    RecordFixture f;
    std::string path = f.dir.File("Tasks.dat");
    // An existing line in another cipher is there so the test can check that the file stays byte
    // for byte unchanged while it is locked.
    std::string foreign = EncipherLine("Old|T|I|46000|9:00 AM|01:00:00", "0123456789", "OtherCode");
    WriteTextFile(path, foreign + "\r\n");
    ForeignLock lock({path});

    StartTask(f, "Layout", f.clock.Now() - 0.01);
    auto begin = std::chrono::steady_clock::now();
    WriteTaskRecord(f.state);
    auto waited = std::chrono::steady_clock::now() - begin;
    // The writer gives up on the lock within a bound instead of waiting for it to be released.
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    // The task still counts as recorded: its fields are cleared even though the line only sits in
    // the pending list.
    EXPECT_EQ(f.state.session.TaskName, "");
    ASSERT_EQ(f.state.records.Pending.Tasks.size(), 1u);
    EXPECT_EQ(ReadTextFile(path), foreign + "\r\n");

    lock.Release();
    EXPECT_TRUE(FlushPendingRecords(f.state));
    EXPECT_TRUE(f.state.records.Pending.Tasks.empty());
    auto lines = Records(f, RecordKind::Task);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 17), "Ann Smith|Layout|");
    // The flush adds its line after the existing foreign line, which keeps its place at the start
    // of the file.
    EXPECT_EQ(ReadTextFile(path).substr(0, foreign.size() + 2), foreign + "\r\n");
}

TEST(RecordWriters, PendingRecordsGoOutWithTheNextWriteOfTheirFile) {
    RecordFixture f;
    std::string path = f.dir.File("Session Log/Sessions.dat");
    DateTime day = EncodeDate(2026, 3, 10);
    {
        ForeignLock lock({path});
        f.state.session.SessionStart = day + 0.375;
        f.state.session.SessionEnd = day + 0.4167;
        WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
        EXPECT_EQ(f.state.records.Pending.Sessions.size(), 1u);
    }
    f.state.session.SessionStart = day + 0.5;
    f.state.session.SessionEnd = day + 0.5417;
    // This write carries the pending 9:00 span along with the new 12:00 span. Both merge into one
    // line for the day, and the pending list empties.
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    EXPECT_TRUE(f.state.records.Pending.Sessions.empty());
    auto lines = Records(f, RecordKind::Session);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Ann Smith" + DaySerialText(DaySerial(day)) + "=(.3750-.4167)|(.5000-.5417)|");
}

TEST(RecordWriters, AnExistingFileThatCannotBeReadIsNeverReplaced) {
    RecordFixture f;
    // Something that is there but cannot be read as the file: a FIFO in place of Sessions.dat.
    std::string path = f.dir.File("Session Log/Sessions.dat");
    // A FIFO exists in the file system but holds no file contents. Opening one for reading can
    // block until a writer appears.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    f.state.session.SessionStart = f.clock.Now() - 0.01;
    f.state.session.SessionEnd = f.clock.Now();
    auto begin = std::chrono::steady_clock::now();
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    // The time bound shows that the write did not hang on the FIFO.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1500));
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    // The FIFO is still in place and was not replaced by a regular file, and the record waits in
    // memory.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(f.state.records.Pending.Sessions.size(), 1u);
}

TEST(RecordWriters, ShutDownSaveWithEveryFileLockedFitsTheDelay) {
    RecordFixture f;
    // With a 500 ms wait for each of the six locked files, the whole save must finish within 4500
    // ms.
    f.state.records.RecordLockWait = std::chrono::milliseconds(500); // the timer's own bound
    std::vector<std::string> paths = {
        f.dir.File("Session Log/Tasks.dat"),       f.dir.File("Session Log/Activity.dat"),
        f.dir.File("Session Log/Sessions.dat"),    f.dir.File("RecentDocs.txt"),
        f.dir.File("Analytics/VarnAnalytics.dat"), f.dir.File("Analytics/AppAnalytics.dat")};
    // One monitored app and one ignored app, so two app analytics pairs end up pending.
    f.state.apps.RunningApps.MonitorApps.push_back(TAppData{"wendrake.exe", 0, 1, 1, 1, 1, {}});
    f.state.apps.RunningApps.IgnoreApps.push_back(TAppData{"editor.exe", 0, 2, 2, 30, 40, {}});
    {
        ForeignLock lock(paths);
        auto begin = std::chrono::steady_clock::now();
        f.state.session.ActivityText = "No Document | Wendrake Shutdown";
        f.state.session.ActivityStart = f.clock.Now() - 0.05;
        f.state.session.ActivityElapsed = 0.05;
        WriteActivityRecord(f.state);
        StartTask(f, "Layout", f.clock.Now() - 0.01);
        WriteTaskRecord(f.state);
        f.state.session.SessionStart = f.clock.Now() - 0.01;
        f.state.session.SessionEnd = f.clock.Now();
        WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
        WriteUsageAnalytics(f.state);
        WriteAllAppAnalytics(f.state);
        // Every writer gives up within its own bound, so the waits add up instead of stacking
        // beyond the limit.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(4500));
        EXPECT_EQ(f.state.records.Pending.Tasks.size(), 1u);
        EXPECT_EQ(f.state.records.Pending.Activities.size(), 1u);
        EXPECT_EQ(f.state.records.Pending.Sessions.size(), 1u);
        EXPECT_EQ(f.state.records.Pending.AppPairs.size(), 2u);
    }
    // Once the locks are gone, a single flush writes the task, activity and session. The usage
    // analytics is written again to create its file.
    EXPECT_TRUE(FlushPendingRecords(f.state));
    WriteUsageAnalytics(f.state);
    EXPECT_EQ(Records(f, RecordKind::Task).size(), 1u);
    EXPECT_EQ(Records(f, RecordKind::Activity).size(), 1u);
    EXPECT_EQ(Records(f, RecordKind::Session).size(), 1u);
    EXPECT_TRUE(IsRegularFile(f.dir.File("Analytics/VarnAnalytics.dat")));
    EXPECT_TRUE(IsRegularFile(f.dir.File("Analytics/AppAnalytics.dat")));
}

// The common folder refuses the records at the end of a save (here it is missing, as an unmounted
// share): they wait in the user's data folder, and a later run writes them, once.
TEST(KeptRecords, RecordsTheCommonFolderRefusedAreWrittenByALaterRun) {
    RecordFixture f;
    // Kept records go to a file under this data folder, which is separate from the common folder
    // that refuses them.
    f.state.common.UserDataFolder = f.dir.File("data");
    const std::string common = f.dir.File("share");
    f.state.common.settings.CommonFileLocation = common;
    StartTask(f, "Layout", f.clock.Now() - 0.01);
    WriteTaskRecord(f.state);
    f.state.session.SessionStart = f.clock.Now() - 0.01;
    f.state.session.SessionEnd = f.clock.Now();
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));
    ASSERT_EQ(f.state.records.Pending.Sessions.size(), 1u);
    ::testing::internal::CaptureStderr();
    // Keeping moves every pending list into the kept file and empties them all. It returns true
    // and writes one line to stderr that names the target file and where the records are kept.
    EXPECT_TRUE(KeepPendingRecords(f.state));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.state.records.Pending.Empty());
    const std::string kept = KeptRecordsPath(f.state.common);
    EXPECT_NE(err.find("1 record(s) not written to " + RecordFilePath(common, RecordKind::Session) +
                       ": kept in " + kept + " until a later run writes them"),
              std::string::npos)
        << err;
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    // Only the owner may read or write the kept file (mode 0600). Its lines hold records that were
    // meant for the common folder.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A later run, with the folder back: its first flush writes them; a second adds nothing.
    std::filesystem::create_directories(common + "/Session Log");
    // A fresh Timer shares nothing in memory with the first one except the settings, the data
    // folder and the user. Anything it writes must therefore come from the kept file.
    Timer later(f.clock);
    later.common.settings = f.state.common.settings;
    later.common.UserDataFolder = f.state.common.UserDataFolder;
    later.common.CurrentUser = "Ann Smith";
    // Two flushes in a row: the first writes one task and one session, and the second finds the
    // kept file empty and adds nothing.
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(FlushPendingRecords(later));
        for (RecordKind kind : {RecordKind::Task, RecordKind::Session})
            EXPECT_EQ(LoadRecordLines(RecordFilePath(common, kind), kPrivacyCode, kind).Count(), 1);
        EXPECT_EQ(ReadTextFile(kept), "");
    }
}

TEST(RecentDocsAtStart, LoadedAndMissingFilesDropped) {
    RecordFixture f;
    WriteTextFile(f.dir.File("here.dwg"), "x");
    WriteTextFile(f.dir.File("RecentDocs.txt"),
                  f.dir.File("here.dwg") + "\r\n" + f.dir.File("gone.dwg") + "\r\n");
    // Loading keeps every listed path, including gone.dwg. Missing files are only removed by the
    // separate drop step.
    LoadRecentDocs(f.state.records, f.state.common);
    EXPECT_EQ(f.state.records.RecentDocsList.Count(), 2);
    DropMissingRecentDocs(f.state.records);
    EXPECT_EQ(f.state.records.RecentDocsList.Lines(), (std::vector<std::string>{f.dir.File("here.dwg")}));
}

// The records are written the way the timer writes them and then parsed with the viewer's parsers,
// so both sides must agree on field order and units.
TEST(RecordWriters, RoundTripThroughTheViewersParsers) {
    RecordFixture f;
    DateTime day = EncodeDate(2026, 3, 10);
    StartTask(f, "Layout", day + EncodeTime(9, 5, 0, 0));
    WriteTaskRecord(f.state);
    f.state.session.ActivityText = "plan.dwg|Phone";
    f.state.session.ActivityStart = day + EncodeTime(8, 0, 0, 0);
    f.state.session.ActivityElapsed = EncodeTime(0, 20, 0, 0);
    WriteActivityRecord(f.state);
    f.state.session.SessionStart = day + EncodeTime(8, 0, 0, 0);
    f.state.session.SessionEnd = day + EncodeTime(10, 30, 0, 0);
    WriteSessionRecord(f.state, BuildSessionRecord(*f.state.clock, f.state.common, f.state.session));

    auto task = ParseTaskLine(Records(f, RecordKind::Task).at(0), 15);
    EXPECT_EQ(task.User, "Ann Smith");
    EXPECT_EQ(task.Task, "Layout");
    EXPECT_EQ(task.Info, "rev B");
    EXPECT_NEAR(task.BeginDateTime, day + EncodeTime(9, 5, 0, 0), 1e-6);
    EXPECT_NEAR(task.Hours, 1.5, 1e-9);
    auto activity = ParseActivityLine(Records(f, RecordKind::Activity).at(0), 0);
    EXPECT_EQ(activity.FileName, "plan.dwg");
    EXPECT_EQ(activity.Activity, "Phone");
    // The 20-minute activity reads back as one third of an hour.
    EXPECT_NEAR(activity.Hours, 1.0 / 3, 1e-9);
    auto session = ParseSessionDayLine(Records(f, RecordKind::Session).at(0));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->User, "Ann Smith");
    EXPECT_EQ(session->DayNo, DaySerial(day));
    // 8:00 and 10:30 are day fractions 8/24 and 10.5/24, stored as ".3333" and ".4375".
    EXPECT_EQ(session->Spans, (std::vector<std::string>{"(.3333-.4375)|"}));
}

} // namespace
} // namespace wd
