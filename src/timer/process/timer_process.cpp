#include "timer/process/timer_process.h"

#include "platform/text/text.h"
#include "timer/counting/desktop_notes.h"
#include "timer/process/lost_data.h"
#include "timer/store/sync.h"

#include <cmath>

namespace wd {

TimerProcess::TimerProcess(TimerState &state, TimerDeps deps, QObject *parent)
    : QObject(parent), state_(&state), deps_(std::move(deps)),
      inputSampler_(deps_.inputProbe, std::chrono::milliseconds(kInputPeriodMs), deps_.inputChanges) {
    sampleTimer_.setInterval(kSamplePeriodMs);
    iniCheckTimer_.setInterval(kIniCheckPeriodMs);
    connect(&sampleTimer_, &QTimer::timeout, this, [this] { OnTimer(TimerId::Sample); });
    connect(&iniCheckTimer_, &QTimer::timeout, this, [this] { OnTimer(TimerId::IniCheck); });
}

void TimerProcess::Log(const std::string &text) {
    state_->common.log.AppendLogLine(text);
}

void TimerProcess::RunMainBlock(const std::vector<std::string> &params, const ScreenMetrics &screen,
                                bool installRequested) {
    // Where the prompt windows will stand.
    state_->UpdateInProgress = false;
    state_->PromptX = screen.width / 4;
    state_->PromptY = screen.height / 2;
    state_->ScreenScale = screen.dpi / 96.0;
    state_->PromptHeight = static_cast<int>(std::trunc(65 * state_->ScreenScale)) + 70;
    StartupInitialize(*state_, params);
    if (deps_.lowerPriority)
        deps_.lowerPriority();
    // In place of the main window's session notifications.
    ConnectSessionEvents();
    SetTimers();
    // The Task, Activity and Completion windows. A "t" among the parameters shows the Task window
    // when the parameters are processed below, once.
    Routines().CreatePromptWindows(*state_);
    SayWhatTheDesktopCannotSee(*state_);
    if (!params.empty())
        ProcessCommandLine(*this, params);
    if (installRequested) {
        Log("Ini file sends WM_CLOSE message");
        QMetaObject::invokeMethod(
            this, [this] { OnClose(kCloseAndSave); }, Qt::QueuedConnection);
    }
}

void TimerProcess::ConnectSessionEvents() {
    if (!deps_.sessionEvents)
        return;
    SessionEvents::Handlers handlers;
    handlers.prepareForShutdown = [this](bool start) {
        if (start)
            OnQueryEndSession();
        else
            OnShutdownCancelled();
    };
    handlers.prepareForSleep = [this](bool start) {
        OnPower(start ? PowerEvent::Suspend : PowerEvent::ResumeSuspend);
    };
    handlers.lock = [this] { OnSessionChange(SessionChange::Lock); };
    handlers.unlock = [this] { OnSessionChange(SessionChange::Unlock); };
    bool available = deps_.sessionEvents->Start(std::move(handlers));
    Log(std::string(available ? "Session events: " : "Session events not available: ") +
        deps_.sessionEvents->Description());
}

void TimerProcess::SetTimers() {
    sampleTimer_.start();
    iniCheckTimer_.start();
    inputSampler_.Start();
    Log("Timers set");
}

void TimerProcess::KillTimers() {
    if (!AnyTimerActive())
        return;
    iniCheckTimer_.stop();
    sampleTimer_.stop();
    inputSampler_.Stop();
    // What the user did up to here counts before the state change that follows.
    CountTakenInput();
    Log("Timers killed");
}

bool TimerProcess::TimerActive(TimerId id) const {
    switch (id) {
    case TimerId::Sample:
        return sampleTimer_.isActive();
    case TimerId::IniCheck:
        return iniCheckTimer_.isActive();
    case TimerId::Input:
        return inputSampler_.Running();
    }
    return false;
}

bool TimerProcess::AnyTimerActive() const {
    return sampleTimer_.isActive() || iniCheckTimer_.isActive() || inputSampler_.Running();
}

void TimerProcess::Quit(int code) {
    if (quitRequested_)
        return;
    quitRequested_ = true;
    exitCode_ = code;
    KillTimers();
    // Writes still under way on the store thread land (or come back) before anything is said lost.
    FinishStoreJobs(*state_);
    ReportLostData(*state_);
    if (deps_.quit)
        deps_.quit(code);
}

void TimerProcess::SaveAndPause(const std::string &logLine) {
    KillTimers();
    if (!logLine.empty())
        Log(logLine);
    Routines().HandleStateChange(*state_, "Shutdown");
}

void TimerProcess::OnClose(int code) {
    if (quitRequested_)
        return;
    if (code == kCloseWithoutSaving) {
        Quit(0);
        return;
    }
    // Any other close saves first: only 8 is "end without saving".
    Log("WM_CLOSE message Received");
    SaveAndPause({});
    Quit(0);
}

void TimerProcess::OnQueryEndSession() {
    if (quitRequested_)
        return;
    KillTimers();
    Log("WM_QUERYENDSESSION message Received");
    Routines().HandleStateChange(*state_, "Shutdown");
}

void TimerProcess::OnShutdownCancelled() {
    if (quitRequested_)
        return;
    Log("Shut-down cancelled");
    Routines().HandleStateChange(*state_, "Wakeup");
    SetTimers();
}

void TimerProcess::OnTimeChange() {
    if (quitRequested_)
        return;
    Routines().AdjustForTimeChange(*state_, state_->clock->Now());
}

void TimerProcess::CountTakenInput() {
    // The buffer goes back and forth with the sampler's; a nested count (a loop run by a prompt)
    // takes a new one.
    std::vector<TakenInput> taken = std::move(takenInput_);
    inputSampler_.TakeSamples(taken);
    for (const TakenInput &sample : taken)
        Routines().SampleInputActivity(*state_, sample, kInputLimitSeconds);
    takenInput_ = std::move(taken);
}

void TimerProcess::OnTimer(TimerId id) {
    if (quitRequested_)
        return;
    // The samples were taken under the application in front as the last tick left it.
    CountTakenInput();
    switch (id) {
    case TimerId::Sample:
        Routines().DetectActiveDocument(*state_);
        break;
    case TimerId::IniCheck:
        Routines().CheckIniModified(*state_);
        if (state_->common.settings.InstallUpdate == "Install") {
            // The changed settings ask the timer to save and end (an installation is waiting).
            QMetaObject::invokeMethod(
                this, [this] { OnClose(kCloseAndSave); }, Qt::QueuedConnection);
        }
        break;
    case TimerId::Input:
        break;
    }
}

void TimerProcess::OnPower(PowerEvent event) {
    if (quitRequested_)
        return;
    switch (event) {
    case PowerEvent::QuerySuspend:
    case PowerEvent::Suspend:
        Log("Suspend notice received");
        KillTimers();
        Routines().HandleStateChange(*state_, "Standby");
        break;
    case PowerEvent::ResumeSuspend:
        Log("Resume notice received");
        Routines().HandleStateChange(*state_, "Wakeup");
        SetTimers();
        break;
    }
}

void TimerProcess::OnSessionChange(SessionChange change) {
    if (quitRequested_)
        return;
    switch (change) {
    case SessionChange::LogOff:
    case SessionChange::Lock:
        SaveAndPause("WM_WTSSESSION_CHANGE message Received");
        break;
    case SessionChange::LogOn:
    case SessionChange::Unlock:
        Log("Session unlocked");
        Routines().HandleStateChange(*state_, "Wakeup");
        SetTimers();
        break;
    }
}

void TimerProcess::OnPassParams(const QByteArray &text) {
    if (quitRequested_ || text.isEmpty())
        return;
    ProcessCommandLine(*this, SplitLines(text.toStdString()));
}

void TimerProcess::OnDisplayLost() {
    if (quitRequested_)
        return;
    Log("Display connection lost");
    SaveAndPause({});
    FinishStoreJobs(*state_);
    ReportLostData(*state_);
    quitRequested_ = true;
}

void TimerProcess::OnQuitSignal(int signalNumber) {
    if (quitRequested_)
        return;
    Log("Quit signal " + std::to_string(signalNumber) + " received");
    SaveAndPause({});
    Quit(0);
}

} // namespace wd
