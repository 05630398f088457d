// The prompt windows' logic without widgets: fields, buttons and close boxes on the timer's state
// and the records they write; the display's text.
#include "platform/files/file_utils.h"
#include "platform/text/format.h"
#include "shared/records.h"
#include "support/fake_prompter.h"
#include "timer/prompts/display_text.h"
#include "timer/prompts/windows.h"
#include "timer/record_fixture.h"

namespace wd {
namespace {

using test::kPrivacyCode;
using test::RecordFixture;

// Stands in for the widgets: remembers the last view and places windows where it is told.
struct FakeSurface final : PromptSurface {
    // Keeps the last view shown and counts how many times a view was shown.
    void Show(const PromptView &v) override {
        view = v;
        ++shows;
    }
    // Records windows in the order they were raised, so ShowTimerWindow can be checked for which
    // kinds it matched.
    void BringToFront(PromptWindow w) override { fronts.push_back(w); }
    // Every window reports the same fixed position, which a begun task copies into LastPromptX and
    // LastPromptY.
    std::pair<int, int> Position(PromptWindow) override { return position; }
    bool DisplayOpen() override { return displayOpen; }
    // Counts openings so that a second ShowTimerDisplay can be shown not to reopen the display.
    void OpenDisplay(const std::string &text) override {
        displayOpen = true;
        displayText = text;
        ++opened;
    }
    void SetDisplayText(const std::string &text) override { displayText = text; }
    PromptView view;
    int shows = 0, opened = 0;
    std::vector<PromptWindow> fronts;
    std::pair<int, int> position{40, 50};
    bool displayOpen = false;
    std::string displayText;
};

// Three task names in mixed case and one activity, with the prompt origin at 100,200; the surface
// and prompter are attached before CreatePromptWindows, so the first view reaches the surface
// without an explicit show.
struct PromptFixture : RecordFixture {
    PromptFixture() {
        state.common.TaskList.Add("Layout");
        state.common.TaskList.Add("drafting");
        state.common.TaskList.Add("Check");
        state.common.ActivityList.Add("Meeting");
        state.PromptX = 100;
        state.PromptY = 200;
        state.PromptHeight = 135;
        windows.Attach(&surface, &prompter);
        windows.CreatePromptWindows();
    }
    // Reads back the decrypted record lines of one kind from the fixture directory, using the test
    // privacy code.
    std::vector<std::string> Records(RecordKind kind) {
        return LoadRecordLines(RecordFilePath(dir.Path(), kind), kPrivacyCode, kind).Lines();
    }
    // Each message is joined as "caption: text", so a test compares the whole message in one
    // string.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto &m : prompter.shown)
            texts.push_back(m.caption + ": " + m.text);
        return texts;
    }
    PromptWindows &windows = state.promptWindows;
    FakeSurface surface;
    FakePrompter prompter;
};

TEST(PromptWindows, NameBoxesAreSortedIgnoringCaseAndANewNameJoinsAtOnce) {
    PromptFixture f;
    // Sorting ignores case, so "drafting" falls between "Check" and "Layout"; the fixture's
    // current user fills the perform-as box.
    EXPECT_EQ(f.surface.view.taskNames, (std::vector<std::string>{"Check", "drafting", "Layout"}));
    EXPECT_EQ(f.surface.view.performAs, "Ann Smith");
    // A new name given to Begin is added to the list and selected, but TaskList.txt is not
    // written.
    f.windows.OnTaskBegin({"Bidding", "", ""});
    EXPECT_EQ(f.surface.view.taskNames, (std::vector<std::string>{"Bidding", "Check", "drafting", "Layout"}));
    EXPECT_EQ(f.surface.view.taskSelected, "Bidding");
    EXPECT_FALSE(IsRegularFile(f.dir.File("TaskList.txt"))); // in memory only
}

TEST(PromptWindows, BeginStartsTheTaskForThePerformAsUser) {
    PromptFixture f;
    f.windows.ShowTaskWindow();
    // Begin copies the three fields into the session, makes the perform-as name the current user,
    // and stamps TaskStart with the clock.
    f.windows.OnTaskBegin({"Layout", "rev C", "Bob"});
    EXPECT_EQ(f.state.session.TaskName, "Layout");
    EXPECT_EQ(f.state.session.TaskInfo, "rev C");
    EXPECT_EQ(f.state.session.PerformAs, "Bob");
    EXPECT_EQ(f.state.common.CurrentUser, "Bob");
    EXPECT_EQ(f.state.session.TaskStart, f.clock.Now());
    EXPECT_FALSE(f.surface.view.beginEnabled);
    EXPECT_TRUE(f.surface.view.finishEnabled);
    EXPECT_EQ(f.surface.view.finishCaption, "Finish");
    EXPECT_TRUE(f.surface.view.task.minimized);
    EXPECT_EQ(f.state.LastPromptX, 40);
    EXPECT_EQ(f.state.LastPromptY, 50);

    // A second Begin while a task runs only shows a message and leaves the first task in place.
    f.windows.OnTaskBegin({"Other", "", ""});
    EXPECT_EQ(f.Messages().back(), "Wendrake - Task Timer: Please Finish the Current Task.");
    EXPECT_EQ(f.state.session.TaskName, "Layout");

    // One hour later, Finish writes one record that starts with user, task and info separated by
    // pipes and ends with 01:00:00.
    f.clock.AdvanceSeconds(3600.0);
    f.state.session.SessionActive = true;
    f.windows.OnTaskFinish();
    auto lines = f.Records(RecordKind::Task);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 17), "Bob|Layout|rev C|");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "01:00:00");
    EXPECT_EQ(f.surface.view.finishCaption, "Sleep");
    EXPECT_TRUE(f.surface.view.beginEnabled);
}

