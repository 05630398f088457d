// The timer's neighbours that the tick calls: the prompt windows and the timer display, and the
// recent-document sources. Until the program sets its own sources the tick talks to the list-only
// version below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wd {

class AppAnalyticsStore;
class Desktop;
class DiagnosticLog;
class ProcessSource;
class StreamStore;
class TimerPrompts;
class RecentSources;

// The desktop, the processes, the document stores and the timer's neighbours.
struct TimerServices {
    Desktop *desktop = nullptr;
    ProcessSource *processes = nullptr;
    StreamStore *store = nullptr;
    AppAnalyticsStore *appAnalytics = nullptr; // none: the application counters stay in memory
    TimerPrompts *prompts = nullptr;
    RecentSources *recent = nullptr;
};

// The Task, Activity and Completion windows and the timer display.
class TimerPrompts {
public:
    virtual ~TimerPrompts() = default;
    virtual bool TaskWindowVisible() = 0;
    virtual bool ActivityWindowVisible() = 0;
    // ShowTimerWindow("TaskWin"), ShowTimerWindow("ActivityWin") and ShowTimerWindow("FinishWin").
    virtual void ShowTaskWindow() = 0;
    virtual void ShowActivityWindow() = 0;
    virtual void ShowCompletionWindow() = 0;
    virtual void HideTaskWindow() = 0;
    // The Task window's Finish button caption ("Sleep" after a task when no session is active).
    virtual void SetTaskFinishCaption(std::string_view caption) = 0;
    // ShowTimerDisplay(BuildTimerDisplayText).
    virtual void ShowTimerDisplay() = 0;
    // RefreshDisplayChild of the timer display and the Completion window when they exist.
    virtual void RefreshDisplays() = 0;
    // The Task window's Finish button, disabled when a task record was written at midnight.
    virtual void DisableTaskFinish() = 0;
    // Fills the name boxes and sets the controls from the settings, once at start.
    virtual void CreatePromptWindows() {}
    // The settings or the name lists were read again.
    virtual void SettingsChanged() {}
};

struct TimerState;

// Recent-document sources: TRecentFiles.Find, FindInRecentDocsList, the Recent-folder skim
// GetRecentDocsList and the dialog histories GetRegMruEx / GetRegMru. They set FileAdded,
// SkimmedPath and CurrentDocument in the tick state as their own rules say.
class RecentSources {
public:
    virtual ~RecentSources() = default;
    virtual bool Find(TimerState &state, const std::string &name, const std::string &tag,
                      std::string &found) = 0;
    virtual bool FindInRecentDocsList(TimerState &state, const std::string &name, const std::string &tag,
                                      std::string &found) = 0;
    virtual std::string GetRecentDocsList(TimerState &state, const std::string &text,
                                          const std::string &tag) = 0;
    virtual void GetRegMru(TimerState &state) = 0;
    // Files the process in front names itself (its own list's newest entry, its command line),
    // best first: among files of one name these win.
    virtual std::vector<std::string> PreferredFiles(TimerState &) { return {}; }
    // The start-up fill of RecentDocsList from the sources (before missing files are dropped).
    virtual void LoadAtStart(TimerState &) {}
};

// Of the recent-document sources only the timer's own list RecentDocsList is here, with the
// first two rules of FindInRecentDocsList (an existing file is added to the list; a path the list
// holds is found). The matched-window store, the Recent folder and the dialog histories are not
// built yet: they find nothing and say so once in the log.
class RecentListSources final : public RecentSources {
public:
    explicit RecentListSources(DiagnosticLog &log) : log_(&log) {}
    bool Find(TimerState &, const std::string &, const std::string &, std::string &found) override;
    bool FindInRecentDocsList(TimerState &state, const std::string &name, const std::string &tag,
                              std::string &found) override;
    std::string GetRecentDocsList(TimerState &, const std::string &, const std::string &) override;
    void GetRegMru(TimerState &) override;

private:
    void Note();
    DiagnosticLog *log_;
    bool noted_ = false;
};

} // namespace wd
