// SIGTERM, SIGHUP and SIGINT reach the Qt event loop through a self-pipe; each means "save
// everything and quit". One instance per process.
#pragma once

#include <QObject>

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
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace wd