struct RefusedBegin {
    TaskFields fields;
    std::string message;
};

TEST(PromptWindows, ARefusedBeginChangesNeitherUserNorTask) {
    // Pipes, equals signs and line breaks are refused in any field the case puts them in, and an
    // empty task name is refused even when the other fields are filled.
    const std::vector<RefusedBegin> cases = {
        {{"Lay|out", "", ""}, "Pipe character (|) not allowed."},
        {{"Layout", "a|b", "Bob"}, "Pipe character (|) not allowed."},
        {{"Layout", "", "Bo|b"}, "Pipe character (|) not allowed."},
        {{"Layout", "", "Bob=1"}, "Equals sign (=) not allowed."},
        {{"Layout", "", "Bob\n"}, "Line breaks not allowed."},
        {{"Lay\rout", "", ""}, "Line breaks not allowed."},
        {{"", "info", "Bob"}, "Please Enter a Task Name."},
    };
    for (const RefusedBegin &c : cases) {
        // Each case gets a fresh fixture, so each one sees exactly one message; the current user,
        // task fields, the list of three names and the enabled Begin button all stay as they were.
        PromptFixture f;
        f.windows.OnTaskBegin(c.fields);
        SCOPED_TRACE(c.fields.task + "/" + c.fields.info + "/" + c.fields.performAs);
        EXPECT_EQ(f.Messages(), (std::vector<std::string>{"Wendrake - Task Timer: " + c.message}));
        EXPECT_EQ(f.state.common.CurrentUser, "Ann Smith");
        EXPECT_EQ(f.state.session.TaskName, "");
        EXPECT_EQ(f.state.session.TaskStart, 0);
        EXPECT_EQ(f.state.session.TaskInfo, "");
        EXPECT_EQ(f.state.common.TaskList.Count(), 3);
        EXPECT_TRUE(f.surface.view.beginEnabled);
    }
}

// Cancel discards the running task without a record, marks it closed, and suppresses the task
// prompt.
TEST(PromptWindows, CancelDiscardsTheTaskWithoutARecord) {
    PromptFixture f;
    f.windows.ShowTaskWindow();
    f.windows.OnTaskBegin({"Layout", "", ""});
    f.windows.OnTaskCancel();
    EXPECT_EQ(f.state.session.TaskName, "");
    EXPECT_EQ(f.state.session.TaskStart, 0);
    EXPECT_TRUE(f.state.session.TaskClosed);
    EXPECT_TRUE(f.state.session.TaskPromptSuppressed);
    EXPECT_FALSE(f.windows.TaskWindowVisible());
    EXPECT_TRUE(f.Records(RecordKind::Task).empty());
}

