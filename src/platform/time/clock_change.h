// Tells when the wall clock is set (a timerfd with TFD_TIMER_CANCEL_ON_SET), on the Qt loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace wd {

class ClockChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ClockChangeWatcher(QObject *parent = nullptr);
    ~ClockChangeWatcher() override;
    // False when the kernel offers no such timer; then no clock change is reported.
    bool Start();

signals:
    void ClockChanged();

private:
    bool Arm();
    void OnReadable();
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace wd
