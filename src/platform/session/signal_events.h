// SIGTERM, SIGHUP and SIGINT reach the Qt event loop through a self-pipe; each means "save
// everything and quit". One instance per process. A signal that was ignored when the program
// started (nohup, a background job of a script) stays ignored.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace wd {

class SignalEvents : public QObject {
    Q_OBJECT
public:
    explicit SignalEvents(QObject *parent = nullptr);
    ~SignalEvents() override; // puts the default handlers back
    // False when the pipe or a handler could not be set up, or another instance is installed.
    bool Install();

signals:
    void QuitRequested(int signalNumber);

private:
    void OnReadable();
    int readFd_ = -1;
    struct sigaction previous_[3] = {};
    bool handled_[3] = {};
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace wd
