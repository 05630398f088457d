// The one-second tick on the fake desktop and clock: what each second is charged to, the idle
// limits, switches, closed windows, the midnight split, pauses and the session end.
#include "platform/text/format.h"
#include "shared/records.h"
#include "timer/counting/desktop_notes.h"
#include "timer/counting/events.h"
#include "timer/documents/identification.h"
#include "timer/front/input_slots.h"
#include "timer/process/timer.h"
#include "timer/process/timer_process.h"
#include "timer/store/entries.h"
#include "timer/tick_fixture.h"
#include "timer/timer_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace wd::test {
namespace {

TEST_F(TickTest, SecondsInFrontAreElapsedSeconds) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(); // finds the drawing
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    for (int i = 0; i < 20; ++i) {
        Input();
        Tick();
    }
    UserTime t = Cached(plan);
    EXPECT_EQ(t.elapsed, 20);
    EXPECT_EQ(t.edit, 20);
    EXPECT_EQ(state.cache.AllDocsArray[0].ElapsedSeconds, 20);
}

// Each tick sees the desktop at one moment: it opens one snapshot, the input sample none.
TEST_F(TickTest, EachTickTakesOneSnapshotOfTheDesktop) {
    OpenCad("AutoCAD - [" + Drawing("plan.dwg") + "]");
    const int before = desk.Snapshots();
    Tick(3);
    EXPECT_EQ(desk.Snapshots() - before, 3);
    desk.SampleInput();
    EXPECT_EQ(desk.Snapshots() - before, 3);
}

// Edit and elapsed seconds per tick, by whole seconds since the last input, with the Activity
// prompt on and ProhibitActivityIncrementing on or off.
class IdleLimitTest : public TickTest, public ::testing::WithParamInterface<bool> {};

// Prompt windows that only note when the Activity prompt is shown (it stays open from then on).
class ActivityPromptSpy final : public TimerPrompts {
public:
    bool TaskWindowVisible() override { return false; }
    bool ActivityWindowVisible() override { return shown > 0; }
    void ShowTaskWindow() override {}
    void ShowActivityWindow() override { ++shown; }
    void ShowCompletionWindow() override {}
    void HideTaskWindow() override {}
    void SetTaskFinishCaption(std::string_view) override {}
    void ShowTimerDisplay() override {}
    void RefreshDisplays() override {}
    void DisableTaskFinish() override {}
    void ShowNotice(const std::string &text) override { notices.push_back(text); }
    int shown = 0;
    std::vector<std::string> notices;
};

TEST_P(IdleLimitTest, EditAndElapsedAroundTheIdleLimits) {
    struct Row {
        int sinceInput;
        bool prohibit;
        bool edit, elapsed;
    };
    const std::vector<Row> rows = {
        {0, false, true, true},     {1, false, true, true},     {299, false, true, true},
        {300, false, true, true},   {301, false, false, true},  {302, false, false, true},
        {1200, false, false, true}, {1500, false, false, true}, {1503, false, false, true},
        {1700, false, false, true}, {0, true, true, true},      {300, true, true, true},
        {301, true, false, true},   {1000, true, false, true},  {1500, true, false, true},
        {1503, true, false, false}, {1700, true, false, false},
    };
    const bool prohibit = GetParam();
    ActivityPromptSpy prompts;
    state.services.prompts = &prompts;
    int firstPrompt = -1;
    state.common.settings.ActivityPrompt = true;
    state.common.settings.ProhibitActivityIncrementing = prohibit;
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick();
    ASSERT_GE(state.cache.CurrentDocIndex, 0);
    lastInput = clock.Now() + 0.5 / 86400; // input just before the next tick
    std::vector<std::pair<bool, bool>> grew;
    int lastEdit = 0, lastElapsed = 0;
    for (int k = 0; k <= 1700; ++k) {
        Tick();
        UserTime t = Cached(plan);
        grew.emplace_back(t.edit > lastEdit, t.elapsed > lastElapsed);
        lastEdit = t.edit;
        lastElapsed = t.elapsed;
        if (prompts.shown > 0 && firstPrompt < 0)
            firstPrompt = k;
    }
    EXPECT_EQ(firstPrompt, 1501); // the Activity prompt opens after 1500 seconds without input
    // Input while the prompt is open counts as editing only without the prohibition.
    Input();
    Tick();
    EXPECT_EQ(Cached(plan).edit > lastEdit, !prohibit);
    state.services.prompts = &state.promptWindows;
    for (const Row &r : rows) {
        if (r.prohibit != prohibit)
            continue;
        SCOPED_TRACE("seconds since input " + std::to_string(r.sinceInput));
        EXPECT_EQ(grew[static_cast<size_t>(r.sinceInput)].first, r.edit);
        EXPECT_EQ(grew[static_cast<size_t>(r.sinceInput)].second, r.elapsed);
    }
}

