// Time that cannot be written to a document's store waits in the pending file and is written
// at a later tick or after a restart; a pending delta is added to a store once.
#include "platform/files/process_tag.h"
#include "platform/text/format.h"
#include "timer/counting/events.h"
#include "timer/process/lost_data.h"
#include "timer/process/timer.h"
#include "timer/tick_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace wd::test {
namespace {

// A drawing in front for a minute while its store cannot be written, then its window closes
// (or the session ends and the timer starts again); then the store can be written again.
class MinuteWithoutStore : public TickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MinuteWithoutStore, EverySecondIsStored) {
    const bool restart = GetParam();
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    store.failWrites = true;
    Tick(60);
    if (restart) {
        HandleStateChange(state, "Shutdown");
    } else {
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        Tick(); // the last second is charged as the window closes
    }
    const UserTime counted = Cached(a);
    EXPECT_EQ(counted.elapsed, restart ? 59 : 60);
    Tick(40); // past the write tries
    EXPECT_EQ(Stored(a).elapsed, -1);

    store.failWrites = false;
    std::unique_ptr<Timer> next;
    if (restart) {
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        next = Restarted();
        clock.AdvanceSeconds(1);
        DetectActiveDocument(*next);
    } else {
        Tick(11);
    }
    const UserTime stored = Stored(a);
    EXPECT_EQ(stored.elapsed, counted.elapsed);
    EXPECT_EQ(stored.edit, counted.edit);
    EXPECT_EQ(stored.spans.substr(stored.spans.find('=') + 1), "(.4167-.4174)|\n");
    // The first timer, still ticking here, keeps a copy of what it counted since; nothing else waits.
    for (const PendingEntry &e : ParsePendingFile(ReadTextFile(PendingFilePath(state.common))))
        EXPECT_FALSE(e.Owner.empty()) << e.DocPath;
}

INSTANTIATE_TEST_SUITE_P(Restart, MinuteWithoutStore, ::testing::Bool());

// The timer ends after the store was written but before the delta left the pending file (here
// the pending file's lock cannot be had). The store records the delta's id, so the next start
// clears the entry without adding its seconds again.
TEST_F(TickTest, APendingDeltaIsAddedOnceWhenClearingItFails) {
    std::string a = CloseWithFailingStore();
    Tick(kWriteAttempts);
    const std::string pendingPath = PendingFilePath(state.common);
    ASSERT_EQ(ParsePendingFile(ReadTextFile(pendingPath)).size(), 1u);

    std::filesystem::remove(pendingPath + ".lock");
    std::filesystem::create_directory(pendingPath + ".lock");
    store.failWrites = false;
    MergePendingStores(state.store, state.cache, state.common, state.services.store,
                       TickTimeOrNow(state.tick, *state.clock), true);
    EXPECT_EQ(Stored(a).elapsed, 5);
    ASSERT_EQ(ParsePendingFile(ReadTextFile(pendingPath)).size(), 1u);

    std::filesystem::remove(pendingPath + ".lock");
    std::unique_ptr<Timer> next = Restarted();
    MergePendingStores(next->store, next->cache, next->common, next->services.store,
                       TickTimeOrNow(next->tick, *next->clock), true);
    EXPECT_EQ(Stored(a).elapsed, 5);
    EXPECT_TRUE(ParsePendingFile(ReadTextFile(pendingPath)).empty());
    // The recorded id leaves the store at its next write.
    const std::string code = state.common.settings.LinePrefix + "98?";
    auto plain = [&] {
        StringList lines;
        lines.SetText(store.stores[a]);
        DecipherLines(lines, state.common.settings.PrivacyCode, false);
        return lines.Text();
    };
    EXPECT_NE(plain().find(code), std::string::npos);
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    Tick(3);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick();
    EXPECT_EQ(Stored(a).elapsed, 8);
    EXPECT_EQ(plain().find(code), std::string::npos);
}