TEST(PromptWindows, TaskCloseBoxAsksAboutUnsavedTime) {
    for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        PromptFixture f;
        f.windows.ShowTaskWindow();
        f.windows.OnTaskBegin({"Layout", "", ""});
        // TaskElapsed is held in days, so 0.01 is non-zero unsaved time and the close box must ask
        // before discarding.
        f.state.session.TaskElapsed = 0.01;
        f.prompter.answers = {answer};
        f.windows.OnTaskClose();
        ASSERT_EQ(f.Messages(), (std::vector<std::string>{
                                    "Wendrake Alert: You have unsaved Task Time.\nDo you want to save?"}));
        // Yes abandons the close and restores the window with the task kept; No discards the task
        // and suppresses the prompt; neither writes a record.
        if (answer == MessageAnswer::Yes) {
            EXPECT_TRUE(f.windows.TaskWindowVisible()); // the close is abandoned
            EXPECT_FALSE(f.surface.view.task.minimized);
            EXPECT_EQ(f.state.session.TaskName, "Layout");
        } else {
            EXPECT_FALSE(f.windows.TaskWindowVisible());
            EXPECT_EQ(f.state.session.TaskName, "");
            EXPECT_TRUE(f.state.session.TaskPromptSuppressed);
        }
        EXPECT_TRUE(f.Records(RecordKind::Task).empty());
    }
}

// An answer that comes after the task was written (midnight) does not throw away the next one.
struct LateAnswerPrompter final : Prompter {
    void ShowMessage(const std::string &, const std::string &, MessageIcon) override {}
    MessageAnswer Ask(const std::string &, const std::string &) override { return MessageAnswer::No; }
    void AskLater(const std::string &, const std::string &, AnswerHandler done) override { pending = done; }
    AnswerHandler pending;
};

TEST(PromptWindows, ALateNoLeavesATaskStartedMeanwhile) {
    PromptFixture f;
    LateAnswerPrompter late;
    f.windows.Attach(&f.surface, &late);
    f.windows.OnTaskBegin({"Layout", "", ""});
    f.state.session.TaskElapsed = 0.01;
    f.windows.OnTaskClose();
    ASSERT_TRUE(late.pending);
    // 864 s is the 0.01 day of TaskElapsed; the task is written and a new one begun before the old
    // question is answered.
    f.clock.AdvanceSeconds(864);
    WriteTaskRecord(f.state);
    f.windows.OnTaskBegin({"Check", "", ""});
    // The late No refers to the task already written, so the task begun after it must survive.
    late.pending(MessageAnswer::No);
    EXPECT_EQ(f.state.session.TaskName, "Check");
    EXPECT_GT(f.state.session.TaskStart, 0);
}

TEST(PromptWindows, TaskCloseBoxWithoutUnsavedTimeDiscardsAtOnce) {
    PromptFixture f;
    f.windows.ShowTaskWindow();
    // With no unsaved time the close box asks nothing and closes the window at once.
    f.windows.OnTaskClose();
    EXPECT_TRUE(f.prompter.shown.empty());
    EXPECT_FALSE(f.windows.TaskWindowVisible());
    EXPECT_TRUE(f.state.session.TaskClosed);
}

