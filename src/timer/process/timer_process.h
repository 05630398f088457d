// The timer process: the main block's start-up, the three timers and the dispatch of every event
// (close, end of session, clock change, timers, power, session change, a second start's
// parameters, quit signals) to its handler. Windowless; all of it runs on the Qt event loop but
// the input sampler's questions to the desktop, which run on the sampler's thread.
#pragma once

#include "platform/desktop/session_events.h"
#include "platform/log/prompter.h"
#include "timer/front/input_sampler.h"
#include "timer/process/routines.h"
#include "timer/state/timer_state.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace wd {

enum class TimerId { Sample = 0, IniCheck = 1, Input = 2 };
enum class PowerEvent { QuerySuspend, Suspend, ResumeSuspend };
enum class SessionChange { LogOn, LogOff, Lock, Unlock };

// Codes of a close request: 7 saves and ends, 8 ends without saving.
constexpr int kCloseAndSave = 7;
constexpr int kCloseWithoutSaving = 8;

struct TimerDeps {
    TimerRoutines *routines = nullptr;
    SessionEvents *sessionEvents = nullptr;
    Prompter *prompter = nullptr;
    // Ends the event loop with this exit code once control is back in the loop.
    std::function<void(int)> quit;
    // Puts the process at idle priority; empty in tests.
    std::function<void()> lowerPriority;
    // The input sampler's question to the desktop, asked on the sampler's thread.
    InputSampler::Probe inputProbe;
    // The input the desktop learnt by events, taken on the main loop; none: asked for only.
    InputSampler::Changes inputChanges;
};

// The screen's work area and logical DPI; zeros and 96 without a display.
struct ScreenMetrics {
    int width = 0;
    int height = 0;
    double dpi = 96;
};

class TimerProcess : public QObject {
    Q_OBJECT
public:
    static constexpr int kSamplePeriodMs = 1000;
    static constexpr int kIniCheckPeriodMs = 15000;
    static constexpr int kInputPeriodMs = 100;
    static constexpr int kInputLimitSeconds = 15;

    TimerProcess(TimerState &state, TimerDeps deps, QObject *parent = nullptr);

    // The start-up after the single-instance check: prompt geometry, the shared start-up, idle
    // priority, session events, the timers and the prompt windows; the caller then runs the event loop.
    // Start-up parameters are processed once, after all windows exist; an "Install" request found in the
    // settings is queued so that it runs (save and end) once the loop runs.
    void RunMainBlock(const std::vector<std::string> &params, const ScreenMetrics &screen,
                      bool installRequested);

    void SetTimers();
    void KillTimers();
    bool TimerActive(TimerId id) const;
    bool AnyTimerActive() const;

    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    TimerState &State() { return *state_; }
    TimerRoutines &Routines() { return *deps_.routines; }
    Prompter &Prompts() { return *deps_.prompter; }

public slots:
    // A request to close: 8 ends without saving, every other code saves first.
    void OnClose(int code);
    // The session or the machine is ending (logind PrepareForShutdown(true), the "q" word).
    void OnQueryEndSession();
    // PrepareForShutdown(false): the shut-down was cancelled, the timer runs on.
    void OnShutdownCancelled();
    void OnTimeChange();
    // Input: counts the samples taken since the last count; every tick does that first.
    void OnTimer(wd::TimerId id);
    void OnPower(wd::PowerEvent event);
    void OnSessionChange(wd::SessionChange change);
    // Parameters of a second start joined by CR LF.
    void OnPassParams(const QByteArray &text);
    // SIGTERM, SIGHUP, SIGINT: save everything and end.
    void OnQuitSignal(int signalNumber);
    // The program is being ended from outside the loop (Qt exits when the X server goes away at
    // log-out): save everything; the caller ends the process.
    void OnDisplayLost();

    // Ends the loop with this code; later events are ignored.
    void Quit(int code);

private:
    void Log(const std::string &text);
    void SaveAndPause(const std::string &logLine);
    void ConnectSessionEvents();
    void CountTakenInput();

    TimerState *state_;
    TimerDeps deps_;
    QTimer sampleTimer_;
    QTimer iniCheckTimer_;
    InputSampler inputSampler_;
    std::vector<TakenInput> takenInput_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

// The command words "t", "-t", "d", "+e", "-e", "q", compared ignoring case; others are ignored.
void ProcessCommandLine(TimerProcess &process, const std::vector<std::string> &lines);

// The part of the start-up that needs no window: log, checksums, session start. The parts of
// other subjects (analytics, applications, recent sources, watchers) write a log line here.
void StartupInitialize(TimerState &state, const std::vector<std::string> &params);

} // namespace wd