INSTANTIATE_TEST_SUITE_P(Prohibit, IdleLimitTest, ::testing::Bool());

TEST_F(TickTest, TheSwitchSecondGoesToTheOldDocument) {
    std::string a = Drawing("a.dwg");
    std::string b = Drawing("b.dwg");
    WindowId wa = OpenCad("AutoCAD - [" + a + "]");
    WindowId wb = OpenCad("AutoCAD - [" + b + "]", kCadPid + 1, false);
    Tick();
    Tick(5);
    EXPECT_EQ(Cached(a).elapsed, 5);
    desk.SetForeground(wb);
    Tick(); // charged to a, then b is found
    EXPECT_EQ(Cached(a).elapsed, 6);
    EXPECT_EQ(Cached(b).elapsed, 0);
    Tick(3);
    EXPECT_EQ(Cached(a).elapsed, 6);
    EXPECT_EQ(Cached(b).elapsed, 3);
    desk.SetForeground(wa);
    Tick(2);
    EXPECT_EQ(Cached(a).elapsed, 7);
    EXPECT_EQ(Cached(b).elapsed, 4);
}

TEST_F(TickTest, TwoWindowsOnOneFileGiveTwoEntries) {
    std::string plan = Drawing("plan.dwg");
    WindowId w1 = OpenCad("AutoCAD - [" + plan + "]");
    WindowId w2 = OpenCad("AutoCAD (2) - [" + plan + "]", kCadPid, false);
    Tick(3);
    desk.SetForeground(w2);
    Tick(4);
    desk.SetForeground(w1);
    Tick(2);
    ASSERT_EQ(EntriesOf(plan), 2);
    const auto &docs = state.cache.AllDocsArray;
    EXPECT_EQ(docs[0].Doc.ParentWnd, w1);
    EXPECT_EQ(docs[1].Doc.ParentWnd, w2);
    EXPECT_EQ(docs[0].ElapsedSeconds, 4); // 2, the switch second, and 1 after coming back
    EXPECT_EQ(docs[1].ElapsedSeconds, 4); // 3 and the switch second back
    // Each window writes when it closes; neither write loses the other window's time.
    desk.RemoveWindow(w2);
    Tick(); // the second goes to w1
    EXPECT_EQ(Stored(plan).elapsed, 4);
    desk.RemoveWindow(w1);
    desk.SetForeground(0);
    Tick();
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    UserTime stored = Stored(plan);
    EXPECT_EQ(stored.elapsed, 10);
    EXPECT_EQ(stored.spans.substr(stored.spans.find('=') + 1), "(.4167-.4168)|\n");
}

TEST_F(TickTest, DocumentChildrenOfTwoFramesAfterASwitch) {
    std::string a = Drawing("a.dwg");
    std::string b = Drawing("b.dwg");
    WindowId f1 = OpenCad("AutoCAD - frame 1");
    desk.AddChild(f1, a, "Drawing");
    WindowId f2 = OpenCad("AutoCAD - frame 2", kCadPid, false);
    desk.AddChild(f2, b, "Drawing");
    Tick(3);
    desk.SetForeground(f2);
    Tick(3);
    desk.SetForeground(f1);
    Tick(2);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 2u) << "no file-less entry for a frame in front";
    EXPECT_EQ(Cached(a).elapsed, 2 + 1 + 1);
    EXPECT_EQ(Cached(b).elapsed, 2 + 1);
}

TEST_F(TickTest, AnotherMdiWindowOnTopIsFoundInTheSameTick) {
    std::string a = Drawing("a.dwg");
    std::string b = Drawing("b.dwg");
    WindowId frame = OpenCad("AutoCAD");
    WindowId mdi = desk.AddChild(frame, "", "MDIClient");
    WindowId wa = desk.AddChild(mdi, a, "Drawing");
    desk.AddChild(mdi, b, "Drawing");
    Tick(3);
    ASSERT_EQ(Cached(a).elapsed, 2);
    // a is closed and opened again behind b: b's window is on top now.
    desk.RemoveWindow(wa);
    WindowId wa2 = desk.AddChild(mdi, a, "Drawing");
    Tick(); // charged to a; b is found in this tick
    EXPECT_EQ(Cached(a).elapsed, 3);
    Tick(2);
    EXPECT_EQ(Cached(b).elapsed, 2);
    for (const TDocAndUsers &e : state.cache.AllDocsArray)
        EXPECT_NE(e.Doc.FileName, kUnnamedDocument) << "no file-less entry while the top window changes";
    ASSERT_EQ(state.cache.AllDocsArray.size(), 2u); // a's document window is still open
    // Closing a's document window inside the frame writes and drops a alone.
    desk.RemoveWindow(wa2);
    Tick();
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FullPath, b);
    EXPECT_EQ(Stored(a).elapsed, 3);
}