TEST(PromptWindows, ShowTimerWindowPlacesEachKind) {
    PromptFixture f;
    f.state.ScreenScale = 1.5;
    f.windows.ShowTimerWindow("ActivityWin");
    const WindowPlace a = f.surface.view.activity;
    // At scale 1.5 the activity window is 518 wide and 97 + 30 high at the prompt origin; the task
    // window is 97 + 70 high.
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({100, 200, 518, 97 + 30}));
    f.windows.ShowTimerWindow("TaskWin");
    WindowPlace t = f.surface.view.task;
    EXPECT_EQ(std::vector<int>({t.x, t.y, t.width, t.height}), std::vector<int>({100, 200, 518, 97 + 70}));
    f.state.LastPromptX = 7;
    f.state.LastPromptY = 9;
    // The completion window goes to the last prompt position rather than the prompt origin, at 400
    // by 97 + 10.
    f.windows.ShowTimerWindow("FinishWin");
    const WindowPlace c = f.surface.view.completion;
    EXPECT_EQ(std::vector<int>({c.x, c.y, c.width, c.height}), std::vector<int>({7, 9, 400, 97 + 10}));
    // The kind names match only exactly, so "taskwin" raises nothing and fronts keeps three
    // entries.
    f.windows.ShowTimerWindow("taskwin"); // the kinds are exact
    EXPECT_EQ(f.surface.fronts, (std::vector<PromptWindow>{PromptWindow::Activity, PromptWindow::Task,
                                                           PromptWindow::Completion}));
}