// While a store stays unwritable, its window opens and closes again and again: standard error and
// the log say once that its time waits in the pending file; after the store was written, a new
// failure is said again.
TEST_F(TickTest, TimeKeptPendingIsSaidOncePerDocumentAndFailure) {
    ::testing::internal::CaptureStderr();
    std::string a = CloseWithFailingStore();
    Tick(kWriteAttempts);
    auto againInFront = [&] {
        WindowId w = OpenCad("AutoCAD - [" + a + "]");
        Tick(3);
        desk.RemoveWindow(w);
        desk.SetForeground(0);
        Tick(kWriteAttempts + 1);
    };
    againInFront();
    againInFront();
    const std::string said = "Time store of " + a + " not written: the time is kept in " +
                             PendingFilePath(state.common) + " until the store can be written";
    auto count = [](const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(LogText(), said), 1u);
    store.failWrites = false;
    Tick(11);
    ASSERT_TRUE(ParsePendingFile(ReadTextFile(PendingFilePath(state.common))).empty());
    store.failWrites = true;
    againInFront();
    EXPECT_EQ(count(LogText(), said), 2u);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(err, said + "\n"), 2u) << err;
    EXPECT_EQ(Stored(a).elapsed, 5 + 3 + 3); // the last window's 3 s still wait
}

// A document that is gone keeps its pending time for the bound, then it is dropped with a line
// on standard error.
TEST_F(TickTest, PendingTimeOfAGoneDocumentIsDroppedAfterTheBound) {
    std::string a = CloseWithFailingStore();
    Tick(kWriteAttempts);
    std::filesystem::remove(a);
    const std::string pendingPath = PendingFilePath(state.common);
    clock.AdvanceSeconds(86400.0 * (kPendingKeepDays - 1));
    MergePendingStores(state.store, state.cache, state.common, state.services.store,
                       TickTimeOrNow(state.tick, *state.clock), true);
    EXPECT_EQ(ParsePendingFile(ReadTextFile(pendingPath)).size(), 1u);
    clock.AdvanceSeconds(86400.0 * 2);
    state.tick.TickTime = 0;
    ::testing::internal::CaptureStderr();
    MergePendingStores(state.store, state.cache, state.common, state.services.store,
                       TickTimeOrNow(state.tick, *state.clock), true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ParsePendingFile(ReadTextFile(pendingPath)).empty());
    EXPECT_NE(err.find("Pending time of " + a + " dropped"), std::string::npos) << err;
}

// The pending file holds lines of this user and of another, and lines holding more seconds than
// one process could have counted: only this user's countable lines are added, each once; the
// others stay in the file.
TEST_F(TickTest, OnlyThisUsersCountableLinesOfThePendingFileAreAdded) {
    struct Case {
        const char *what;
        const char *user;
        int32_t edit, elapsed;
        int firstDay; // of its spans, from today
        bool added;
    };
    const Case cases[] = {
        {"this user's line", "Ann", 4, 7, 0, true},
        {"a line of yesterday and today", "Ann", 40000, 122400, -1, true},
        {"another user's line", "Bob", 5, 9, 0, false},
        {"more than a process counts since its first day", "Ann", 1000, 2147483647, 0, false},
        {"more than yesterday and today until it was kept", "Ann", 10, 122461, -1, false},
    };
    const std::string a = Drawing("a.dwg");
    const int today = DaySerial(clock.Now());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store.stores.erase(a);
        PendingEntry e;
        e.Delta.Id = std::string("id-") + c.what;
        e.Delta.User = c.user;
        e.Delta.EditSeconds = c.edit;
        e.Delta.ElapsedSeconds = c.elapsed;
        e.Delta.DaySpans = {DaySerialText(today + c.firstDay) + "(.3000-.3100)|"};
        e.DocPath = a;
        e.Kept = clock.Now();
        const std::string pendingPath = PendingFilePath(state.common);
        WriteTextFile(pendingPath, PendingFileText({e}));
        MergePendingStores(state.store, state.cache, state.common, state.services.store, clock.Now(), true);
        state.common.CurrentUser = c.user;
        const UserTime stored = Stored(a);
        state.common.CurrentUser = "Ann";
        EXPECT_EQ(stored.elapsed, c.added ? c.elapsed : -1);
        const std::vector<PendingEntry> left = ParsePendingFile(ReadTextFile(pendingPath));
        EXPECT_EQ(left.size(), c.added ? 0u : 1u);
    }
}