TEST_F(TickTest, AClosedWindowsDocumentIsWrittenAndDropped) {
    std::string a = Drawing("a.dwg");
    std::string b = Drawing("b.dwg");
    WindowId wa = OpenCad("AutoCAD - [" + a + "]");
    WindowId wb = OpenCad("AutoCAD - [" + b + "]", kCadPid, false);
    Tick(1);
    Input();
    Tick(4);
    desk.SetForeground(wb);
    Tick(2);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 2u);
    desk.RemoveWindow(wa);
    Tick();
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FullPath, b);
    UserTime stored = Stored(a);
    EXPECT_EQ(stored.elapsed, 5);
    EXPECT_EQ(stored.edit, 5);
    EXPECT_NE(stored.spans.find("03?Ann"), std::string::npos);
    EXPECT_EQ(state.cache.PreviousDocIndex, -1);
    // The next second still goes to b, now at another index.
    Tick();
    EXPECT_EQ(Cached(b).elapsed, 3);
}

TEST_F(TickTest, ANewDaySplitsAtMidnight) {
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(23, 59, 50, 0));
    lastInput = clock.Now();
    std::string plan = Drawing("plan.dwg");
    WindowId w = OpenCad("AutoCAD - [" + plan + "]");
    OpenCad("AutoCAD - other", kCadPid + 1, false);
    Tick();  // 23:59:51
    Tick(9); // 00:00:00 is the first tick of the new day
    const int oldDay = DaySerial(EncodeDate(2026, 3, 10));
    UserTime stored = Stored(plan);
    EXPECT_EQ(stored.elapsed, 9);
    EXPECT_NE(stored.spans.find("03?Ann" + DaySerialText(oldDay) + "=(.9999-.9999)|"), std::string::npos)
        << stored.spans;
    Tick(5);
    UserTime today = Cached(plan);
    EXPECT_EQ(today.elapsed, 9 + 5); // found again at 00:00:00
    ASSERT_GE(today.spans.size(), 19u);
    EXPECT_EQ(today.spans.substr(0, 5), DaySerialText(oldDay + 1));
    EXPECT_EQ(today.spans.substr(5), "(.0000-.0001)|");
    (void)w;
}

TEST_F(TickTest, TheSessionOfTheOldDayIsRecordedUnderThatDay) {
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(23, 59, 0, 0));
    state.session.SessionStart = clock.Now(); // as at start-up
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(70); // 23:59:01 to 00:00:10
    StringList lines = LoadRecordLines(RecordFilePath(dir.Path(), RecordKind::Session),
                                       state.common.settings.PrivacyCode, RecordKind::Session);
    const int oldDay = DaySerial(EncodeDate(2026, 3, 10));
    ASSERT_EQ(lines.Count(), 1);
    // The session ended with the old day's last tick.
    EXPECT_EQ(lines[0], "Ann" + DaySerialText(oldDay) + "=(.9993-.9999)|");
    EXPECT_EQ(DaySerial(state.session.SessionStart), oldDay + 1);
}

TEST_F(TickTest, MidnightAlsoSplitsAfterAResumeOnAnotherDay) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(3);
    clock.AdvanceSeconds(86400 * 2 + 3600); // suspended for two days
    TickNow();
    UserTime stored = Stored(plan);
    EXPECT_EQ(stored.elapsed, 3);
    EXPECT_NE(stored.spans.find("=(.4167-.4167)|"), std::string::npos) << stored.spans;
    // Nothing of the old day runs to the end of that day: the open span closes at its last tick.
    EXPECT_EQ(stored.spans.find(".9999"), std::string::npos) << stored.spans;
}

TEST_F(TickTest, APauseOfTicksStartsANewSpan) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(10);
    clock.AdvanceSeconds(600); // a stalled machine
    Tick(10);
    std::string spans = Cached(plan).spans;
    EXPECT_EQ(spans.substr(5), "(.4167-.4168)|(.4237-.4238)|") << spans;
}

TEST_F(TickTest, AClockSetBackNeverGivesABackwardSpan) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(10);
    clock.AdvanceSeconds(-3600);
    Tick(2);
    std::string spans = Cached(plan).spans;
    EXPECT_EQ(spans.substr(5), "(.4167-.4168)|(.3751-.3751)|") << spans;
}

