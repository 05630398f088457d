#include "platform/clock_change.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace wd {

ClockChangeWatcher::ClockChangeWatcher(QObject *parent) : QObject(parent) {}

ClockChangeWatcher::~ClockChangeWatcher() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClockChangeWatcher::Start() {
    if (fd_ >= 0)
        return true;
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return false;
    if (!Arm()) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockChangeWatcher::OnReadable);
    return true;
}

bool ClockChangeWatcher::Arm() {
    // An absolute expiry far ahead: it never fires, but setting the clock cancels it.
    itimerspec spec = {};
    spec.it_value.tv_sec = static_cast<time_t>(INT32_MAX);
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockChangeWatcher::OnReadable() {
    uint64_t expirations = 0;
    ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        Arm();
        emit ClockChanged();
    } else if (n == sizeof expirations) {
        Arm();
    }
}

} // namespace wd