// Lines the merge leaves in the pending file are said once per run, not left without a word: time
// counted under another name ("Perform Task As", kept after a crash or a refused write) waits
// until the timer counts under that name again, and then it is added; a line holding more than
// one process could have counted is never added.
TEST_F(TickTest, PendingLinesLeftInTheFileAreSaidOnceAndAnotherNamesAreAddedUnderThatName) {
    struct Case {
        const char *what;
        const char *user;
        int32_t elapsed;
        std::string said; // after the drawing's path
        bool addedAsThatUser;
    };
    const std::string pendingPath = PendingFilePath(state.common);
    const Case cases[] = {
        {"counted as another name", "Bob", 9,
         " counted as Bob waits in " + pendingPath + " until the timer counts as Bob (Perform Task As)",
         true},
        {"more than a process counts", "Ann", 2147483647,
         " counted as Ann is not added: it holds more seconds than one process could have counted; it "
         "stays in " +
             pendingPath,
         false},
    };
    auto count = [](const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const std::string a = Drawing("a.dwg");
    const int today = DaySerial(clock.Now());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store.stores.erase(a);
        state.store.PendingKeptAside.clear(); // a new run
        PendingEntry e;
        e.Delta.Id = std::string("id-") + c.what;
        e.Delta.User = c.user;
        e.Delta.EditSeconds = 1;
        e.Delta.ElapsedSeconds = c.elapsed;
        e.Delta.DaySpans = {DaySerialText(today) + "(.3000-.3100)|"};
        e.DocPath = a;
        e.Kept = clock.Now();
        WriteTextFile(pendingPath, PendingFileText({e}));
        ::testing::internal::CaptureStderr();
        for (int merge = 0; merge < 3; ++merge)
            MergePendingStores(state.store, state.cache, state.common, state.services.store, clock.Now(),
                               true);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(err, "Pending time of " + a + c.said + "\n"), 1u) << err;
        EXPECT_EQ(count(LogText(), "Pending time of " + a + c.said), 1u);
        EXPECT_EQ(ParsePendingFile(ReadTextFile(pendingPath)).size(), 1u);
        EXPECT_EQ(Stored(a).elapsed, -1);
        // The timer counts under that name (Perform Task As).
        state.common.CurrentUser = c.user;
        MergePendingStores(state.store, state.cache, state.common, state.services.store, clock.Now(), true);
        EXPECT_EQ(Stored(a).elapsed, c.addedAsThatUser ? c.elapsed : -1);
        EXPECT_EQ(ParsePendingFile(ReadTextFile(pendingPath)).size(), c.addedAsThatUser ? 0u : 1u);
        state.common.CurrentUser = "Ann";
    }
}