// Work 23 s, the clock set back an hour, work 20 s; the clock-change notice comes before the next
// tick, or only three ticks later. The store's day line holds both spans, the session both times.
class ClockSetBack : public TickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClockSetBack, TheDayLineAndTheSessionKeepBothSpans) {
    const bool late = GetParam();
    state.common.settings.Latency = 9;        // the settings file's default: spans are joined and cleaned
    state.session.SessionStart = clock.Now(); // as at start-up
    std::string plan = Drawing("plan.dwg");
    WindowId w = OpenCad("AutoCAD - [" + plan + "]");
    OpenCad("AutoCAD - other", kCadPid + 1, false); // keeps the session running after the close
    Tick(23);
    clock.AdvanceSeconds(-3600);
    if (late) {
        Tick(3);
        AdjustForTimeChange(state, clock.Now() + 0.3 / 86400);
        Tick(17);
    } else {
        AdjustForTimeChange(state, clock.Now());
        Tick(20);
    }
    EXPECT_NEAR(state.session.SessionLength * 86400, 43, 1);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick(); // charged as the window closes, then the store is written
    const UserTime stored = Stored(plan);
    EXPECT_EQ(stored.elapsed, 43);
    EXPECT_EQ(stored.spans.substr(stored.spans.find('=') + 1), "(.4167-.4169)|(.3753-.3755)|\n");
}

INSTANTIATE_TEST_SUITE_P(NoticeLate, ClockSetBack, ::testing::Bool());

TEST_F(TickTest, AClockSetBackIntoTheDayBeforeNeverFillsTheNewDay) {
    clock.Set(EncodeDate(2026, 3, 11));
    lastInput = clock.Now();
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    OpenCad("AutoCAD - other", kCadPid + 1, false);
    Tick(3);
    clock.AdvanceSeconds(-5); // the next tick is at 23:59:59 of the day before, unnoticed
    Tick();
    UserTime stored = Stored(plan);
    const std::string newDay = DaySerialText(DaySerial(EncodeDate(2026, 3, 11)));
    EXPECT_NE(stored.spans.find("03?Ann" + newDay + "=(.0000-.0000)|"), std::string::npos) << stored.spans;
    EXPECT_EQ(stored.spans.find(".9999"), std::string::npos) << stored.spans;
}

TEST_F(TickTest, AFileLessWindowBecomesAnUnnamedEntryThenTheDocument) {
    WindowId w = OpenCad("AutoCAD - Start");
    Tick(3);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FileName, kUnnamedDocument);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FullPath, "NoDocName - in Title ");
    // One log entry for the file-less assignment, without a document line.
    const std::string log = LogText();
    EXPECT_NE(log.find("<<< Loc A - NoDoc Found - Assigning NoDoc\r\n    Document Index in Array = 0\r\n"
                       "    FileNameUnderCur = \r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Assigning Doc Main Loc - NoDoc"), std::string::npos);
    std::string plan = Drawing("plan.dwg");
    desk.SetTitle(w, "AutoCAD - [" + plan + "]");
    Tick(3);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FullPath, plan);
    EXPECT_EQ(Cached(plan).elapsed, 5); // the file-less seconds stay with the window's document
}

TEST_F(TickTest, AFileLessWindowGettingAStoredDocumentKeepsEveryUsersTime) {
    std::string plan = Drawing("plan.dwg");
    { // Bob's time is in the drawing's store already.
        Timer bob(clock);
        bob.common.settings = state.common.settings;
        bob.common.CurrentUser = "Bob";
        TDocData doc;
        SetDocPathFields(plan, doc);
        TUserData u;
        u.Name = "Bob";
        u.EditSeconds = 40;
        u.ElapsedSeconds = 50;
        StoreDocEntry(bob.cache, doc, {TUserData{}, u}, {std::string()});
        ASSERT_TRUE(WriteProps(bob.common, store, bob.common.Salts, bob.cache, 0));
    }
    WindowId other = OpenCad("AutoCAD - [" + Drawing("x.dwg") + "]");
    Tick(2);
    WindowId w = OpenCad("AutoCAD - Start");
    Tick(3);
    desk.SetTitle(w, "AutoCAD - [" + plan + "]");
    Tick(3);
    EXPECT_EQ(EntriesOf(plan), 1) << "one entry for the file in its window";
    desk.RemoveWindow(other); // its removal reorders the cache
    Tick(2);
    desk.RemoveWindow(w);
    desk.SetForeground(0);
    Tick(2);
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    EXPECT_EQ(Stored(plan).elapsed, 2 + 3 + 2 + 1); // file-less, then the file, and the closing second
    state.common.CurrentUser = "Bob";
    EXPECT_EQ(Stored(plan).elapsed, 50);
}

// Recent sources that know nothing but answer the tick's skims of the two titles with a name each,
// and note what the searches were asked for.
class AnsweringSources final : public RecentSources {
public:
    RecentFind Find(const RecentView &, StringList &, const std::string &name, const std::string &) override {
        asked.push_back(name);
        return {};
    }
    RecentFind FindInRecentDocsList(const RecentView &, StringList &, const std::string &name,
                                    const std::string &, const std::function<std::string()> &) override {
        asked.push_back(name);
        return {};
    }
    RecentSkim GetRecentDocsList(const RecentView &, StringList &, const std::string &,
                                 const std::string &tag) override {
        return {tag == "<CC - A>"   ? "/nowhere/parent.dwg"
                : tag == "<CC - B>" ? "/nowhere/child.dwg"
                                    : "",
                {}};
    }
    RecentReport GetRegMru(const RecentView &, StringList &) override { return {}; }
    std::vector<std::string> asked;
};

