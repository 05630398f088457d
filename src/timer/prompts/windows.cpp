/*
 * Turns the prompt windows' clicks, close boxes and typed fields into changes of the timer's
 * state, and keeps in view_ what the widgets are to show. Each handler changes the session or the
 * settings, edits view_, then calls Update, which hands the whole view to the attached surface if
 * there is one. Fields are checked before any is stored, so a refused field leaves the state as it
 * was. Without a surface, messages go to the prompter or the log, and window requests are logged
 * once per text. Remember copies a window's screen position into LastPromptX/Y, which
 * ShowTimerWindow reuses for the Task and Completion windows.
 */
#include "timer/prompts/windows.h"

#include "platform/log/prompter.h"
#include "platform/text/text.h"
#include "timer/counting/state_changes.h"
#include "timer/prompts/display_text.h"
#include "timer/records/writer.h"
#include "timer/state/timer_state.h"

#include <algorithm>
#include <cmath>

namespace wd {

namespace {
constexpr const char *kTaskCaption = "Wendrake - Task Timer";
constexpr const char *kActivityCaption = "Wendrake - Activity Timer";
constexpr const char *kAlertCaption = "Wendrake Alert";

// Both CR and LF count, so "a\r\nb" and a lone "\r" are refused alike.
bool HasLineBreak(const std::string &s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// The pipe is tested first, so a field holding both a pipe and a line break reports Pipe.
FieldProblem CheckField(const std::string &s) {
    if (s.find('|') != std::string::npos)
        return FieldProblem::Pipe;
    if (HasLineBreak(s))
        return FieldProblem::LineBreak; // a record is one line
    return FieldProblem::Ok;
}

// Returns the first problem in the order the caller lists them, so that order decides which
// message the user sees: {Ok, LineBreak, Pipe} gives LineBreak.
FieldProblem FirstProblem(std::initializer_list<FieldProblem> problems) {
    for (FieldProblem p : problems)
        if (p != FieldProblem::Ok)
            return p;
    return FieldProblem::Ok;
}
} // namespace

// Fields are reported in the order info, perform-as, task. The equals test runs only when
// perform-as has no pipe or line break, so "a|=b" reports Pipe.
FieldProblem CheckTaskFields(const TaskFields &f) {
    // A user name is a key of the time stores and the session file: "=" would split it.
    FieldProblem performAs = CheckField(f.performAs);
    if (performAs == FieldProblem::Ok && f.performAs.find('=') != std::string::npos)
        performAs = FieldProblem::EqualsSign;
    return FirstProblem({CheckField(f.info), performAs, CheckField(f.task)});
}

// The info field is checked before the activity name.
FieldProblem CheckActivityFields(const ActivityFields &f) {
    return FirstProblem({CheckField(f.info), CheckField(f.activity)});
}

std::string FieldProblemText(FieldProblem problem) {
    switch (problem) {
    case FieldProblem::Pipe:
        return "Pipe character (|) not allowed.";
    case FieldProblem::EqualsSign:
        return "Equals sign (=) not allowed.";
    case FieldProblem::LineBreak:
        return "Line breaks not allowed.";
    // Ok falls out of the switch and gets the empty string.
    case FieldProblem::Ok:
        break;
    }
    return {};
}

// The list is copied, so its own order stays. The stable sort keeps names that CompareText ranks
// equal in their original order.
std::vector<std::string> SortedNames(const std::vector<std::string> &names) {
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
    return sorted;
}

// Either pointer may be null. The Update shows at once whatever view was kept before attaching.
void PromptWindows::Attach(PromptSurface *surface, Prompter *prompter) {
    surface_ = surface;
    prompter_ = prompter;
    Update();
}

void PromptWindows::Update() {
    if (surface_)
        surface_->Show(view_);
}

// logged_ only grows, so each distinct text reaches the log once for the life of this object.
void PromptWindows::LogOnce(const std::string &text) {
    if (std::find(logged_.begin(), logged_.end(), text) != logged_.end())
        return;
    logged_.push_back(text);
    state_->common.log.AppendLogLine(text);
}

void PromptWindows::Hide(WindowPlace &place) {
    place.visible = false;
    Update();
}

// Without a surface there is no position to read, and the last remembered one stays.
void PromptWindows::Remember(PromptWindow window) {
    if (!surface_)
        return;
    const auto [x, y] = surface_->Position(window);
    state_->LastPromptX = x;
    state_->LastPromptY = y;
}

// The notice appears only when both a surface and a prompter are attached.
void PromptWindows::ShowNotice(const std::string &text) {
    // On screen only: the callers have told standard error and the log already.
    if (surface_ && prompter_)
        prompter_->ShowMessageLater(kAlertCaption, text, MessageIcon::Warning);
}

// The Activity window's messages carry its caption; any other owner gets the Task caption. The
// surface's own box comes first, then the prompter, and with neither the message is logged as
// "caption: text".
void PromptWindows::Message(PromptWindow owner, const std::string &text) {
    const char *caption = owner == PromptWindow::Activity ? kActivityCaption : kTaskCaption;
    if (surface_ && surface_->ShowMessage(owner, caption, text))
        return;
    if (prompter_)
        prompter_->ShowMessageLater(caption, text, MessageIcon::Information);
    else
        state_->common.log.AppendLogLine(std::string(caption) + ": " + text);
}

// All three windows start hidden at PromptX/PromptY. The Task window is 518 wide and PromptHeight
// tall; the Activity window is 40 shorter; the Completion window is 400 wide and 60 shorter.
// PromptHeight 200 gives heights of 200, 160 and 140.
void PromptWindows::CreatePromptWindows() {
    const Settings &set = state_->common.settings;
    view_.taskNames = SortedNames(state_->common.TaskList.Lines());
    view_.activityNames = SortedNames(state_->common.ActivityList.Lines());
    view_.performAs = state_->common.CurrentUser;
    view_.rePromptChecked = set.TaskRePrompt;
    view_.displayTimerVisible = set.AllowDisplayTimer;
    view_.finishEnabled = false;
    view_.task = {false, false, state_->PromptX, state_->PromptY, 518, state_->PromptHeight};
    view_.activity = {false, false, state_->PromptX, state_->PromptY, 518, state_->PromptHeight - 40};
    view_.completion = {false, false, state_->PromptX, state_->PromptY, 400, state_->PromptHeight - 60};
    if (!surface_)
        state_->common.log.AppendLogLine("Prompt windows: no display, requests are logged");
    Update();
}

// Only the display-timer flag and the two name lists are read again; the re-prompt check keeps its
// value.
void PromptWindows::SettingsChanged() {
    view_.displayTimerVisible = state_->common.settings.AllowDisplayTimer;
    view_.taskNames = SortedNames(state_->common.TaskList.Lines());
    view_.activityNames = SortedNames(state_->common.ActivityList.Lines());
    Update();
}

void PromptWindows::ShowTimerWindow(std::string_view kind) {
    TimerState &s = *state_;
    if (!surface_) {
        LogOnce("ShowTimerWindow(" + std::string(kind) + "): no display");
        return;
    }
    // The height grows from 65 scaled by ScreenScale and truncated. At 1.5 this is 97, so the Task
    // window gets 167, the Activity window 127 and the Completion window 107.
    const int scaled = static_cast<int>(std::trunc(65 * s.ScreenScale));
    WindowPlace place{true, false, s.PromptX, s.PromptY, 518, 80};
    PromptWindow window = PromptWindow::Task;
    if (kind == "TaskWin" || kind == "FinishWin") {
        // A LastPromptX of 0 is taken as no remembered place, so PromptX/PromptY stay. The
        // Activity window always opens at PromptX/PromptY.
        if (s.LastPromptX != 0) {
            place.x = s.LastPromptX;
            place.y = s.LastPromptY;
        }
        if (kind == "TaskWin") {
            place.height = scaled + 70;
        } else {
            window = PromptWindow::Completion;
            place.width = 400;
            place.height = scaled + 10;
        }
    } else if (kind == "ActivityWin") {
        window = PromptWindow::Activity;
        place.height = scaled + 30;
    } else {
        // Any other kind changes nothing and shows nothing.
        return;
    }
    (window == PromptWindow::Task       ? view_.task
     : window == PromptWindow::Activity ? view_.activity
                                        : view_.completion) = place;
    // The view is applied first, so the window is already shown when it is raised.
    Update();
    surface_->BringToFront(window);
}

void PromptWindows::HideTaskWindow() {
    Hide(view_.task);
}

void PromptWindows::SetTaskFinishCaption(std::string_view caption) {
    view_.finishCaption = caption;
    Update();
}

void PromptWindows::DisableTaskFinish() {
    view_.finishEnabled = false;
    Update();
}

void PromptWindows::ShowTimerDisplay() {
    if (!surface_) {
        LogOnce("ShowTimerDisplay: no display");
        return;
    }
    if (!surface_->DisplayOpen())
        surface_->OpenDisplay(DisplayText());
}

// When BuildTimerDisplayText returns a LastDisplayText, the session keeps it for the next build.
std::string PromptWindows::DisplayText() {
    TimerState &s = *state_;
    TimerDisplayText display = BuildTimerDisplayText(s.common, s.session, s.cache, s.tick);
    if (display.LastDisplayText)
        s.session.LastDisplayText = std::move(*display.LastDisplayText);
    return std::move(display.Text);
}

// Only an open display is refreshed; a closed one stays closed.
void PromptWindows::RefreshDisplays() {
    if (surface_ && surface_->DisplayOpen())
        surface_->SetDisplayText(DisplayText());
}

void PromptWindows::OnDisplayClosed() {
    state_->session.DisplayTimerRequested = false;
}

// TaskName and PerformAs are emptied before being set. An empty info leaves the earlier TaskInfo
// and the info argument untouched, and an empty task name returns Ok with TaskName left empty.
FieldProblem PromptWindows::ReadTaskWindowFields(const TaskFields &f, std::string &info) {
    if (FieldProblem p = CheckTaskFields(f); p != FieldProblem::Ok)
        return p;
    TimerState &s = *state_;
    s.session.TaskName.clear();
    s.session.PerformAs.clear();
    if (!f.info.empty()) {
        info = f.info;
        s.session.TaskInfo = f.info;
    }
    if (!f.performAs.empty()) {
        // Typing a different non-empty name switches the current user, which then also applies
        // outside this session.
        if (f.performAs != s.common.CurrentUser)
            s.common.CurrentUser = f.performAs;
        s.session.PerformAs = f.performAs;
    }
    if (f.task.empty())
        return FieldProblem::Ok;
    s.session.TaskName = f.task;
    if (s.common.TaskList.IndexOf(f.task) < 0) {
        s.common.TaskList.Add(f.task); // this run only: TaskList.txt is not written
        view_.taskNames = SortedNames(s.common.TaskList.Lines());
    }
    // The selection takes the entry the list holds at the found index, not the typed text.
    view_.taskSelected = s.common.TaskList[s.common.TaskList.IndexOf(f.task)];
    return FieldProblem::Ok;
}

// Works like the task version but sets no selection and no user. An activity name new to the list
// is added and the name box's list rebuilt.
FieldProblem PromptWindows::ReadActivityWindowFields(const ActivityFields &f, std::string &info) {
    if (FieldProblem p = CheckActivityFields(f); p != FieldProblem::Ok)
        return p;
    TimerState &s = *state_;
    s.session.ActivityText.clear();
    if (!f.info.empty()) {
        info = f.info;
        s.session.ActivityInfo = f.info;
    }
    if (f.activity.empty())
        return FieldProblem::Ok;
    s.session.ActivityText = f.activity;
    if (s.common.ActivityList.IndexOf(f.activity) < 0) {
        s.common.ActivityList.Add(f.activity);
        view_.activityNames = SortedNames(s.common.ActivityList.Lines());
    }
    return FieldProblem::Ok;
}

void PromptWindows::OnTaskBegin(const TaskFields &fields) {
    TimerState &s = *state_;
    // These resets and the saved position happen even when the Begin is then refused.
    s.session.TaskClosed = false;
    s.session.TaskPromptSuppressed = false;
    Remember(PromptWindow::Task);
    // A TaskStart above 0 means a task is running and must be finished first.
    if (s.session.TaskStart > 0) {
        Message(PromptWindow::Task, "Please Finish the Current Task.");
        return;
    }
    // Refused before anything is taken: a refused Begin changes neither the user nor the task.
    if (FieldProblem p = CheckTaskFields(fields); p != FieldProblem::Ok) {
        Message(PromptWindow::Task, FieldProblemText(p));
        return;
    }
    if (fields.task.empty()) {
        Message(PromptWindow::Task, "Please Enter a Task Name.");
        return;
    }
    s.session.TaskName.clear();
    std::string info;
    // The fields were checked just above, so the result cannot be a refusal and is not looked at.
    ReadTaskWindowFields(fields, info);
    view_.finishCaption = "Finish";
    view_.finishEnabled = true;
    view_.finishFocused = true;
    s.session.TaskStart = s.clock->Now();
    // The window is minimized while the task runs, and Begin is disabled so a second start cannot
    // replace TaskStart.
    view_.task.minimized = true;
    view_.beginEnabled = false;
    Update();
    // The focus request goes out with this Update only; clearing it keeps later updates from
    // moving the focus again.
    view_.finishFocused = false;
}

void PromptWindows::OnTaskFinish() {
    TimerState &s = *state_;
    view_.beginEnabled = true;
    Remember(PromptWindow::Task);
    // Finish turns into "Sleep" after the record is written. The window stays only while a session
    // is active.
    WriteTaskRecord(s);
    view_.finishCaption = "Sleep";
    if (!s.session.SessionActive) {
        view_.finishEnabled = false;
        view_.task.visible = false;
    }
    Update();
}

void PromptWindows::DiscardTask() {
    TimerState &s = *state_;
    s.session.TaskName.clear();
    s.session.TaskStart = 0;
    s.session.TaskElapsed = 0;
    // TaskClosed marks that nothing is unsaved, so a later close box does not ask.
    s.session.TaskClosed = true;
}

void PromptWindows::OnTaskCancel() {
    view_.beginEnabled = true;
    DiscardTask();
    Remember(PromptWindow::Task);
    view_.task.visible = false;
    state_->session.TaskPromptSuppressed = true;
    Update();
}

void PromptWindows::OnTaskClose() {
    TimerState &s = *state_;
    auto discard = [this] {
        DiscardTask();
        Remember(PromptWindow::Task);
        view_.task.visible = false;
        state_->session.TaskPromptSuppressed = true;
        Update();
    };
    // No question is asked when the task was closed, has no elapsed time, or there is nowhere to
    // ask it.
    if (s.session.TaskClosed || s.session.TaskElapsed <= 0 || (!prompter_ && !surface_)) {
        discard();
        return;
    }
    // The start time is captured so the answer can tell whether the task asked about is still the
    // current one.
    const DateTime asked = s.session.TaskStart;
    auto answered = [this, asked, discard](MessageAnswer answer) {
        TimerState &now = *state_;
        if (answer == MessageAnswer::Yes) {
            // The window stays, so that Finish can save the time.
            view_.task.visible = true;
            view_.task.minimized = false;
            Update();
            return;
        }
        // The task asked about may have been written meanwhile (midnight): only the same unsaved
        // task is thrown away.
        if (now.session.TaskStart == asked && !now.session.TaskClosed)
            discard();
        else
            Hide(view_.task);
    };
    const char *caption = kAlertCaption;
    const char *question = "You have unsaved Task Time.\nDo you want to save?";
    // Owned by the Task window, so that it opens above it and not under the topmost window.
    if (surface_ && surface_->Ask(PromptWindow::Task, caption, question, answered))
        return;
    // Without the surface's box the prompter asks later; with neither, the task is discarded.
    if (prompter_)
        prompter_->AskLater(caption, question, answered);
    else
        discard();
}

void PromptWindows::OnDisplayTimer() {
    state_->session.DisplayTimerRequested = true;
}

void PromptWindows::OnRePrompt() {
    Settings &set = state_->common.settings;
    // The check box only flips the setting; the view follows it.
    set.TaskRePrompt = !set.TaskRePrompt;
    view_.rePromptChecked = set.TaskRePrompt;
    Update();
}

void PromptWindows::RecordActivity() {
    TimerState &s = *state_;
    // A pending idle period ended meanwhile (another record, a state change) has nothing to record.
    if (s.session.ActivityStart > 0)
        ClosePendingActivity(s, "");
    else
        s.session.ActivityText.clear();
    s.session.ActivityStart = 0;
    s.session.ActivityElapsed = 0;
    // The Activity window closes once the period is recorded.
    view_.activity.visible = false;
    Update();
}

void PromptWindows::OnActivityFinish(const ActivityFields &fields) {
    TimerState &s = *state_;
    std::string info;
    const FieldProblem p = ReadActivityWindowFields(fields, info);
    if (p != FieldProblem::Ok)
        Message(PromptWindow::Activity, FieldProblemText(p));
    else if (s.session.ActivityText.empty())
        Message(PromptWindow::Activity, "Please Enter an Activity.");
    else {
        RecordActivity();
        // Raising the counter tells the widgets to empty the typed fields after a recorded
        // activity.
        ++view_.fieldsCleared;
        Update();
    }
    // The info is dropped whether the activity was recorded or refused.
    s.session.ActivityInfo.clear();
}

void PromptWindows::OnActivityCancel() {
    TimerState &s = *state_;
    // With a default activity set, Cancel records the default instead of discarding the idle
    // period.
    if (s.common.settings.ActivityUseDefault) {
        s.session.ActivityText = s.common.settings.ActivityDefault;
        RecordActivity();
        return;
    }
    // Without a default, the pending idle period is thrown away and the window is hidden.
    s.session.ActivityText.clear();
    s.session.ActivityStart = 0;
    s.session.ActivityElapsed = 0;
    s.session.ActivityInfo.clear();
    Hide(view_.activity);
}

void PromptWindows::OnActivityClose() {
    TimerState &s = *state_;
    // With a default set, the close box records it as Cancel does; otherwise the window is only
    // hidden.
    if (s.common.settings.ActivityUseDefault) {
        s.session.ActivityText = s.common.settings.ActivityDefault;
        RecordActivity();
        return;
    }
    Hide(view_.activity); // the idle period stays pending
}

// Save writes the task and allows a new Begin.
void PromptWindows::OnCompletionSave() {
    view_.beginEnabled = true;
    Remember(PromptWindow::Completion);
    WriteTaskRecord(*state_);
    Hide(view_.completion);
}

void PromptWindows::OnCompletionContinue() {
    // Continue keeps the task running and only hides the window.
    Remember(PromptWindow::Completion);
    Hide(view_.completion);
}

void PromptWindows::OnCompletionCancel() {
    TimerState &s = *state_;
    DiscardTask();
    s.session.TaskPromptSuppressed = true;
    Remember(PromptWindow::Task);
    // With re-prompt on and no active session, the Task window opens again with its Finish button
    // reading "Sleep"; ShowTimerWindow makes its own Update.
    if (s.common.settings.TaskRePrompt && !s.session.SessionActive) {
        view_.finishCaption = "Sleep";
        ShowTimerWindow("TaskWin");
    } else {
        view_.task.visible = false;
    }
    Hide(view_.completion);
}

} // namespace wd