// "Perform Task As" another name while drawings hold unwritten seconds of the name before (the
// Task window in front keeps the drawing current): the seconds before go to that name, those after
// to the new one, in the store and in the copies against a crash, for the drawing in front and for
// one shown again later. Only the new name's were written before: the drawing's entry was made
// again from the store, without the earlier seconds.
TEST_F(TickTest, SecondsCountedBeforeAPerformAsNameAreWrittenForTheNameBefore) {
    for (const std::string after : {"Ann", "Bob"}) {
        SCOPED_TRACE("performed as " + after);
        const std::string a = Drawing(after + "_a.dwg"), b = Drawing(after + "_b.dwg");
        const WindowId wb = OpenCad("AutoCAD - [" + b + "]", kCadPid + 1);
        Tick(6);
        const WindowId wa = OpenCad("AutoCAD - [" + a + "]");
        Tick(20);
        const WindowId task = desk.AddWindow(kTimerPid, "Wendrake - Task Timer", "Task Timer Window");
        desk.SetForeground(task);
        Tick(2);
        state.common.CurrentUser = after; // Begin with the name in "Perform Task As:", as the window sets it
        desk.RemoveWindow(task);
        desk.SetForeground(wa);
        Tick(10);
        desk.SetForeground(wb);
        Tick(5);
        auto copied = [&](const std::string &doc, const std::string &user) {
            int64_t seconds = 0;
            for (const PendingEntry &e : ParsePendingFile(ReadTextFile(PendingFilePath(state.common))))
                seconds += e.DocPath == doc && e.Delta.User == user ? e.Delta.ElapsedSeconds : 0;
            return seconds;
        };
        EXPECT_GE(copied(a, "Ann"), after == "Ann" ? 28 : 21);
        EXPECT_EQ(copied(a, "Bob") > 0, after == "Bob");
        EXPECT_GE(copied(b, "Ann"), 5);
        desk.RemoveWindow(wa);
        desk.RemoveWindow(wb);
        desk.SetForeground(0);
        Tick();
        auto stored = [&](const std::string &doc, const std::string &user) {
            state.common.CurrentUser = user;
            const int seconds = std::max(Stored(doc).elapsed, 0);
            state.common.CurrentUser = "Ann";
            return seconds;
        };
        EXPECT_EQ(stored(a, "Ann") + stored(a, "Bob"), 32);
        EXPECT_EQ(stored(a, "Ann"), after == "Ann" ? 32 : 21);
        EXPECT_EQ(stored(b, "Ann") + stored(b, "Bob"), 5 + 6);
        EXPECT_EQ(stored(b, "Ann"), after == "Ann" ? 11 : 6);
        EXPECT_EQ(copied(a, "Ann") + copied(a, "Bob") + copied(b, "Ann") + copied(b, "Bob"), 0);
    }
}

// Without a user data folder there is no pending file: the time stays in the entry, and nothing
// is written into the working folder.
TEST_F(TickTest, WithoutAUserDataFolderTheTimeStaysInTheEntry) {
    std::string a = Drawing("a.dwg");
    OpenCad("AutoCAD - [" + a + "]");
    store.failWrites = true;
    Tick(10);
    const UserTime counted = Cached(a);
    ASSERT_GT(counted.elapsed, 0);
    state.common.UserDataFolder.clear();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(dir.File("cwd"));
    std::filesystem::current_path(dir.File("cwd"));
    const bool kept = KeepEntryPending(state.cache, state.common, TickTimeOrNow(state.tick, *state.clock),
                                       state.cache.CurrentDocIndex);
    std::filesystem::current_path(before);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("cwd")));
    EXPECT_EQ(Cached(a).elapsed, counted.elapsed);
    EXPECT_EQ(Cached(a).edit, counted.edit);
}

// A timer that dies without a save (SIGKILL, an OOM kill, a power cut) has kept a copy of what it
// counted in the pending file at most kCheckpointSeconds before; the next start writes it.
class CrashTest : public TickTest {
protected:
    std::vector<PendingEntry> Pending() {
        return ParsePendingFile(ReadTextFile(PendingFilePath(state.common)));
    }
    // The timer that wrote the copies has ended: they now name a process that no longer runs.
    void EndCopiesOwner() {
        std::string ended = OwnProcessTag();
        ended = ended.substr(0, ended.rfind('/')) + "/1";
        std::vector<PendingEntry> entries = Pending();
        for (PendingEntry &e : entries)
            if (!e.Owner.empty())
                e.Owner = ended;
        WriteTextFile(PendingFilePath(state.common), PendingFileText(entries));
    }
    void CloseWindow(WindowId w) {
        desk.RemoveWindow(w);
        desk.SetForeground(0);
    }
    // A start after the crash, with its first tick.
    std::unique_ptr<Timer> StartAgain() {
        std::unique_ptr<Timer> next = Restarted();
        clock.AdvanceSeconds(1);
        DetectActiveDocument(*next);
        return next;
    }
};