TEST_F(TickTest, ASkimOfTheChildTitleNamesNoDocumentByItsResult) {
    AnsweringSources sources;
    state.services.recent = &sources;
    WindowId w = OpenCad("AutoCAD");
    desk.AddChild(w, "Drawing.dwg", "Doc");
    Tick();
    // The parent title's skim gives the name searched for; the child's only sets FileAdded.
    ASSERT_FALSE(sources.asked.empty());
    EXPECT_EQ(sources.asked.front(), "/nowhere/parent.dwg");
    state.services.recent = &state.recentListSources;
}

TEST_F(TickTest, AnotherWindowsDocumentLeavesAFileLessEntryAlone) {
    WindowId start = OpenCad("AutoCAD - Start");
    Tick(4);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 1u);
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]", kCadPid + 1);
    Tick(3);
    // The seconds of the file-less window are not the drawing's.
    EXPECT_EQ(Cached(plan).elapsed, 2);
    ASSERT_EQ(state.cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.FileName, kUnnamedDocument);
    EXPECT_EQ(state.cache.AllDocsArray[0].Doc.ParentWnd, start);
}

// A recent source that fails every search.
class FailingSources final : public RecentSources {
public:
    RecentFind Find(const RecentView &, StringList &, const std::string &, const std::string &) override {
        throw std::runtime_error("source unreadable");
    }
    RecentFind FindInRecentDocsList(const RecentView &, StringList &, const std::string &,
                                    const std::string &, const std::function<std::string()> &) override {
        throw std::runtime_error("source unreadable");
    }
    RecentSkim GetRecentDocsList(const RecentView &, StringList &, const std::string &,
                                 const std::string &) override {
        return {};
    }
    RecentReport GetRegMru(const RecentView &, StringList &) override { return {}; }
};

TEST_F(TickTest, AFailureInsideTheTickEndsOnlyThatTick) {
    std::string a = Drawing("a.dwg");
    OpenCad("AutoCAD - [" + a + "]");
    Tick(4);
    FailingSources failing;
    state.services.recent = &failing;
    OpenCad("AutoCAD - [" + Drawing("b.dwg") + "]", kCadPid + 1);
    EXPECT_NO_THROW(Tick(2));
    EXPECT_NE(LogText().find("Tick ended early: source unreadable"), std::string::npos);
    state.services.recent = &state.recentListSources;
    Tick();
    EXPECT_EQ(Cached(a).elapsed, 4); // the switch second; nothing was lost on the way
    EXPECT_EQ(state.cache.CurrentDocIndex, 1);
}

TEST_F(TickTest, SessionEndWritesEveryDocument) {
    std::string a = Drawing("a.dwg");
    OpenCad("AutoCAD - [" + a + "]");
    Tick(30);
    EXPECT_TRUE(state.session.SessionActive);
    desk.RemoveProcessWindows(kCadPid);
    procs.Remove(kCadPid);
    desk.SetForeground(0);
    Tick();
    EXPECT_FALSE(state.session.SessionActive);
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    EXPECT_EQ(Stored(a).elapsed, 30);
}

// A session ended from outside the tick, as the program delivers it: the process and its
// routines end the session, and with its record the file names found in the window are
// forgotten, so the tick after looks for the document anew.
struct SessionEndEvent {
    const char *name;
    void (*deliver)(TimerProcess &);
};

class SessionEndedOutsideTheTick : public TickTest, public ::testing::WithParamInterface<SessionEndEvent> {};

TEST_P(SessionEndedOutsideTheTick, ForgetsTheFileNamesFoundInTheWindow) {
    StandardProcess timer(state);
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(30);
    ASSERT_TRUE(state.session.SessionActive);
    ASSERT_EQ(state.tick.FileNameUnderCur, plan);
    ASSERT_EQ(state.tick.FileNameInParent, plan);

    GetParam().deliver(timer.process);

    StringList lines = LoadRecordLines(RecordFilePath(dir.Path(), RecordKind::Session),
                                       state.common.settings.PrivacyCode, RecordKind::Session);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(state.tick.FileNameUnderCur, "");
    EXPECT_EQ(state.tick.FileNameInChild, "");
    EXPECT_EQ(state.tick.FileNameInParent, "");
}