TEST(PromptWindows, ActivityFinishRecordsWhatWasTyped) {
    PromptFixture f;
    f.state.session.ActivityStart = f.clock.Now();
    f.windows.ShowActivityWindow();
    // 1800 s gives 00:30:00 in the record; an empty activity or a pipe only shows a message and
    // keeps the window open.
    f.clock.AdvanceSeconds(1800.0);
    f.windows.OnActivityFinish({"", ""});
    EXPECT_EQ(f.Messages().back(), "Wendrake - Activity Timer: Please Enter an Activity.");
    f.windows.OnActivityFinish({"Phone|call", ""});
    EXPECT_EQ(f.Messages().back(), "Wendrake - Activity Timer: Pipe character (|) not allowed.");
    EXPECT_TRUE(f.windows.ActivityWindowVisible());
    f.windows.OnActivityFinish({"Phone", "client"});
    auto lines = f.Records(RecordKind::Activity);
    ASSERT_EQ(lines.size(), 1u);
    // With no current document the record names "No Document", and the new activity joins the
    // sorted name list after the existing one.
    EXPECT_NE(lines[0].find("Ann Smith|No Document |Phone|client|"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "00:30:00");
    EXPECT_FALSE(f.windows.ActivityWindowVisible());
    EXPECT_EQ(f.state.session.ActivityStart, 0);
    EXPECT_EQ(f.state.session.ActivityInfo, "");
    EXPECT_EQ(f.surface.view.activityNames, (std::vector<std::string>{"Meeting", "Phone"}));
}

TEST(PromptWindows, ActivityCancelAndCloseFollowTheDefaultSetting) {
    struct Case {
        bool useDefault, close;
        size_t records;
        bool pendingKept;
    };
    // With the default on, both cancel and close record the default activity; with it off, neither
    // writes a record, and only close keeps ActivityStart so the time stays pending.
    for (const Case c : {Case{true, false, 1, false}, Case{true, true, 1, false},
                         Case{false, false, 0, false}, Case{false, true, 0, true}}) {
        PromptFixture f;
        f.state.common.settings.ActivityUseDefault = c.useDefault;
        f.state.common.settings.ActivityDefault = "Dismissed";
        f.state.session.ActivityStart = f.clock.Now();
        f.windows.ShowActivityWindow();
        f.clock.AdvanceSeconds(600.0);
        // ActivityElapsed is in days: 600 / 86400 is the ten minutes the clock advanced.
        f.state.session.ActivityElapsed = 600.0 / 86400.0;
        if (c.close)
            f.windows.OnActivityClose();
        else
            f.windows.OnActivityCancel();
        auto lines = f.Records(RecordKind::Activity);
        ASSERT_EQ(lines.size(), c.records);
        if (c.records) {
            EXPECT_NE(lines[0].find("|No Document |Dismissed|"), std::string::npos) << lines[0];
        }
        EXPECT_FALSE(f.windows.ActivityWindowVisible());
        EXPECT_EQ(f.state.session.ActivityStart > 0, c.pendingKept);
    }
}

TEST(PromptWindows, CompletionButtons) {
    // Each button gets a fresh fixture with a task begun and 864 s elapsed; Save writes one record
    // and clears the task, Continue and Close keep it, and Cancel clears it without a record.
    for (const std::string button : {"Save", "Continue", "Cancel", "Close"}) {
        PromptFixture f;
        f.state.common.settings.TaskRePrompt = true;
        f.windows.OnTaskBegin({"Layout", "", ""});
        f.clock.AdvanceSeconds(864);
        f.windows.ShowCompletionWindow();
        ASSERT_TRUE(f.surface.view.completion.visible);
        if (button == "Save")
            f.windows.OnCompletionSave();
        else if (button == "Continue")
            f.windows.OnCompletionContinue();
        else if (button == "Cancel")
            f.windows.OnCompletionCancel();
        else
            f.windows.OnCompletionClose();
        SCOPED_TRACE(button);
        EXPECT_FALSE(f.surface.view.completion.visible);
        EXPECT_EQ(f.Records(RecordKind::Task).size(), button == "Save" ? 1u : 0u);
        EXPECT_EQ(f.state.session.TaskName.empty(), button == "Save" || button == "Cancel");
        // Cancel also suppresses the task prompt and shows the task window again; with no session
        // active its finish button reads "Sleep".
        if (button == "Cancel") {
            EXPECT_TRUE(f.state.session.TaskPromptSuppressed);
            EXPECT_TRUE(f.windows.TaskWindowVisible()); // re-prompt without a session
            EXPECT_EQ(f.surface.view.finishCaption, "Sleep");
        }
    }
}

TEST(PromptWindows, DisplayOpensOnceAndOkEndsTheRequest) {
    PromptFixture f;
    f.state.session.DisplayTimerRequested = true;
    f.windows.ShowTimerDisplay();
    // The second call finds the display open and does not open it again.
    f.windows.ShowTimerDisplay();
    EXPECT_EQ(f.surface.opened, 1);
    // A session of 65 s shows as 00:01:05; closing the display clears the request, so the display
    // is not shown again.
    f.state.session.SessionLength = 65.0 / 86400.0;
    f.windows.RefreshDisplays();
    EXPECT_NE(f.surface.displayText.find("Current Session Elapsed Time:  00:01:05"), std::string::npos);
    f.windows.OnDisplayClosed();
    EXPECT_FALSE(f.state.session.DisplayTimerRequested);
}

TEST(PromptWindows, WithoutADisplayRequestsAreLoggedAndTheTimerRunsOn) {
    // A bare RecordFixture has no surface attached, so the show requests have nowhere to go and
    // are only logged.
    RecordFixture f;
    f.state.common.log.SetPath(f.dir.File("log.txt"));
    f.state.common.log.SetLoggingEnabled(true);
    PromptWindows &w = f.state.promptWindows;
    w.CreatePromptWindows();
    w.ShowTaskWindow();
    w.ShowTaskWindow();
    w.ShowTimerDisplay();
    EXPECT_FALSE(w.TaskWindowVisible());
    const std::string log = test::ReadTextFile(f.dir.File("log.txt"));
    EXPECT_NE(log.find("ShowTimerWindow(TaskWin): no display"), std::string::npos);
    // The first and last occurrences coincide, so two ShowTaskWindow calls produce a single log
    // line.
    EXPECT_EQ(log.find("ShowTimerWindow(TaskWin)"), log.rfind("ShowTimerWindow(TaskWin)"));
    EXPECT_NE(log.find("ShowTimerDisplay: no display"), std::string::npos);
}

TEST(TimerDisplayText, ShortensLongPaths) {
    struct Case {
        size_t folder, name;
        std::string expected; // in terms of the letters f (folder) and n (name)
    };
    auto path = [](size_t folder, size_t name) { return std::string(folder, 'f') + std::string(name, 'n'); };
    // A 72-character path comes back unchanged; longer ones keep a start of the folder, then
    // "...", then the name, for example 80 + 20 becomes 70 folder letters, "..." and the 20-letter
    // name.
    const std::vector<Case> cases = {
        {52, 20, path(52, 20)},
        {80, 20, std::string(70, 'f') + "..." + std::string(20, 'n')},
        {10, 80, std::string(10, 'f') + "..." + std::string(50, 'n')},
        {40, 80, std::string(30, 'f') + "..." + std::string(50, 'n')},
        {5, 68, std::string(0, 'f') + "..." + std::string(68, 'n')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortDisplayPath(path(c.folder, c.name), std::string(c.name, 'n')), c.expected)
            << c.folder << " " << c.name;
}

struct DisplayCase {
    int docEdit, docElapsed;
    bool extended, activity, task;
    std::string expected;
};

TEST(TimerDisplayText, BuildsTheLinesOfEachSetting) {
    const std::string rule = std::string(86, '_');
    // With zero document edit time the time lines stay blank and use a three-space indent, where a
    // document with times uses four.
    const std::string empty = "No Document\n   Edit Time: \n   Elapsed Time: \n\nAnn Smith\n   Edit Time: \n"
                              "   Elapsed Time: \n" +
                              rule + "\n\nCurrent Session Elapsed Time:  00:02:00";
    // 5 s of edit out of 100 s elapsed shows as (05%), and the user's 100 of 100 as (100%).
    const std::string doc = "/p/plan.dwg\n    Edit Time: " + FormatDaysTime(5) +
                            "    (05%)\n    Elapsed Time: " + FormatDaysTime(100) +
                            "\n\nAnn Smith\n    Edit Time: " + FormatDaysTime(100) +
                            "    (100%)\n    Elapsed Time: " + FormatDaysTime(100) + "\n" + rule +
                            "\n\nCurrent Session Elapsed Time:  00:02:00";
    // The task line appears only when the task prompt is on and TaskStart is set; the extended
    // display adds the idle time and either the activity time or a note that recording is off.
    const std::vector<DisplayCase> cases = {
        {0, 100, false, false, false, empty},
        {5, 100, false, false, false, doc},
        {5, 100, false, false, true, doc + "\nCurrent Task: Layout   (Bob) 00:01:00"},
        {5, 100, true, false, false, doc + "\nCurrent Idle Time:  00:00:07\nActivity recording disabled"},
        {5, 100, true, true, false, doc + "\nCurrent Idle Time:  00:00:07\nCurrent Activity Time:  00:00:30"},
    };
    for (const DisplayCase &c : cases) {
        RecordFixture f;
        TimerState &s = f.state;
        TDocAndUsers entry;
        entry.Doc.FullPath = "/p/plan.dwg";
        entry.Doc.FileName = "plan.dwg";
        s.cache.AllDocsArray.push_back(entry);
        s.cache.CurrentDocIndex = 0;
        s.cache.CurrentUserIndex = 0;
        s.cache.CurrentDocEditSeconds = c.docEdit;
        s.cache.CurrentDocElapsedSeconds = c.docElapsed;
        s.cache.CurrentUserEditSeconds = 100;
        s.cache.CurrentUserElapsedSeconds = 100;
        s.session.SessionLength = 120.0 / 86400.0;
        s.tick.IdleSeconds = 7;
        s.session.ActivityElapsed = 30.0 / 86400.0;
        s.common.settings.ExtendedDisplay = c.extended;
        s.common.settings.ActivityPrompt = c.activity;
        s.common.settings.TaskPrompt = c.task;
        s.session.TaskName = "Layout";
        s.session.PerformAs = "Bob";
        s.session.TaskStart = c.task ? f.clock.Now() : 0;
        s.session.TaskElapsed = 60.0 / 86400.0;
        EXPECT_EQ(BuildTimerDisplayText(s.common, s.session, s.cache, s.tick).Text, c.expected);
    }
}

// A saved document part is placed at the start of the text even when the cache holds no document.
TEST(TimerDisplayText, KeepsTheLastDocumentPartUntilTheSessionEnds) {
    RecordFixture f;
    f.state.session.LastDisplayText = "/p/old.dwg\nkept";
    EXPECT_EQ(BuildTimerDisplayText(f.state.common, f.state.session, f.state.cache, f.state.tick)
                  .Text.substr(0, 16),
              "/p/old.dwg\nkept\n");
}

} // namespace
} // namespace wd