TEST_F(CrashTest, AKilledTimerLosesAtMostTheLastSecondsCounted) {
    for (int seconds : {3, 90, 601}) {
        std::string a = Drawing("a" + std::to_string(seconds) + ".dwg");
        WindowId w = OpenCad("AutoCAD - [" + a + "]");
        Tick(seconds);
        const UserTime counted = Cached(a);
        EndCopiesOwner(); // killed here: no save
        CloseWindow(w);
        state.cache.AllDocsArray.clear();
        StartAgain();
        const UserTime stored = Stored(a);
        EXPECT_GE(stored.elapsed, counted.elapsed - kCheckpointSeconds) << seconds;
        EXPECT_LE(stored.elapsed, counted.elapsed) << seconds;
        if (seconds > 60) { // a span of a second or two is too short for a day line
            EXPECT_NE(stored.spans.find("=("), std::string::npos) << seconds;
        }
        EXPECT_TRUE(Pending().empty()) << seconds;
    }
}

// The timer wrote the store, then died before its copy left the pending file: the store records
// the copy's id, so the next start does not add that time again.
TEST_F(CrashTest, ACopyIsNotAddedAgainAfterTheStoreWasWritten) {
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    Tick(12);
    ASSERT_EQ(Pending().size(), 1u);
    const std::string lock = PendingFilePath(state.common) + ".lock";
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock); // the copy cannot be cleared
    CloseWindow(w);
    Tick();
    const UserTime written = Stored(a);
    EXPECT_EQ(written.elapsed, 12);
    ASSERT_EQ(Pending().size(), 1u);
    std::filesystem::remove(lock);
    EndCopiesOwner();
    StartAgain();
    EXPECT_EQ(Stored(a).elapsed, written.elapsed);
    EXPECT_TRUE(Pending().empty());
}

// Another timer of the user (a second display) leaves a running timer's copy alone; the running
// timer adds its time once, and copies only when it counted something.
TEST_F(CrashTest, ARunningTimersCopyIsItsOwn) {
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    Tick(12);
    std::unique_ptr<Timer> other = Restarted();
    MergePendingStores(other->store, other->cache, other->common, other->services.store, clock.Now(), true);
    EXPECT_EQ(Stored(a).elapsed, -1);
    ASSERT_EQ(Pending().size(), 1u);
    CloseWindow(w);
    Tick();
    EXPECT_EQ(Stored(a).elapsed, 12);
    EXPECT_TRUE(Pending().empty());

    const std::string path = PendingFilePath(state.common);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Tick(30);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the pending file was written with nothing counted";
}

// Ending says exactly what only memory holds: nothing after a save that kept everything; with
// every folder full, the seconds of each drawing and the records.
TEST_F(CrashTest, EndingSaysExactlyWhatIsLost) {
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    Tick(20);
    HandleStateChange(state, "Shutdown");
    ::testing::internal::CaptureStderr();
    ReportLostData(state);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    CloseWindow(w);
    Tick();

    // Disk full everywhere: nothing can be made in the data folder or the common folder.
    WriteTextFile(dir.File("full"), "");
    state.common.UserDataFolder = dir.File("full/data");
    state.common.settings.CommonFileLocation = dir.File("full/common");
    store.failWrites = true;
    std::string b = Drawing("b.dwg");
    OpenCad("AutoCAD - [" + b + "]");
    Tick(33);
    HandleStateChange(state, "Shutdown");
    const UserTime counted = Cached(b);
    ASSERT_GT(counted.elapsed, 30);
    ::testing::internal::CaptureStderr();
    ReportLostData(state);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Lost: " + std::to_string(counted.elapsed) + " s (" + std::to_string(counted.edit) +
                       " s editing) counted for Ann on " + b),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Lost: the record Ann" + DaySerialText(DaySerial(clock.Now())) + "=("),
              std::string::npos)
        << err;
    EXPECT_NE(LogText().find("Lost: the record Ann"), std::string::npos) << "the diagnostic log says it too";
    // The analytics are named by user and week, never by their line key, which begins with the
    // privacy code; no text that leaves the process holds the code.
    EXPECT_NE(err.find("Lost: the application analytics of acad.exe of Ann, week "), std::string::npos)
        << err;
    EXPECT_EQ(FindText(err, state.common.settings.PrivacyCode), std::string::npos) << err;
    EXPECT_EQ(FindText(LogText(), state.common.settings.PrivacyCode), std::string::npos) << LogText();
}