INSTANTIATE_TEST_SUITE_P(
    Events, SessionEndedOutsideTheTick,
    ::testing::Values(SessionEndEvent{"Suspend", [](TimerProcess &p) { p.OnPower(PowerEvent::Suspend); }},
                      SessionEndEvent{"Lock",
                                      [](TimerProcess &p) { p.OnSessionChange(SessionChange::Lock); }},
                      SessionEndEvent{"QuitSignal", [](TimerProcess &p) { p.OnQuitSignal(15); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TickTest, AFailingWriteIsRetriedABoundedNumberOfTimes) {
    std::string a = CloseWithFailingStore();
    for (int i = 1; i < kWriteAttempts; ++i) {
        Tick();
        ASSERT_EQ(state.cache.AllDocsArray.size(), 1u) << "try " << i;
    }
    store.failWrites = false;
    Tick();
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    EXPECT_EQ(Stored(a).elapsed, 5);
}

// After the tries the time is not dropped: it waits in the pending file, which is private, and
// the journal (standard error) hears of it once, also with the diagnostic log off.
TEST_F(TickTest, AWriteThatKeepsFailingIsKeptPendingAndSaidOnce) {
    state.common.log.SetLoggingEnabled(false);
    ::testing::internal::CaptureStderr();
    std::string a = CloseWithFailingStore();
    Tick(kWriteAttempts + 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(state.cache.AllDocsArray.empty());
    const std::string pendingPath = PendingFilePath(state.common);
    std::vector<PendingEntry> pending = ParsePendingFile(ReadTextFile(pendingPath));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].DocPath, a);
    EXPECT_EQ(pending[0].Delta.User, "Ann");
    EXPECT_EQ(pending[0].Delta.ElapsedSeconds, 5);
    EXPECT_EQ(std::filesystem::status(pendingPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(err.find("Could not write the time store of " + a), std::string::npos) << err;
    size_t first = err.find("Time store of " + a + " not written");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Time store of", first + 1), std::string::npos) << err;
}

TEST_F(TickTest, IdleCounterJitterIsNoInput) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick();
    for (int i = 0; i < 400; ++i) {
        clock.AdvanceSeconds(1);
        // The idle counter reads a millisecond more or less than the clock moved.
        double idle = DateTimeMs(clock.Now() - lastInput) + (i % 2 ? 1 : -1);
        desk.SetIdleMilliseconds(static_cast<uint64_t>(std::llround(idle)));
        DetectActiveDocument(state);
    }
    EXPECT_EQ(Cached(plan).elapsed, 400);
    EXPECT_EQ(Cached(plan).edit, 301); // idle 0 to 300 seconds
}

TEST_F(TickTest, StaleIndexesAreResetNotUsed) {
    std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    state.cache.CurrentDocIndex = 4;
    state.cache.CurrentUserIndex = 2;
    state.cache.PreviousDocIndex = 7;
    state.apps.MonitorIndex = 9;
    state.apps.IgnoreIndex = 9;
    SampleInputActivity(state, TakenInput{}, 15);
    Tick();
    EXPECT_EQ(state.cache.CurrentDocIndex, 0);
    EXPECT_EQ(state.cache.PreviousDocIndex, 0);
    Tick(2);
    EXPECT_EQ(Cached(plan).elapsed, 2);
}

// A second with no window in front (a native Wayland window has focus, or on X11 nothing is
// active), or with a window of no process known here, is a second in a program that is not
// monitored: the drawing in front before is charged only its own seconds, and the session runs on.
TEST_F(TickTest, NoWindowInFrontIsAProgramThatIsNotMonitored) {
    struct Case {
        const char *what;
        uint32_t pid; // of the window then in front; 0 with no window at all
        bool window;
    } cases[] = {{"nothing in front", 0, false},
                 {"a window of no process", 0, true},
                 {"a window of a process not known here", 9999, true}};
    uint32_t cadPid = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plan = Drawing(std::string(c.what) + ".dwg");
        const WindowId cad = OpenCad("AutoCAD - [" + plan + "]", ++cadPid);
        Input();
        Tick(); // finds the drawing
        for (int i = 0; i < 10; ++i) {
            Input();
            Tick();
        }
        ASSERT_EQ(Cached(plan).elapsed, 10);
        const DateTime sessionStart = state.session.SessionStart;
        desk.SetForeground(c.window ? desk.AddWindow(c.pid, "Terminal") : 0);
        for (int i = 0; i < 22; ++i) {
            Input();
            Tick();
        }
        // The second that ended at the change was the drawing's; none after it.
        EXPECT_EQ(Cached(plan).elapsed, 11);
        EXPECT_EQ(Cached(plan).edit, 11);
        EXPECT_EQ(state.cache.CurrentDocIndex, -1);
        EXPECT_FALSE(state.apps.CurrentAppMonitored);
        EXPECT_TRUE(state.session.SessionActive);
        EXPECT_EQ(state.session.SessionStart, sessionStart);
        // Back in front, the drawing counts again.
        desk.SetForeground(cad);
        Tick(4);
        EXPECT_GE(Cached(plan).elapsed, 13);
    }
}

// Without an idle time the desktop can tell, a drawing's seconds are elapsed time only and the
// Activity prompt never opens; the timer says so once on standard error and in the log, and
// once per session on screen. A missing idle time is never input just now.
TEST_F(TickTest, AnUnknownIdleTimeCountsElapsedTimeOnly) {
    ActivityPromptSpy prompts;
    state.services.prompts = &prompts;
    state.common.settings.ActivityPrompt = true;
    const std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    idleKnown = false;
    ::testing::internal::CaptureStderr();
    Tick(); // finds the drawing
    for (int i = 0; i < 1600; ++i) {
        if (i % 100 == 0)
            Input(); // given, but the desktop cannot tell
        Tick();
    }
    EXPECT_EQ(Cached(plan).elapsed, 1600);
    EXPECT_EQ(Cached(plan).edit, 0);
    EXPECT_EQ(prompts.shown, 0) << "the Activity prompt opened";
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_NE(prompts.notices[0].find("idle"), std::string::npos) << prompts.notices[0];
    // The input sampler sees no input either.
    for (int i = 0; i < 30; ++i)
        SampleInputActivity(state, TakenInput{InputSample{std::nullopt, MouseButtons{true}}, 100.0 * i}, 15);
    EXPECT_LT(state.tick.LastSampledInputTick, 0);

    // Known again: input counts as edit time.
    idleKnown = true;
    for (int i = 0; i < 3; ++i) {
        Input();
        Tick();
    }
    EXPECT_EQ(Cached(plan).edit, 3);
    // The next session is told again on screen; standard error and the log were told once.
    desk.RemoveProcessWindows(kCadPid);
    procs.Remove(kCadPid);
    desk.SetForeground(0);
    Tick(3);
    ASSERT_FALSE(state.session.SessionActive);
    idleKnown = false;
    OpenCad("AutoCAD - [" + Drawing("next.dwg") + "]", kCadPid + 1);
    Tick(3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompts.notices.size(), 2u);
    const std::string said = prompts.notices[0];
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    EXPECT_NE(err.find(said), std::string::npos) << err;
    const std::string log = LogText();
    EXPECT_NE(log.find(said), std::string::npos);
    EXPECT_EQ(log.find(said), log.rfind(said));
}

// What the desktop cannot see of the window in front is said once at start, on screen too, with
// what the user can do about it when the desktop knows.
TEST_F(TickTest, TheTimerSaysWhichWindowsInFrontItCannotSee) {
    struct Case {
        FrontSight front;
        const char *advice;
        const char *said; // empty: nothing
    } cases[] = {{FrontSight::Every, "", ""},
                 {FrontSight::Every, "Log out and in once.", ""},
                 {FrontSight::X11Only, "", "sees only X11 windows"},
                 {FrontSight::X11Only, "Log out and in once.",
                  "any drawing, and programs there are not tracked. Log out and in once."},
                 {FrontSight::NoWindows, "", "cannot learn which window is in front"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        Timer timer(clock);
        ActivityPromptSpy prompts;
        timer.services.prompts = &prompts;
        timer.services.desktop = &desk;
        desk.SetSight({c.front, true});
        desk.SetFrontAdvice(c.advice);
        ::testing::internal::CaptureStderr();
        SayWhatTheDesktopCannotSee(timer);
        SayWhatTheDesktopCannotSee(timer);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (*c.said == 0) {
            EXPECT_TRUE(prompts.notices.empty());
            EXPECT_EQ(err, "");
            continue;
        }
        ASSERT_EQ(prompts.notices.size(), 1u);
        EXPECT_NE(prompts.notices[0].find(c.said), std::string::npos) << prompts.notices[0];
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(err.find(c.said), err.rfind(c.said)) << err;
    }
}

TEST_F(TickTest, AnUntrackedApplicationKeepsTheSessionButNoDocument) {
    // "notes.exe=0" names the program's command or, as older settings do, its executable.
    struct Case {
        uint32_t pid;
        const char *programId, *executableName;
    } cases[] = {{300, "notes.exe", ""}, {301, "notes.exe", "notes-gtk.exe"}, {302, "jot.exe", "notes.exe"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.programId + std::string(" ") + c.executableName);
        procs.Add(c.pid, c.programId, c.executableName);
        desk.SetForeground(desk.AddWindow(c.pid, "Notes - " + Drawing("n.dwg")));
        Tick(3);
        EXPECT_EQ(state.apps.ThisAppName, c.programId);
        EXPECT_TRUE(state.session.SessionActive);
        EXPECT_TRUE(state.cache.AllDocsArray.empty());
        EXPECT_EQ(state.cache.CurrentDocIndex, -1);
    }
}

// The drawing 6 s, another window 10 s, the drawing 5 s: the timer's own windows (a prompt, the
// timer display) and its tools leave the drawing current although "=0" lines name them; a
// program listed "=0" ends it.
TEST_F(TickTest, TheTimersOwnWindowsLeaveTheDrawingCurrent) {
    struct Case {
        uint32_t pid;
        const char *programId, *title;
        int charged;
    } cases[] = {{kTimerPid, "wendrake.exe", "Wendrake Timer", 21},
                 {kTimerPid, "wendrake.exe", "Wendrake - Activity Timer", 21},
                 {310, "wendrakeview.exe", "Wendrake Viewer", 21},
                 {311, "notes.exe", "Notes", 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const std::string plan = Drawing(std::string("p") + std::to_string(&c - cases) + ".dwg");
        WindowId cad = OpenCad("AutoCAD - [" + plan + "]");
        Tick(); // finds the drawing
        Tick(6);
        if (c.pid != kTimerPid)
            procs.Add(c.pid, c.programId);
        const WindowId other = desk.AddWindow(c.pid, c.title);
        desk.SetForeground(other);
        Tick(10);
        const int docWhileAway = state.cache.CurrentDocIndex;
        desk.SetForeground(cad);
        Tick(5);
        EXPECT_EQ(Cached(plan).elapsed, c.charged);
        EXPECT_EQ(docWhileAway >= 0, c.charged == 21);
        desk.RemoveWindow(other);
        desk.RemoveWindow(cad);
        desk.SetForeground(0);
        Tick();
    }
}

TEST_F(TickTest, InputSamplerCountsTheApplicationInFront) {
    const TAppData &app = CadInFront();
    const double mq5b = state.records.UsageAnalytics.Mq5b;
    for (int i = 0; i < 100; ++i) {
        clock.AdvanceSeconds(0.1);
        if (i % 10 == 0)
            Input();
        desk.SetButtons(MouseButtons{i % 20 == 0, false, false});
        desk.SetIdleMilliseconds(static_cast<uint64_t>(std::llround(DateTimeMs(clock.Now() - lastInput))));
        SampleInputActivity(state, TakenInput{desk.SampleInput(), DateTimeMs(clock.Now())}, 15);
    }
    EXPECT_EQ(state.records.UsageAnalytics.Mq5b - mq5b, 100);
    EXPECT_EQ(app.ActiveTicks, 100);
    // Ten inputs, five with a button held; the first comes before five active samples.
    EXPECT_EQ(app.InputWeight, 4 * 5 + 5 * 1);
}

// The same input told by events (a key a second, every other one with the left button pressed
// for 50 ms) and its samples derived on the grid: the counts are the ones the samples asked for
// gave.
TEST_F(TickTest, SamplesDerivedFromInputEventsCountAsAskedOnes) {
    const TAppData &app = CadInFront();
    const double mq5b = state.records.UsageAnalytics.Mq5b;
    InputSlots grid;
    StartInputSlots(grid, 0, 100);
    std::vector<InputChange> changes;
    for (int key = 0; key < 10; ++key) {
        const double at = 100.0 + 1000.0 * key;
        changes.push_back({InputChange::Kind::Resumed, at, {}});
        if (key % 2 == 0) {
            changes.push_back({InputChange::Kind::Buttons, at, MouseButtons{true, false, false}});
            changes.push_back({InputChange::Kind::Buttons, at + 50, MouseButtons{}});
        }
        changes.push_back({InputChange::Kind::Stopped, at + (key % 2 == 0 ? 50 : 0), {}});
    }
    AddInputChanges(grid, changes);
    std::vector<TakenInput> samples;
    TakeInputSlots(grid, 10'000, InputSampler::kMaxWaiting, samples);
    ASSERT_EQ(samples.size(), 100u);
    for (const TakenInput &sample : samples)
        SampleInputActivity(state, sample, 15);
    EXPECT_EQ(state.records.UsageAnalytics.Mq5b - mq5b, 100);
    EXPECT_EQ(app.ActiveTicks, 100);
    EXPECT_EQ(app.InputWeight, 4 * 5 + 5 * 1);
}

} // namespace
} // namespace wd::test

namespace wd::test {
namespace {

class CountingClock final : public Clock {
public:
    explicit CountingClock(const Clock &inner) : inner_(&inner) {}
    DateTime Now() const override {
        ++reads;
        return inner_->Now();
    }
    mutable int reads = 0;

private:
    const Clock *inner_;
};

TEST_F(TickTest, OneTickReadsTheClockOnce) {
    std::string a = Drawing("a.dwg");
    WindowId w = OpenCad("AutoCAD - [" + a + "]");
    state.common.log.SetLoggingEnabled(false);
    CountingClock counting(clock);
    state.clock = &counting;
    state.common.clock = &counting;
    // A tick that reads a store, one that charges, and one that writes and ends the session.
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            desk.RemoveProcessWindows(kCadPid);
            procs.Remove(kCadPid);
            desk.SetForeground(0);
        }
        counting.reads = 0;
        Tick();
        EXPECT_EQ(counting.reads, 1) << "tick " << i;
    }
    EXPECT_EQ(state.clock, &counting);
    EXPECT_EQ(Stored(a).elapsed, 2);
    (void)w;
}

} // namespace
} // namespace wd::test
