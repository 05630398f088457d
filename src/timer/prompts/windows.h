// The Task, Activity and Completion windows and the timer display: what their buttons, close boxes
// and fields do to the timer's state. The widgets (PromptSurface) only show a PromptView and
// forward clicks here; without them the requests are logged and the timer runs on.
#pragma once

#include "platform/log/prompter.h"
#include "timer/front/neighbours.h"

#include <functional>
#include <string>
#include <vector>

namespace wd {

struct TimerState;

enum class PromptWindow { Task, Activity, Completion };

struct WindowPlace {
    bool visible = false;
    bool minimized = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// Everything the widgets show besides what the user types.
struct PromptView {
    WindowPlace task, activity, completion;
    std::vector<std::string> taskNames, activityNames; // sorted as the name boxes show them
    std::string taskSelected;                          // the entry selected after a Begin
    std::string performAs;                             // the perform-as edit's text when set anew
    bool beginEnabled = true;
    bool finishEnabled = false;
    bool finishFocused = false;
    std::string finishCaption = "Finish";
    bool rePromptChecked = false;
    bool displayTimerVisible = false;
    int fieldsCleared = 0; // counts the times the typed fields are to be emptied
};

struct TaskFields {
    std::string task, info, performAs;
};
struct ActivityFields {
    std::string activity, info;
};

// Why a field is refused; Ok when every field may be taken.
enum class FieldProblem { Ok, Pipe, EqualsSign, LineBreak };
FieldProblem CheckTaskFields(const TaskFields &fields);
FieldProblem CheckActivityFields(const ActivityFields &fields);
// The message of a refused field ("Pipe character (|) not allowed." ...); empty for Ok.
std::string FieldProblemText(FieldProblem problem);

// The names of a list as a sorted name box shows them: ignoring case.
std::vector<std::string> SortedNames(const std::vector<std::string> &names);

// What the widgets do for PromptWindows.
class PromptSurface {
public:
    virtual ~PromptSurface() = default;
    // Brings the windows in line with the view.
    virtual void Show(const PromptView &view) = 0;
    // Topmost and in front, after a ShowTimerWindow.
    virtual void BringToFront(PromptWindow window) = 0;
    // The window's screen position (left, top).
    virtual std::pair<int, int> Position(PromptWindow window) = 0;
    virtual bool DisplayOpen() = 0;
    virtual void OpenDisplay(const std::string &text) = 0;
    virtual void SetDisplayText(const std::string &text) = 0;
    // A message box or a Yes/No question owned by the window, kept above it; false when the
    // surface shows none (the prompter then does).
    virtual bool ShowMessage(PromptWindow owner, const std::string &caption, const std::string &text) {
        (void)owner, (void)caption, (void)text;
        return false;
    }
    virtual bool Ask(PromptWindow owner, const std::string &caption, const std::string &text,
                     std::function<void(MessageAnswer)> done) {
        (void)owner, (void)caption, (void)text, (void)done;
        return false;
    }
};

class PromptWindows final : public TimerPrompts {
public:
    explicit PromptWindows(TimerState &state) : state_(&state) {}
    // The widgets and the message boxes; either may be null (no display).
    void Attach(PromptSurface *surface, Prompter *prompter);

    // TimerPrompts.
    bool TaskWindowVisible() override { return view_.task.visible; }
    bool ActivityWindowVisible() override { return view_.activity.visible; }
    void ShowTaskWindow() override { ShowTimerWindow("TaskWin"); }
    void ShowActivityWindow() override { ShowTimerWindow("ActivityWin"); }
    void ShowCompletionWindow() override { ShowTimerWindow("FinishWin"); }
    void HideTaskWindow() override;
    void SetTaskFinishCaption(std::string_view caption) override;
    void ShowTimerDisplay() override;
    void RefreshDisplays() override;
    void DisableTaskFinish() override;
    void CreatePromptWindows() override;
    void SettingsChanged() override;
    void ShowNotice(const std::string &text) override;

    // kind "TaskWin", "FinishWin" or "ActivityWin".
    void ShowTimerWindow(std::string_view kind);
    // ReadTaskWindowFields / ReadActivityWindowFields: every field is checked before any is taken.
    FieldProblem ReadTaskWindowFields(const TaskFields &fields, std::string &info);
    FieldProblem ReadActivityWindowFields(const ActivityFields &fields, std::string &info);

    // The buttons and close boxes.
    void OnTaskBegin(const TaskFields &fields);
    void OnTaskFinish();
    void OnTaskCancel();
    void OnTaskClose();
    void OnDisplayTimer();
    void OnRePrompt();
    void OnActivityFinish(const ActivityFields &fields);
    void OnActivityCancel();
    void OnActivityClose();
    void OnCompletionSave();
    void OnCompletionContinue();
    void OnCompletionCancel();
    void OnCompletionClose() { Hide(view_.completion); }
    // The display's OK.
    void OnDisplayClosed();

    const PromptView &View() const { return view_; }

private:
    void Update();
    void Hide(WindowPlace &place);
    void Remember(PromptWindow window);
    void Message(PromptWindow owner, const std::string &text);
    void RecordActivity();
    void DiscardTask();
    void LogOnce(const std::string &text);
    // The display's text; the session keeps the document part shown.
    std::string DisplayText();

    TimerState *state_;
    PromptSurface *surface_ = nullptr;
    Prompter *prompter_ = nullptr;
    PromptView view_;
    std::vector<std::string> logged_;
};

} // namespace wd