// The pending file keeps any path and user name as they are.
TEST(PendingFile, KeepsEveryByteOfPathsAndNames) {
    PendingEntry e;
    e.Delta.Id = "0123abcd";
    e.Delta.User = "Ann Lee\t%";
    e.Delta.EditSeconds = -3;
    e.Delta.ElapsedSeconds = 70;
    e.Delta.DaySpans = {"46091(.4167-.4174)|", "46092(.0000-.0010)|"};
    e.DocPath = std::string("/p/a b\n\r%41\x7f\xc3\xa9.dwg");
    e.Kept = 46091.25;
    std::vector<PendingEntry> back = ParsePendingFile(PendingFileText({e, e}) + "broken line\n");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].DocPath, e.DocPath);
    EXPECT_EQ(back[1].Delta.User, e.Delta.User);
    EXPECT_EQ(back[1].Delta.Id, e.Delta.Id);
    EXPECT_EQ(back[1].Delta.EditSeconds, -3);
    EXPECT_EQ(back[1].Delta.ElapsedSeconds, 70);
    EXPECT_EQ(back[1].Delta.DaySpans, e.Delta.DaySpans);
    EXPECT_DOUBLE_EQ(back[1].Kept, e.Kept);
    EXPECT_TRUE(back[1].Owner.empty());
    e.Owner = "host/boot id/12/34";
    back = ParsePendingFile(PendingFileText({e}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Owner, e.Owner);
}

// A crash copy that only brings the same lines up is written without the folder's fsync; one that
// drops a line or brings a new id is made to last at once, so a line a store recorded as added
// cannot come back after a power loss.
TEST(CopyDurability, OnlyTheSameLinesLeaveOutTheFolderSync) {
    auto line = [](const std::string &id, int64_t seconds) {
        return PendingEntry{StoreDelta{id, "Ann", seconds, seconds, {"46000(.5000-.5001)"}}, "/d/a.dwg",
                            46000.5, "host/boot/7/9"};
    };
    const std::string last = PendingFileText({line("c1-0", 10), line("c2-0", 4)});
    struct Case {
        const char *name;
        std::string lastCopy;
        std::vector<PendingEntry> copies;
        Durability expected;
    };
    const std::vector<Case> cases = {
        {"first copy", "", {line("c1-0", 15)}, Durability::Full},
        {"same lines, more seconds", last, {line("c1-0", 15), line("c2-0", 9)}, Durability::Contents},
        {"same lines in another order", last, {line("c2-0", 9), line("c1-0", 15)}, Durability::Contents},
        {"a line dropped", last, {line("c1-0", 15)}, Durability::Full},
        {"a new id", last, {line("c1-0", 15), line("c2-0", 9), line("c3-0", 1)}, Durability::Full},
        {"an id replaced", last, {line("c1-0", 15), line("c4-0", 1)}, Durability::Full},
        {"nothing left to copy", last, {}, Durability::Full},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CopyDurability(c.lastCopy, c.copies), c.expected) << c.name;
}

} // namespace
} // namespace wd::test
